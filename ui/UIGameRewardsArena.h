#pragma once
// The arena reward screen (its behaviour comes with the arena rewards).
#include "ui/UIBase.h"

namespace Kelvane {

class UIGameRewardsArena : public UIBase {};

}  // namespace Kelvane
