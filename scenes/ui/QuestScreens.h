#pragma once
// The widget trees of the daily-quests screen and of the daily-bonus popup.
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

// ---- pieces shared by the widget trees of these screens ------------------------------------
namespace screenparts {

inline constexpr eng::Color kScreenBg{0.08f, 0.1f, 0.16f, 1};
inline constexpr eng::Color kRowAlt{1, 1, 1, 0.06f};  // the alternate-row background
inline constexpr eng::Color kSoftText{0.78f, 0.82f, 0.9f, 1};
inline constexpr eng::Color kError{1, 0.45f, 0.4f, 1};

// A one-line text of `size` at `pos` (no wrapping).
eng::Text* line(eng::GameObject* parent, const char* name, eng::Vector2 size, eng::Vector2 pos, int fontSize,
                eng::Color c, eng::TextAnchor align = eng::TextAnchor::MiddleLeft);
// The label of a button made by uikit::button.
eng::Text* labelOf(eng::Button* b);

}  // namespace screenparts

}  // namespace Kelvane
