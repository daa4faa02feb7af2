#pragma once
// The "not enough energy" popup: opened when energy runs short, closed by its close control.
#include "ui/UIBase.h"

namespace Kelvane {

class UINoEnergy : public UIBase {};

}  // namespace Kelvane
