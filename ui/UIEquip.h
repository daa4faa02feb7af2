#pragma once
// The equipment screen (its behaviour, its own back action included, comes later).
#include "ui/UIBase.h"

namespace Kelvane {

class UIEquip : public UIBase {};

}  // namespace Kelvane
