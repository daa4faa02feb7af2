#pragma once
// Widget trees of the lobby's side features and of the dormant screens:
// - parts that other screens place in their own trees: the free-currency buttons and the social
//   buttons (shop strip, lobby), the offer carousel (lobby), the level-gift button (lobby);
// - the lucky wheel and level-gift panels (plain panels over the lobby, closed at start);
// - the popups: miner, general offer, winter offer, update required, consent;
// - the dormant screens: mode menu, boss-fight menu, match results, the IO and BattleRoyale
//   reward screens, disconnected, connecting, arsenal, friends.
// Every builder runs while the UI root is inactive, so the objects wake with their fields set.
#include <string>

#include "platform/math/Color.h"
#include "platform/math/Vector.h"

namespace eng {
class Button;
class GameObject;
}

namespace Kelvane {

class FreeEnergyButton;
class FreeHardButton;
class FreeSoftButton;
class InstagramButton;
class FacebookShareButton;
class OffersContainer;
class OfferButton;
class ButtonMiner;
class LevelGiftsPanel;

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
// One offer button (400 x 210, "Offer") under `parent`, as the carousel makes them; the shop
// makes its own with it. Call OfferButton::Init with its offer.
OfferButton* BuildOfferButton(eng::GameObject* parent);
// A 120 x 120 lobby feature button: its picture above a caption of up to two lines.
eng::Button* BuildFeatureButton(eng::GameObject* parent, const char* name, eng::Vector2 pos, eng::Color background,
                                const std::string& sprite, const char* key, const char* fallback);
// 120 x 120, with the gift mark that the gift panel shows and hides.
ButtonMiner* BuildLevelGiftButton(eng::GameObject* parent, eng::Vector2 pos);

// ---- panels and popups under the root canvas, in drawing order -------------------------------
void BuildLuckyWheel(eng::GameObject* canvas);
// The level-gift panel (closed), for the lobby to open at its level windows.
LevelGiftsPanel* BuildLevelGifts(eng::GameObject* canvas);
void BuildMinerPopup(eng::GameObject* canvas);
void BuildOfferPopup(eng::GameObject* canvas);
void BuildGeneralOfferPopup(eng::GameObject* canvas);
void BuildUpdateRequiredPopup(eng::GameObject* canvas);
void BuildConsentPopup(eng::GameObject* canvas);

// ---- dormant main screens --------------------------------------------------------------------
void BuildDormantScreens(eng::GameObject* canvas);

}  // namespace Kelvane
