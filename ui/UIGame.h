#pragma once
// The match HUD (its behaviour comes with the match interface).
#include "ui/UIBase.h"

namespace Kelvane {

class UIGame : public UIBase {};

}  // namespace Kelvane
