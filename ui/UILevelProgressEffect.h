#pragma once
// The match's level-progress effect (its behaviour comes with the match interface).
#include "ui/UIBase.h"

namespace Kelvane {

class UILevelProgressEffect : public UIBase {};

}  // namespace Kelvane
