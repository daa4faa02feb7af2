#pragma once
// The first match's input tutorial (its behaviour comes with the touch controls).
#include "ui/UIBase.h"

namespace Kelvane {

class UIInputTutorial : public UIBase {};

}  // namespace Kelvane
