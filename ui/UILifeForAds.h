#pragma once
// The revive offer of a match (its behaviour comes with the match popups).
#include "ui/UIBase.h"

namespace Kelvane {

class UILifeForAds : public UIBase {};

}  // namespace Kelvane
