#pragma once
// The item popup of the equipment screen (its behaviour comes later).
#include "ui/UIBase.h"

namespace Kelvane {

class UIEquipItem : public UIBase {};

}  // namespace Kelvane
