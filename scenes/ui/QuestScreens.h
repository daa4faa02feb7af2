#pragma once
// The widget trees of the daily-quests screen and of the daily-bonus popup.
#include "scenes/ui/ScreenParts.h"
#include "platform/math/Color.h"
#include "platform/math/Vector.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"

namespace Kelvane {

// The quests screen "UIQuests" under `canvas`: header with the countdown, the star bar with
// its three chests, and the list of quest rows (made from the row template when it wakes).
void BuildQuestsScreen(eng::GameObject* canvas);
// The daily-bonus popup "UIDailyBonus": one cell per day of the cycle, the date-check error
// and the close control.
void BuildDailyBonusPopup(eng::GameObject* canvas);


}  // namespace Kelvane
