#pragma once
// The widget trees of the leaderboards screen, the settings screen and the rate-us popup.
namespace eng {
class GameObject;
}

namespace Kelvane {

// "UILeaderboards": the type and period tabs, the rows (made from the row template when it
// wakes), the loading state and the loading error with its retry button.
void BuildLeaderboardsScreen(eng::GameObject* canvas);
// "UISettings": frame-rate and sound switches, sensitivity, languages, privacy policy, the
// hidden reset and the back button.
void BuildSettingsPopup(eng::GameObject* canvas);
// "UIRateUs": five stars, OK and close.
void BuildRateUsPopup(eng::GameObject* canvas);

}  // namespace Kelvane
