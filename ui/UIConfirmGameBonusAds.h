#pragma once
// The island-bonus offer of a match (its behaviour comes with the match popups).
#include "ui/UIBase.h"

namespace Kelvane {

class UIConfirmGameBonusAds : public UIBase {};

}  // namespace Kelvane
