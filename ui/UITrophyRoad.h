#pragma once
// The trophy road (its behaviour comes later).
#include "ui/UIBase.h"

namespace Kelvane {

class UITrophyRoad : public UIBase {};

}  // namespace Kelvane
