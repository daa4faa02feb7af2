#pragma once
// The settings screen, also opened as a popup over the pause menu (its behaviour comes later).
#include "ui/UIBase.h"

namespace Kelvane {

class UISettings : public UIBase {};

}  // namespace Kelvane
