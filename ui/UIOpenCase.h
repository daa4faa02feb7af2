#pragma once
// The chest-opening screen (its behaviour comes with the shop).
#include "ui/UIBase.h"

namespace Kelvane {

class UIOpenCase : public UIBase {};

}  // namespace Kelvane
