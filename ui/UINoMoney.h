#pragma once
// The "not enough coins" popup: opened by the screens that spend coins, closed by its close control.
#include "ui/UIBase.h"

namespace Kelvane {

class UINoMoney : public UIBase {};

}  // namespace Kelvane
