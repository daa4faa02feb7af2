#pragma once
// The perk info popup (its behaviour comes later).
#include "ui/UIBase.h"

namespace Kelvane {

class UIPerkInfo : public UIBase {};

}  // namespace Kelvane
