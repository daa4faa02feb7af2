#pragma once
// The daily-bonus popup (its behaviour comes later).
#include "ui/UIBase.h"

namespace Kelvane {

class UIDailyBonus : public UIBase {};

}  // namespace Kelvane
