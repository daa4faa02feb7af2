#pragma once
// The widget trees of the in-match popups: the perk choice UIChoosePerk, the island-bonus offer
// UIConfirmGameBonusAds, the revive offer UILifeForAds and the stage alert UINextArenaAlert.
namespace eng {
class GameObject;
}

namespace Kelvane {

void BuildChoosePerk(eng::GameObject* canvas);
void BuildConfirmGameBonusAds(eng::GameObject* canvas);
void BuildLifeForAds(eng::GameObject* canvas);
void BuildNextArenaAlert(eng::GameObject* canvas);

}  // namespace Kelvane
