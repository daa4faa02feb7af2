#pragma once
// The skin info popup (its behaviour comes later).
#include "ui/UIBase.h"

namespace Kelvane {

class UISkinInfo : public UIBase {};

}  // namespace Kelvane
