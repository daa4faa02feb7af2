#pragma once
// The level-up popup (its behaviour comes with the arena rewards).
#include "ui/UIBase.h"

namespace Kelvane {

class UILevelUp : public UIBase {};

}  // namespace Kelvane
