#pragma once
// The VIP unlock popup (its behaviour comes later).
#include "ui/UIBase.h"

namespace Kelvane {

class UIUnlockVip : public UIBase {};

}  // namespace Kelvane
