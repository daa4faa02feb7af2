/*
 * Builds the shop screen and the chest-opening popup as widget trees. The shop is one horizontal
 * strip of four sections driven by the kSections table: its widths size the sections, its
 * positions steer the tabs, and PageSnap and the tab buttons share the same ScrollRect. The chest
 * popup wires an Animator whose clip events call back into ChestAnimationEvents, and stacks the
 * widgets of its closed and opened states in the same places. Both builders rely on the tree being
 * inactive, since components get their fields after AddComponent.
 */
#include "scenes/ui/ShopScreens.h"

#include <string>

#include "platform/ui/Animation.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "scenes/ui/ExtrasScreens.h"
#include "scenes/ui/UiKit.h"
#include "scenes/ui/WorldScreens.h"
#include "ui/UIBank.h"
#include "ui/UIBankParts.h"
#include "ui/FreeCurrencyButtons.h"
#include "ui/OffersContainer.h"
#include "ui/PageSnap.h"
#include "ui/UIOpenCase.h"
#include "ui/UIOpenCaseParts.h"

namespace Kelvane {
namespace {
using namespace uikit;
using namespace screenparts;
using eng::RectTransform;

constexpr Color kSection{0.12f, 0.16f, 0.27f, 1};
constexpr Color kTab{0.2f, 0.27f, 0.44f, 1};
constexpr Color kPrice{0.16f, 0.3f, 0.6f, 1};
constexpr Color kShade{0, 0, 0, 0.7f};

// The strip's sections and their widths; the tabs lead to their starts (the wider offer section
// to its middle). With these widths the gem section starts at 0.7 and the coin section at 1,
// where BankHard and BankSoft open.
struct Section {
  const char* name;
  const char* key;
  const char* fallback;
  float width;
  // Normalized scroll position: distance from the strip's start divided by content width minus
  // view width, 2340 - 540 = 1800. Gems start after 540 + 720 = 1260, which gives 0.7. The values
  // are written by hand, so changing a width means recomputing them.
  float position;
};
// BuildBank addresses the entries by index (0 chests, 1 offers, 2 gems, 3 coins), so the order is
// fixed by that code as well as by the strip and the tabs.
constexpr Section kSections[] = {
    {"Chests", "shop_tab_chests", "Chests", 540, 0},
    // The wider offer section is centred in the view: (540 + 90) / 1800.
    {"Offers", "shop_tab_offers", "Offers", 720, 0.35f},
    {"Gems", "shop_tab_gems", "Gems", 540, 0.7f},
    {"Coins", "shop_tab_coins", "Coins", 540, 1},
};
constexpr float kStripHeight = 600;

// Chest buttons: the key kind, the picture, the name and the hard-money price without a key.
struct ChestLook {
  MoneyType key;
  const char* name;
  const char* picture;
  const char* keyIcon;
  const char* nameKey;
  const char* nameFallback;
  int hardPrice;
};
constexpr ChestLook kChests[] = {
    {MoneyType::Key1, "ChestKey1", "chest_silver", "key_silver", "chest_silver_name", "Silver chest", 40},
    {MoneyType::Key2, "ChestKey2", "chest_gold", "key_gold", "chest_gold_name", "Gold chest", 120},
};

RectTransform* rectOf(GameObject* go) { return RectTransform::Of(go); }

// Builds one chest button and fills its ShopChestItem. `ownCanvas` puts a Canvas on the button's
// object, which the tutorial needs in order to lift that chest above the shade.
ShopChestItem* chestButton(GameObject* parent, const ChestLook& look, float x, bool ownCanvas) {
  GameObject* go = node(look.name, parent, {240, 380}, {x, -20});
  if (ownCanvas) go->AddComponent<eng::Canvas>();
  image(go, kPanelEdge);
  GameObject* body = stretched("Body", go);
  rectOf(body)->SetOffsetMin({4, 4});
  rectOf(body)->SetOffsetMax({-4, -4});
  image(body, kPanel)->raycastTarget = false;
  auto* c = go->AddComponent<ShopChestItem>();
  c->keyType = look.key;
  c->hardPrice = {MoneyType::Hard, look.hardPrice};
  c->btn = clickable(go);
  label(node("Name", go, {220, 70}, {0, 140}), look.nameKey, look.nameFallback, 28, kTitle)->wrap = true;
  image(node("Picture", go, {180, 180}, {0, 10}), Color::white(), look.picture)->raycastTarget = false;
  GameObject* price = node("Price", go, {200, 70}, {0, -135});
  image(price, kPrice)->raycastTarget = false;
  // PriceKeys, PriceHard and PriceAds share the plate's centre, so just one of the three can be
  // readable at a time. KeysOwned hangs on the button itself and doesn't depend on the plate.
  c->priceKeyField = iconText(price, "PriceKeys", {150, 60}, {0, 0}, look.keyIcon, 48, 34);
  c->keysOwnedField = iconText(go, "KeysOwned", {110, 40}, {64, 78}, look.keyIcon, 34, 26);
  c->priceHardField = iconText(price, "PriceHard", {150, 60}, {0, 0}, "gem_small", 48, 34);
  c->priceWatchAdsField = iconLabel(price, "PriceAds", {190, 60}, {0, 0}, "ad_video", 44, 24, "watch_video", "Watch video");
  c->attention = attentionDot(go, 34);
  return c;
}

GameObject* section(GameObject* content, const Section& s) {
  GameObject* go = node(s.name, content, {s.width, kStripHeight});
  // The strip's row layout takes the section's width from here; it must match the table or the tab
  // positions no longer fit. The background is 20 smaller, so neighbours look 20 apart although
  // the strip's gap is 0.
  go->AddComponent<eng::LayoutElement>()->preferredWidth = s.width;
  GameObject* bg = node("Bg", go, {s.width - 20, kStripHeight - 20});
  image(bg, kSection)->raycastTarget = false;
  return go;
}

}  // namespace

void BuildBank(GameObject* canvas) {
  auto* s = screen<UIBank>(canvas, "UIBank");
  GameObject* go = s->gameObject();
  image(stretched("Background", go), kScreenBg);
  heading(go, 330, "shop_title", "Shop");

  // The strip.
  GameObject* content = nullptr;
  // View width 540 with no gap and no padding: the 1800 behind the tab positions holds under these
  // values alone. At y -70 the strip's top edge is 230, where the tabs' lower edge lies.
  eng::ScrollRect* scroll = horizontalStrip(go, {540, kStripHeight}, {0, -70}, 0, 0, &content);
  s->scrollRect = scroll;
  scroll->gameObject()->AddComponent<PageSnap>()->scroll = scroll;

  GameObject* chests = section(content, kSections[0]);
  label(node("Heading", chests, {480, 56}, {0, 250}), "shop_tab_chests", "Chests", 34, kTitle);
  // Chests 240 wide at -130 and 130 leave 20 units between them and 10 to the edges of the
  // section's background. The first one gets a canvas, which chestCnvForTutorial then picks up.
  ShopChestItem* first = chestButton(chests, kChests[0], -130, true);
  chestButton(chests, kChests[1], 130, false);
  s->chestCnvForTutorial = first->GetComponent<eng::Canvas>();
  GameObject* hand = node("ChestHand", first->gameObject(), {90, 90}, {0, -232});
  image(hand, Color::white(), "tutorial_hand")->raycastTarget = false;
  hand->SetActive(false);
  s->chestHandTutorial = hand;

  GameObject* offers = section(content, kSections[1]);
  label(node("Heading", offers, {480, 56}, {0, 250}), "shop_tab_offers", "Offers", 34, kTitle);
  s->winterPackBtn = iconButton(offers, "BtnWinterPack", {420, 110}, {0, 160}, kNeutral, {380, 90}, "offer_pack", 80, 32,
                                "shop_winter_pack", "Winter pack");
  // Under the winter pack button (its lower edge at y 105), above the section's bottom.
  GameObject* starter = node("StarterPack", offers, {680, 380}, {0, -95});
  // One object fills three fields: starterPackContainer, offersContainer and offersParent. Hiding
  // it through one of them hides it for the other two.
  s->starterPackContainer = starter;
  s->offersContainer = starter;
  auto* list = starter->AddComponent<eng::VerticalLayoutGroup>();
  list->spacing = 16;
  list->childAlignment = eng::TextAnchor::UpperCenter;
  list->childControlWidth = false;
  list->childControlHeight = false;
  list->childForceExpandWidth = false;
  list->childForceExpandHeight = false;
  s->offersParent = starter;
  s->makeOfferButton = [](GameObject* under) { return BuildOfferButton(under); };

  GameObject* gems = section(content, kSections[2]);
  label(node("Heading", gems, {480, 56}, {0, 250}), "shop_free_gems", "Free gems", 34, kTitle);
  // Gems for an ad: the chest settings' reward, and the publisher's 5-gem ad.
  GameObject* freeHard = node("FreeHard", gems, {540, 420}, {0, -20});
  BuildFreeHardButton(freeHard, {-95, 0});
  BuildFreeSoftButton(freeHard, {95, 0}, 2)->gameObject()->SetName("FreeGemsButton");
  GameObject* coins = section(content, kSections[3]);
  label(node("Heading", coins, {480, 56}, {0, 250}), "shop_free_coins", "Free coins", 34, kTitle);
  // Coins and energy for an ad (the energy button hides itself while energy is off).
  GameObject* freeSoft = node("FreeSoft", coins, {540, 420}, {0, -20});
  BuildFreeSoftButton(freeSoft, {-95, 0}, 1);
  BuildFreeEnergyButton(freeSoft, {95, 0});

  // The tabs.
  GameObject* tabs = node("Tabs", go, {520, 64}, {0, 262});
  for (size_t i = 0; i < std::size(kSections); ++i) {
    const Section& sec = kSections[i];
    GameObject* tab = node(sec.name, tabs, {124, 60}, {-195.0f + 130.0f * static_cast<float>(i), 0});
    image(tab, kTab);
    clickable(tab);
    // One line: a tab's word must not break.
    label(stretched("Label", tab), sec.key, sec.fallback, 21, Color::white())->wrap = false;
    auto* t = tab->AddComponent<ScrollButton>();
    t->scroll = scroll;
    t->position = sec.position;
  }

  // The tutorial overlay: over everything of the shop except the first chest (its own canvas).
  GameObject* overlay = stretched("TutorialOverlay", go);
  // Raycasts stay on here, unlike on the decorative images, so while shown the shade also keeps
  // taps from the shop below it.
  image(overlay, kShade);
  overlay->SetActive(false);
  s->tutorialOverlay = overlay;
}

// Open and OK are stacked at one spot and the reward lies over the roulette, so the popup's look
// depends on which objects UIOpenCase leaves active.
void BuildOpenCase(GameObject* canvas) {
  auto* s = screen<UIOpenCase>(canvas, "UIOpenCase");
  GameObject* go = s->gameObject();
  backdrop(go);
  GameObject* p = panel(go, {480, 800});
  heading(p, 345, "open_case_title", "Chest");

  GameObject* close = node("BtnClose", p, {64, 64});
  rectOf(close)->SetAnchors({1, 1}, {1, 1});
  rectOf(close)->SetAnchoredPosition({-40, -40});
  image(close, Color::white(), "btn_close");
  s->closeBtn = clickable(close);

  // The chest and its opening: a pulse, then the opened picture.
  GameObject* chest = node("Chest", p, {200, 200}, {0, 205});
  auto* events = chest->AddComponent<ChestAnimationEvents>();
  events->image = image(chest, Color::white(), "chest_silver");
  events->image->raycastTarget = false;
  events->sprites = {{MoneyType::Key1, "chest_silver_opened", "chest_silver"},
                     {MoneyType::Key2, "chest_gold_opened", "chest_gold"}};
  s->chestAnimation = events;
  auto* anim = chest->AddComponent<eng::Animator>();
  anim->AddParameter(UIOpenCase::kOpenParam, eng::Animator::ParamType::Bool);
  // Captured by value, as the clip events run after the local pointer is gone; the handlers test
  // it before calling.
  eng::Ref<ChestAnimationEvents> ev = events;
  eng::Animator::State closed{"Closed", {}, 1};
  closed.clip.name = "Closed";
  closed.clip.length = 0.1f;
  // A single key at scale 1 puts the chest back to its normal size if the opening is cut short.
  closed.clip.Track(eng::ClipProperty::Scale, {{0, 1, 1, 1}});
  closed.clip.On(0, "SetClosed", [ev] {
    if (ev) ev->SetClosed();
  });
  eng::Animator::State opening{"Open", {}, 1};
  opening.clip.name = "Open";
  opening.clip.length = 0.45f;
  // Squash at 0.15 s (wide and low), stretch at 0.3 s (narrow and tall), back to normal at 0.45 s,
  // the clip's length. The SetOpen event below is timed to the peak of the stretch.
  opening.clip.Track(eng::ClipProperty::Scale, {{0, 1, 1, 1}, {0.15f, 1.15f, 0.9f, 1}, {0.3f, 0.9f, 1.15f, 1}, {0.45f, 1, 1, 1}});
  opening.clip.On(0.3f, "SetOpen", [ev] {
    if (ev) ev->SetOpen();
  });
  anim->AddState(std::move(closed));
  anim->AddState(std::move(opening));
  // One bool drives both directions: true leads from Closed to Open, false back again, so
  // returning to the closed chest means clearing kOpenParam.
  anim->AddTransition({"Closed", "Open", {{UIOpenCase::kOpenParam, eng::Animator::Mode::If, 0}}, false, 1});
  anim->AddTransition({"Open", "Closed", {{UIOpenCase::kOpenParam, eng::Animator::Mode::IfNot, 0}}, false, 1});
  s->caseAnim = anim;

  // The roulette strip: seven cells over 700 units, seen through a window.
  GameObject* strip = node("Roulette", p, {440, 124}, {0, 0});
  image(strip, Color(0.06f, 0.08f, 0.14f, 1));
  strip->AddComponent<eng::Mask>();
  // Centres run from -300 to 300 in steps of 100. The window shows -220 to 220, so as built the
  // outer two cells are fully hidden and those at -200 and 200 are cut at the edge. The index in
  // rouletItems is the position from the left.
  for (int i = 0; i < 7; ++i) {
    GameObject* cell = node(("Cell" + std::to_string(i)).c_str(), strip, {96, 96}, {-300.0f + 100.0f * static_cast<float>(i), 0});
    auto* c = cell->AddComponent<RouletteCell>();
    c->bg = image(cell, Color::white(), "quality_bg_1");
    c->bg->raycastTarget = false;
    c->icon = image(node("Icon", cell, {76, 76}), Color::white());
    c->icon->preserveAspect = true;
    c->icon->raycastTarget = false;
    s->rouletItems.emplace_back(c);
  }
  GameObject* frame = node("Frame", p, {112, 120}, {0, 0});
  image(frame, Color(1, 0.85f, 0.3f, 0.35f))->raycastTarget = false;

  // The item, once opened: over the strip.
  GameObject* reward = node("Reward", p, {440, 330}, {0, -40});
  s->rewardView = reward;
  image(node("Light", reward, {250, 250}, {0, 40}), Color::white(), "reward_light")->raycastTarget = false;
  s->rewardBg = image(node("RewardBg", reward, {176, 176}, {0, 40}), Color::white());
  s->rewardBg->raycastTarget = false;
  s->rewardImage = image(node("RewardImage", reward, {140, 140}, {0, 40}), Color::white());
  s->rewardImage->preserveAspect = true;
  s->rewardImage->raycastTarget = false;
  // The amount and the item name overlap (y -100 and -110), so a reward can show one or the other.
  // MoneyIcon is a child of the amount and hides with it.
  GameObject* number = node("Number", reward, {260, 56}, {30, -100});
  s->numberField = text(number, 40, Color::white());
  s->numberField->wrap = false;
  s->moneyIconImage = image(node("MoneyIcon", number, {52, 52}, {-150, 0}), Color::white());
  s->itemNameField = text(node("ItemName", reward, {430, 60}, {0, -110}), 34, Color::white());
  s->itemNameField->wrap = true;
  reward->SetActive(false);

  // Open, with the price; OK once opened; one more chest for an ad.
  GameObject* open = node("BtnOpen", p, {320, 100}, {0, -250});
  image(open, kYes);
  s->openBtn = clickable(open);
  label(node("Label", open, {150, 80}, {-80, 0}), "open_case_open", "Open", 32, Color::white());
  GameObject* price = node("Price", open, {150, 76}, {75, 0});
  image(price, Color(0, 0, 0, 0.25f))->raycastTarget = false;
  // Both key pictures share a place, one per key type. The key count, the gem price and Free are
  // three alternatives for the same plate.
  s->keyImage1 = image(node("Key1", price, {48, 48}, {-45, 0}), Color::white(), "key_silver");
  s->keyImage2 = image(node("Key2", price, {48, 48}, {-45, 0}), Color::white(), "key_gold");
  s->priceKeysField = text(node("Keys", price, {80, 60}, {25, 0}), 34, Color::white(), eng::TextAnchor::MiddleLeft);
  s->priceHardField = iconText(price, "Hard", {140, 60}, {0, 0}, "gem_small", 44, 34);
  GameObject* free = node("Free", price, {150, 60});
  s->freeField = label(free, "free", "Free", 30, Color::white());
  s->okBtn = button("BtnOk", p, {240, 90}, {0, -250}, kYes, "ok", "OK");
  s->openMoreBtn = iconButton(p, "BtnOpenMore", {400, 80}, {0, -345}, kNeutral, {370, 70}, "ad_video", 52, 26,
                              "open_case_one_more", "One more chest");
  s->openMoreBtn->gameObject()->SetActive(false);
}

}  // namespace Kelvane
