#pragma once
// The pause menu of a match (its behaviour comes with the match interface).
#include "ui/UIBase.h"

namespace Kelvane {

class UIGameMenu : public UIBase {};

}  // namespace Kelvane
