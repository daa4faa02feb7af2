/*
 * Turns one root object into the whole interface: a scaled canvas with the screens and popups as
 * its children, made one after another. The private builders here cover small shared popups, the
 * loader and the back button; the larger trees come from the other Build functions. Each private
 * builder makes a screen object, fills it with widgets and stores pointers to those its component
 * drives. In BuildUIRoot the call order is the drawing order, and the lobby must exist before the
 * steps that use it. The root stays inactive meanwhile, so no component wakes half wired.
 */
#include "scenes/ui/UIRoot.h"

#include "scenes/ui/EquipScreens.h"
#include "scenes/ui/HudScreens.h"
#include "scenes/ui/MatchPopups.h"
#include "scenes/ui/QuestScreens.h"
#include "scenes/ui/SettingsScreens.h"
#include "scenes/ui/UiKit.h"
#include "scenes/ui/ExtrasScreens.h"
#include "scenes/ui/LobbyScreens.h"
#include "scenes/ui/RewardScreens.h"
#include "scenes/ui/ShopScreens.h"
#include "scenes/ui/WorldScreens.h"

#include <string>

#include "platform/ui/Animation.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/CloseButton.h"
#include "ui/EquipTutorial.h"
#include "ui/LevelGiftsPanel.h"
#include "ui/LocalizedLabel.h"
#include "ui/PopupSound.h"
#include "ui/UIAdsLoading.h"
#include "ui/UIBack.h"
#include "ui/UIBank.h"
#include "ui/UIChoosePerk.h"
#include "ui/UIConfirmGameBonusAds.h"
#include "ui/UICore.h"
#include "ui/UIDailyBonus.h"
#include "ui/UIEquip.h"
#include "ui/UIEquipItem.h"
#include "ui/UIEquipUpgrade.h"
#include "ui/UIGDPR.h"
#include "ui/UIGame.h"
#include "ui/UIGameMenu.h"
#include "ui/UIGameRewardsArena.h"
#include "ui/UIGameWorlds.h"
#include "ui/UIGeneralOffer.h"
#include "ui/UIInputTutorial.h"
#include "ui/UILeaderboards.h"
#include "ui/UILevelProgressEffect.h"
#include "ui/UILevelUp.h"
#include "ui/UILifeForAds.h"
#include "ui/UILoader.h"
#include "ui/UILobby.h"
#include "ui/UIMiner.h"
#include "ui/UIMoneyButtons.h"
#include "ui/UINextArenaAlert.h"
#include "ui/UINoEnergy.h"
#include "ui/UINoMoney.h"
#include "ui/UINoMoneyHard.h"
#include "ui/UIOffer.h"
#include "ui/UIOpenCase.h"
#include "ui/UIPerkInfo.h"
#include "ui/UIPlayerLevel.h"
#include "ui/UIPopupConfirm.h"
#include "ui/UIPopupQuit.h"
#include "ui/UIQuests.h"
#include "ui/UIRateUs.h"
#include "ui/UIRewardPopup.h"
#include "ui/UISettings.h"
#include "ui/UISkinInfo.h"
#include "ui/UISkins.h"
#include "ui/UITrophyRoad.h"
#include "ui/UIUnlockVip.h"
#include "ui/UIVip.h"

namespace Kelvane {
namespace {
using namespace uikit;

// Price tags of the gem packs.
constexpr Color kPriceTag{0.16f, 0.3f, 0.6f, 1};

// ---- the shared popups -------------------------------------------------------------------

void buildQuit(GameObject* canvas) {
  // The backdrop has to come before the panel, as it would otherwise be drawn over it and dim it.
  // It carries no button here, so a tap beside the panel is swallowed without counting as an
  // answer.
  auto* quit = popup<UIPopupQuit>(canvas, "UIPopupQuit");
  GameObject* go = quit->gameObject();
  go->AddComponent<PopupSound>();
  backdrop(go);
  GameObject* p = panel(go, {440, 320});
  title(p, 105, "quit_title", "Quit");
  GameObject* msg = node("Message", p, {400, 100}, {0, 20});
  label(msg, "quit_message", "Do you really want to leave the game?", 28, Color::white())->wrap = true;
  quit->btnYes = button("BtnYes", p, {180, 80}, {-100, -100}, kYes, "yes", "Yes");
  quit->btnNo = button("BtnNo", p, {180, 80}, {100, -100}, kNo, "no", "No");
}

// Differs from the quit popup in two ways: the backdrop is itself a button, and the message has no
// LocalizedLabel, so the question must be written into messageField at run time.
void buildConfirm(GameObject* canvas) {
  auto* confirm = popup<UIPopupConfirm>(canvas, "UIPopupConfirm");
  GameObject* go = confirm->gameObject();
  go->AddComponent<PopupSound>();
  GameObject* bg = backdrop(go);
  confirm->btnBackground = clickable(bg);
  // This button covers the whole screen, so a state tint would make the entire backdrop flash on a
  // tap; None keeps its colour steady.
  confirm->btnBackground->transition = eng::Selectable::Transition::None;
  GameObject* p = panel(go, {440, 320});
  // The panel takes its own taps: only the dimmed part around it means "no".
  GameObject* msg = node("Message", p, {400, 160}, {0, 50});
  confirm->messageField = text(msg, 30, Color::white());
  confirm->btnYes = button("BtnYes", p, {180, 80}, {-100, -100}, kYes, "yes", "Yes");
  confirm->btnNo = button("BtnNo", p, {180, 80}, {100, -100}, kNo, "no", "No");
}

// No field of UINoMoney is set: the title and the icon are fixed, and the close button brings its
// own CloseButton component.
void buildNoMoney(GameObject* canvas) {
  auto* s = popup<UINoMoney>(canvas, "UINoMoney");
  GameObject* go = s->gameObject();
  go->AddComponent<PopupSound>();
  backdrop(go);
  GameObject* p = panel(go, {440, 360});
  title(p, 125, "not_enough_coins", "Not enough coins");
  image(node("Icon", p, {120, 120}, {0, 20}), Color::white(), "coin_big");
  closeControl(p, {0, -120});
}

// Three gem packs: the gem icon, the gems the pack grants and, on the right, its price. The
// title has room for two lines, since in several languages it needs them.
void buildNoMoneyHard(GameObject* canvas) {
  auto* s = popup<UINoMoneyHard>(canvas, "UINoMoneyHard");
  GameObject* go = s->gameObject();
  go->AddComponent<PopupSound>();
  backdrop(go);
  GameObject* p = panel(go, {472, 600});
  label(node("Title", p, {440, 96}, {0, 240}), "not_enough_gems", "Not enough gems", 36, kTitle)->wrap = true;
  // Pointers to the three fields let the loop assign them by index. Both tables here have three
  // entries, so kPacks must not grow beyond that without extending them.
  eng::Ref<eng::Button>* packs[] = {&s->hard1Btn, &s->hard2Btn, &s->hard3Btn};
  const char* names[] = {"Hard1", "Hard2", "Hard3"};
  for (int i = 0; i < UINoMoneyHard::kPacks; ++i) {
    // Rows 100 high at 120, 0 and -120 leave gaps of 20. The first ends at 170, below the title's
    // lower edge at 192, and the last ends at -170, above the close button's top at -200.
    GameObject* b = node(names[i], p, {440, 100}, {0, 120 - 120.0f * static_cast<float>(i)});
    image(b, kNeutral);
    *packs[i] = clickable(b);
    image(node("Icon", b, {64, 64}, {-180, 0}), Color::white(), "gem_small");
    // Across the 440-wide row the icon spans -212 to -148, this value -135 to -5 and the price tag
    // 20 to 210. Wrapping is off, so an amount wider than 130 units would run towards its
    // neighbours instead of breaking. The text stays unset here and is reached through
    // valueFields.
    eng::Text* value = text(node("Value", b, {130, 60}, {-70, 0}), 40, Color::white(), eng::TextAnchor::MiddleLeft);
    value->wrap = false;
    s->valueFields[static_cast<size_t>(i)] = value;
    GameObject* price = node("Price", b, {190, 76}, {115, 0});
    image(price, kPriceTag);
    GameObject* priceText = stretched("Text", price);
    // The insets leave 174 x 68 of the 190 x 76 tag, so a longer translation can wrap without
    // touching the edges.
    eng::RectTransform::Of(priceText)->SetOffsetMin({8, 4});
    eng::RectTransform::Of(priceText)->SetOffsetMax({-8, -4});
    label(priceText, "watch_video", "Watch video", 22, Color::white())->wrap = true;
  }
  closeControl(p, {0, -240});
}

// Laid out like the coin popup, and again without any field to set on the screen component.
void buildNoEnergy(GameObject* canvas) {
  auto* s = popup<UINoEnergy>(canvas, "UINoEnergy");
  GameObject* go = s->gameObject();
  go->AddComponent<PopupSound>();
  backdrop(go);
  GameObject* p = panel(go, {440, 360});
  title(p, 125, "not_enough_energy", "Not enough energy");
  image(node("Icon", p, {120, 120}, {0, 20}), Color::white(), "energy");
  closeControl(p, {0, -120});
}

// Holds the parts for every kind of reward at once, several of them on the same spot and all left
// active here. UIRewardPopup has to hide those that do not apply. Unlike the popups above, it gets
// no PopupSound.
void buildRewardPopup(GameObject* canvas) {
  auto* s = popup<UIRewardPopup>(canvas, "UIRewardPopup");
  GameObject* go = s->gameObject();
  backdrop(go);
  GameObject* p = panel(go, {460, 600});
  title(p, 245, "reward_title", "Reward!");
  GameObject* img = node("RewardImage", p, {220, 220}, {0, 90});
  s->rewardImage = image(img, Color::white());
  s->rewardImage->preserveAspect = true;
  // Same place and size as the reward image, so just one of the two pictures can be visible.
  GameObject* league = node("LeagueIcon", p, {220, 220}, {0, 90});
  s->leagueIcon = image(league, Color::white());
  s->leagueIcon->preserveAspect = true;
  // The number, the item name and the key tip share the line at -50 and exclude one another in the
  // same way.
  GameObject* number = node("Number", p, {300, 60}, {20, -50});
  s->numberField = text(number, 44, Color::white());
  // A child of the number, centred on its left edge: the number is 300 wide, so -150 is its
  // border. Hiding the number hides the icon with it.
  s->moneyIconImage = image(node("MoneyIcon", number, {56, 56}, {-150, 0}), Color::white());
  s->itemNameField = text(node("ItemName", p, {420, 60}, {0, -50}), 36, Color::white());
  GameObject* tip = node("KeyTip", p, {420, 70}, {0, -50});
  label(tip, "key_tip", "Use keys to open chests", 26, Color::white())->wrap = true;
  s->keyTip = tip;
  s->okBtn = button("BtnOk", p, {220, 90}, {0, -220}, kYes, "ok", "OK");
}

void buildAdsLoading(GameObject* canvas) {
  auto* s = popup<UIAdsLoading>(canvas, "UIAdsLoading");
  GameObject* go = s->gameObject();
  backdrop(go);
  GameObject* p = panel(go, {420, 300});
  title(p, 95, "ads_loading", "Loading video...");
  s->source = text(node("Source", p, {380, 40}, {0, 20}), 22, Color::gray());
  // Handed to the screen through closeBtn instead of getting a CloseButton, so the response to a
  // tap is left to UIAdsLoading.
  s->closeBtn = button("BtnClose", p, {200, 80}, {0, -90}, kNeutral, "close", "Close");
}

void buildLoader(GameObject* canvas) {
  // The look's values are the animation, hideOnStart and instaShow. The loader is the one screen
  // here with hideOnStart false.
  auto* s = screen<UILoader>(canvas, "UILoader", {UIBase::AnimationType::Simple, false, true});
  GameObject* go = s->gameObject();
  image(stretched("Background", go), Color(0.08f, 0.1f, 0.16f, 1));
  label(node("Text", go, {400, 80}, {0, -300}), "loading", "Loading...", 36, Color::white());
}

// The screen object fills the canvas but has no image of its own, so just the button takes taps
// and the rest of the area lets them through to the screen below.
void buildBack(GameObject* canvas) {
  auto* s = screen<UIBack>(canvas, "UIBack", {UIBase::AnimationType::Simple, true, true});
  GameObject* go = s->gameObject();
  GameObject* b = node("BtnBack", go, {110, 80});
  auto* rt = eng::RectTransform::Of(b);
  // Anchor and pivot are both the top left corner, so the position below is the plain gap between
  // the two corners: 16 units from the left and 16 from the top, whatever the screen's size.
  rt->SetAnchors({0, 1}, {0, 1});
  rt->SetPivot({0, 1});
  rt->SetAnchoredPosition({16, -16});
  image(b, kNeutral);
  s->btnBack = clickable(b);
  label(stretched("Label", b), "back", "Back", 28, Color::white());
}

}  // namespace

// Call it once per root: each call makes another Canvas with a full set of screens under it.
void BuildUIRoot(GameObject& root) {
  // Screens wake only once the whole tree and every field is in place.
  bool wasActive = root.activeSelf();
  // The screen helper adds a component first and sets its fields afterwards. Under an active root
  // the component would wake in between, with its widget pointers still empty.
  root.SetActive(false);
  // The root may already carry this component, so it is added only when absent.
  if (!root.GetComponent<EquipTutorial>()) root.AddComponent<EquipTutorial>();

  GameObject* canvas = eng::CreateUiObject("Canvas", &root);
  canvas->AddComponent<eng::Canvas>();
  auto* scaler = canvas->AddComponent<eng::CanvasScaler>();
  // Sizes and positions in the trees are in these reference units; the scaler fits them to the
  // real screen.
  scaler->referenceResolution = {kUiReferenceWidth, kUiReferenceHeight};
  // Lets the canvas find which graphic lies under a tap; the buttons depend on it.
  canvas->AddComponent<eng::GraphicRaycaster>();

  // Main screens and bars (their content comes with their own screens).
  BuildHud(canvas);
  BuildLevelProgressEffect(canvas);
  BuildInputTutorial(canvas);
  // Kept because later steps need it: the arena rewards and the level-up popup take the lobby as
  // an argument, and the level gifts panel is stored in its LevelPanel field.
  UILobby* lobby = BuildLobby(canvas);
  BuildPlayerLevel(canvas);
  BuildBank(canvas);
  BuildTrophyRoad(canvas);
  BuildVip(canvas);
  BuildLeaderboardsScreen(canvas);
  BuildQuestsScreen(canvas);
  equipscreens::BuildSkins(canvas);
  BuildGameWorlds(canvas);
  equipscreens::BuildEquip(canvas);
  BuildGameRewardsArena(canvas, lobby);
  BuildDormantScreens(canvas);
  BuildMoneyButtons(canvas);
  buildBack(canvas);
  // Last of the screens, so its opaque background covers them and the back button, while the
  // popups made after it can still appear on top.
  buildLoader(canvas);

  // Popups, later ones over earlier ones.
  equipscreens::BuildEquipItem(canvas);
  equipscreens::BuildEquipUpgrade(canvas);
  equipscreens::BuildPerkInfo(canvas);
  equipscreens::BuildSkinInfo(canvas);
  BuildOfferPopup(canvas);
  BuildGeneralOfferPopup(canvas);
  BuildDailyBonusPopup(canvas);
  BuildOpenCase(canvas);
  BuildLuckyWheel(canvas);
  // The lobby gets the panel's object, not its component. This stays among the popups so that the
  // panel is drawn over the lobby that refers to it.
  lobby->LevelPanel = BuildLevelGifts(canvas)->gameObject();
  BuildMinerPopup(canvas);
  BuildUnlockVip(canvas);
  BuildChoosePerk(canvas);
  BuildLifeForAds(canvas);
  BuildNextArenaAlert(canvas);
  BuildConfirmGameBonusAds(canvas);
  BuildGameMenu(canvas);
  BuildSettingsPopup(canvas);
  BuildLevelUp(canvas, lobby);
  buildNoMoney(canvas);
  buildNoMoneyHard(canvas);
  buildNoEnergy(canvas);
  buildRewardPopup(canvas);
  BuildRateUsPopup(canvas);
  // Comes after the popups above so that a question asked from one of them appears over it.
  buildConfirm(canvas);
  BuildUpdateRequiredPopup(canvas);
  buildQuit(canvas);
  BuildConsentPopup(canvas);
  // Has to stay last to lie over every other popup.
  buildAdsLoading(canvas);

  // Restores the state found at the start: an active root wakes the finished tree now, while an
  // inactive one leaves it asleep until someone activates the root.
  root.SetActive(wasActive);
}

}  // namespace Kelvane
