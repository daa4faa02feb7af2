#pragma once
// The world list (its behaviour comes later).
#include "ui/UIBase.h"

namespace Kelvane {

class UIGameWorlds : public UIBase {};

}  // namespace Kelvane
