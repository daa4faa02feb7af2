#pragma once
// The money bar at the top of the lobby screens (its behaviour comes with the lobby).
#include "ui/UIBase.h"

namespace Kelvane {

class UIMoneyButtons : public UIBase {};

}  // namespace Kelvane
