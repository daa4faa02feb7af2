#pragma once
// The VIP screen (its behaviour comes later).
#include "ui/UIBase.h"

namespace Kelvane {

class UIVip : public UIBase {};

}  // namespace Kelvane
