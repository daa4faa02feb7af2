#pragma once
// Widget trees of the lobby's side features and of the dormant screens:
// - parts that other screens place in their own trees: the free-currency buttons and the social
//   buttons (shop strip, lobby), the offer carousel (lobby), the level-gift button (lobby);
// - the lucky wheel and level-gift panels (plain panels over the lobby, closed at start);
// - the popups: miner, general offer, winter offer, update required, consent;
// - the dormant screens: mode menu, boss-fight menu, match results, the IO and BattleRoyale
//   reward screens, disconnected, connecting, arsenal, friends.
// Every builder runs while the UI root is inactive, so the objects wake with their fields set.
#include "platform/math/Vector.h"

namespace eng {
class GameObject;
}

namespace Kelvane {

class FreeEnergyButton;
class FreeHardButton;
class FreeSoftButton;
class InstagramButton;
class FacebookShareButton;
class OffersContainer;
class ButtonMiner;

// ---- parts for other screens' trees (each a node of the given size at `pos`) ----------------
// 150 x 190.
FreeHardButton* BuildFreeHardButton(eng::GameObject* parent, eng::Vector2 pos);
// 150 x 190; buttonType 1 pays soft money, 2 hard money.
FreeSoftButton* BuildFreeSoftButton(eng::GameObject* parent, eng::Vector2 pos, int buttonType);
// 150 x 190.
FreeEnergyButton* BuildFreeEnergyButton(eng::GameObject* parent, eng::Vector2 pos);
// 110 x 110 each.
InstagramButton* BuildInstagramButton(eng::GameObject* parent, eng::Vector2 pos);
FacebookShareButton* BuildFacebookShareButton(eng::GameObject* parent, eng::Vector2 pos);
// 500 x 230; call OffersContainer::Init once the static data are loaded (the lobby's Init).
OffersContainer* BuildOffersCarousel(eng::GameObject* parent, eng::Vector2 pos);
// 120 x 120, with the gift mark that the gift panel shows and hides.
ButtonMiner* BuildLevelGiftButton(eng::GameObject* parent, eng::Vector2 pos);

// ---- panels and popups under the root canvas, in drawing order -------------------------------
void BuildLuckyWheel(eng::GameObject* canvas);
void BuildLevelGifts(eng::GameObject* canvas);
void BuildMinerPopup(eng::GameObject* canvas);
void BuildOfferPopup(eng::GameObject* canvas);
void BuildGeneralOfferPopup(eng::GameObject* canvas);
void BuildUpdateRequiredPopup(eng::GameObject* canvas);
void BuildConsentPopup(eng::GameObject* canvas);

// ---- dormant main screens --------------------------------------------------------------------
void BuildDormantScreens(eng::GameObject* canvas);

}  // namespace Kelvane
