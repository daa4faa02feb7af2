#pragma once
// The shop (its behaviour comes with the shop).
#include "ui/UIBase.h"

namespace Kelvane {

class UIBank : public UIBase {};

}  // namespace Kelvane
