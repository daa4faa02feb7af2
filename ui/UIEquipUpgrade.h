#pragma once
// The forge (its behaviour comes later).
#include "ui/UIBase.h"

namespace Kelvane {

class UIEquipUpgrade : public UIBase {};

}  // namespace Kelvane
