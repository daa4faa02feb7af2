#pragma once
// The leaderboards screen (its behaviour comes later).
#include "ui/UIBase.h"

namespace Kelvane {

class UILeaderboards : public UIBase {};

}  // namespace Kelvane
