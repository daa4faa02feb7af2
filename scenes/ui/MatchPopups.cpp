/*
 * Builds four popups of the match as widget trees. A Build function makes the popup component and
 * its object under the canvas, adds a PopupSound to that object, hangs a panel with the content
 * under it and hands the widgets over through the component's fields. The two ad offers also get a
 * backdrop, while the perk choice and the stage alert do not. Alternatives, such as the four bonus
 * offers or the two ways to pay for a revive, are built on the same spot, and choosing between
 * them is left to the popup.
 */
#include "scenes/ui/MatchPopups.h"

#include <string>
#include <vector>

#include "platform/ui/Animation.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "scenes/ui/QuestScreens.h"
#include "scenes/ui/UiKit.h"
#include "ui/PopupSound.h"
#include "ui/UIChoosePerk.h"
#include "ui/UIConfirmGameBonusAds.h"
#include "ui/UILifeForAds.h"
#include "ui/UINextArenaAlert.h"

namespace Kelvane {
namespace {
using namespace uikit;
using namespace screenparts;
using eng::ClipProperty;
using eng::TextAnchor;

constexpr Color kCard{0.2f, 0.26f, 0.4f, 1};
constexpr Color kWarn{1, 0.45f, 0.4f, 1};
// Six markers are also what the row has room for: 6 * 74 wide plus 5 gaps of 6 is 474 of its 480.
// A seventh would need 554, more than the panel's 500.
constexpr int kStages = 6;  // stage markers of the alert (a world has fewer arenas)

// An image for show only: it takes no raycasts, so a click on the icon of a button or a perk card
// reaches the clickable object under it.
eng::Image* picture(GameObject* go, Color c, std::string sprite = {}) {
  eng::Image* img = image(go, c, std::move(sprite));
  img->raycastTarget = false;
  img->preserveAspect = true;
  return img;
}

// A wrapped, localized text of `size` at `pos`.
eng::Text* message(GameObject* parent, const char* name, Vector2 size, Vector2 pos, const char* key, const char* fallback,
                   int fontSize) {
  eng::Text* t = label(node(name, parent, size, pos), key, fallback, fontSize, Color::white());
  t->wrap = true;
  return t;
}

// A button with the rewarded-ad mark on its left and its label beside it.
eng::Button* adButton(const char* name, GameObject* parent, Vector2 size, Vector2 pos, const char* key,
                      const char* fallback) {
  // The icon's centre is 36 from the left edge and it is 48 wide, so it covers 12..60 of the
  // button, and the label's left edge is moved to 60 to start where the icon ends. For a width of
  // 320 the icon spans -148..-100. A change of the icon's size or place needs the same change in
  // the label's offset.
  eng::Button* b = button(name, parent, size, pos, kYes, key, fallback);
  picture(node("AdIcon", b->gameObject(), {48, 48}, {-size.x / 2 + 36, 0}), Color::white(), "ad_video");
  auto* labelRt = eng::RectTransform::Of(labelOf(b)->gameObject());
  labelRt->SetOffsetMin({60, 0});
  return b;
}

// ---- the perk choice -------------------------------------------------------------------------------

void buildPerkCard(UIChoosePerk* s, GameObject* parent, int i) {
  // Cards are 140 wide and stand 152 apart, which leaves gaps of 12. Cards 0, 1 and 2 are centred
  // at -152, 0 and 152 and cover -222..222 of the panel's -238..238. Names count from 1, indices
  // from 0.
  GameObject* card = node(("Card" + std::to_string(i + 1)).c_str(), parent, {140, 196},
                          {-152.0f + 152.0f * static_cast<float>(i), -24});
  image(card, kCard);
  // The whole card is the button. Index i means the same card in perkButtons and in perkItems, so
  // a click can be matched to its item.
  s->perkButtons[static_cast<size_t>(i)] = clickable(card);
  auto* item = card->AddComponent<PerkItemUI>();
  item->bgImg = picture(node("Bg", card, {100, 100}, {0, 38}), Color::white());
  item->iconImg = picture(node("Icon", card, {72, 72}, {0, 38}), Color::white());
  eng::Text* title = text(node("Title", card, {132, 66}, {0, -56}), 18, Color::white());
  title->wrap = true;
  item->titleFld = title;
  s->perkItems[static_cast<size_t>(i)] = item;
}

}  // namespace

void BuildChoosePerk(GameObject* canvas) {
  auto* s = popup<UIChoosePerk>(canvas, "UIChoosePerk");
  GameObject* go = s->gameObject();
  go->AddComponent<PopupSound>();
  // No backdrop: the match goes on around the choice, and the controls below stay free. It
  // stands above the middle of the screen, where the player is.
  GameObject* p = panel(go, {476, 284});
  // The panel is 284 high, so its top edge comes to 238 + 142 = 380, level with the top of the
  // next arena alert (275 + 105).
  eng::RectTransform::Of(p)->SetAnchoredPosition({0, 238});
  title(p, 108, "choose_perk_title", "Choose a perk");
  for (int i = 0; i < UIChoosePerk::kCards; ++i) buildPerkCard(s, p, i);
}

void BuildConfirmGameBonusAds(GameObject* canvas) {
  auto* s = popup<UIConfirmGameBonusAds>(canvas, "UIConfirmGameBonusAds");
  GameObject* go = s->gameObject();
  go->AddComponent<PopupSound>();
  backdrop(go);
  GameObject* p = panel(go, {450, 440});
  title(p, 170, "island_bonus_title", "Island bonus");
  // One message per offer: a picture and what the ad gives.
  struct Offer {
    const char* name;
    const char* icon;
    const char* key;
    const char* fallback;
    eng::Ref<eng::GameObject>* messageObj;
    eng::Ref<eng::GameObject>* imageObj;  // the picture as an object of its own (or none)
  };
  // The table holds the addresses of this popup's own fields, so the loop below can fill them
  // without a branch per offer. Heal and perk have a null imageObj: their picture is a child of
  // the message and shows or hides with it.
  const Offer offers[] = {
      {"HealMessage", "medkit_big", "island_bonus_heal", "Watch a video to restore all your health", &s->healMessage, nullptr},
      {"PerkMessage", "bonus_perk", "island_bonus_perk", "Watch a video to get one more perk", &s->perkMessage, nullptr},
      {"DamageMessage", "bonus_damage", "island_bonus_damage", "Watch a video to deal more damage", &s->damageMessage,
       &s->damageImage},
      {"MaxHealthMessage", "bonus_max_health", "island_bonus_max_health", "Watch a video to raise your maximum health",
       &s->maxHealthMessage, &s->maxHealthImage},
  };
  for (const Offer& o : offers) {
    // All the messages take the same place, so the popup is readable only while a single one of
    // them is active.
    GameObject* m = node(o.name, p, {420, 190}, {0, 40});
    *o.messageObj = m;
    // A picture with a field of its own hangs on the panel, not on the message, and has to be
    // switched separately. Its y of 82 is the message's 40 plus the 42 used inside a message, so
    // both kinds appear at the same height. The joined name lives until the end of this statement,
    // which covers the call.
    GameObject* icon = node(o.imageObj ? (std::string(o.name) + "Image").c_str() : "Icon", o.imageObj ? p : m, {104, 104},
                            {0, o.imageObj ? 82.0f : 42.0f});
    picture(icon, Color::white(), o.icon);
    if (o.imageObj) *o.imageObj = icon;
    message(m, "Text", {410, 74}, {0, -48}, o.key, o.fallback, 24);
  }
  // The four ad buttons lie exactly on top of each other, one per offer. They are separate so that
  // each offer has its own click handler; the one shown must match the message shown.
  s->healBtn = adButton("BtnHeal", p, {320, 84}, {0, -100}, "watch_video", "Watch video");
  s->perkBtn = adButton("BtnPerk", p, {320, 84}, {0, -100}, "watch_video", "Watch video");
  s->damageBtn = adButton("BtnDamage", p, {320, 84}, {0, -100}, "watch_video", "Watch video");
  s->maxHealthBtn = adButton("BtnMaxHealth", p, {320, 84}, {0, -100}, "watch_video", "Watch video");
  s->closeBtn = button("BtnClose", p, {260, 66}, {0, -182}, kNeutral, "island_bonus_skip", "No, thanks");
}

void BuildLifeForAds(GameObject* canvas) {
  auto* s = popup<UILifeForAds>(canvas, "UILifeForAds");
  GameObject* go = s->gameObject();
  go->AddComponent<PopupSound>();
  backdrop(go);
  GameObject* p = panel(go, {450, 500});
  title(p, 205, "revive_title", "Second chance!");
  s->timerField = line(p, "Timer", {200, 26}, {0, 172}, 18, kSoftText, TextAnchor::MiddleCenter);
  picture(node("Icon", p, {120, 120}, {0, 105}), Color::white(), "revive_heart");
  message(p, "Message", {410, 70}, {0, 10}, "revive_message", "Jump back into the match where you fell?", 24);
  // This button and the gem button below have the same size and place, so only one of them can be
  // on show at a time.
  s->adsBtn = adButton("BtnAds", p, {330, 86}, {0, -80}, "revive_ads", "Revive");
  // Pay in gems: the label, the price and the gem, side by side with a gap between each (the
  // button spans -165..165: label ..35, price 41..111, gem 118..162).
  eng::Button* hard = button("BtnHard", p, {330, 86}, {0, -80}, kYes, "revive_for", "Revive for");
  auto* hardLabel = eng::RectTransform::Of(labelOf(hard)->gameObject());
  hardLabel->SetOffsetMax({-130, 0});
  // Right alignment keeps a short price next to the gem instead of leaving a hole between them.
  s->priceField = line(hard->gameObject(), "Price", {70, 60}, {76, 0}, 34, Color::white(), TextAnchor::MiddleRight);
  picture(node("Gem", hard->gameObject(), {44, 44}, {140, 0}), Color::white(), "gem_small");
  s->hardBtn = hard;
  GameObject* noMoney = node("NoMoney", p, {400, 32}, {0, -146});
  label(noMoney, "not_enough_gems", "Not enough gems", 22, kWarn)->wrap = false;
  s->noMoneyField = noMoney;
  s->closeBtn = button("BtnClose", p, {260, 68}, {0, -206}, kNeutral, "revive_give_up", "Give up");
  // The store's revive product: never shown.
  s->inappBtn = button("BtnInapp", p, {260, 68}, {0, -146}, kNeutral, "revive_for", "Revive for");
  // The field still refers to a real button though its object is off. Switched on, it would cover
  // the "not enough gems" line, which has the same centre.
  s->inappBtn->gameObject()->SetActive(false);
}

void BuildNextArenaAlert(GameObject* canvas) {
  auto* s = popup<UINextArenaAlert>(canvas, "UINextArenaAlert");
  GameObject* go = s->gameObject();
  go->AddComponent<PopupSound>();
  GameObject* p = panel(go, {500, 210});
  eng::RectTransform::Of(p)->SetAnchoredPosition({0, 275});
  title(p, 70, "next_arena_title", "Arena complete!");
  GameObject* row = node("Stages", p, {480, 120}, {0, -28});
  auto* list = row->AddComponent<eng::HorizontalLayoutGroup>();
  list->spacing = 6;
  // The layout group only places the items: they keep their 74 by 116 size and the fixed gap, and
  // a smaller number of active stages stays centred instead of spreading over the row.
  list->childControlWidth = list->childControlHeight = false;
  list->childForceExpandWidth = list->childForceExpandHeight = false;
  list->childAlignment = TextAnchor::MiddleCenter;
  const Color grey{0.45f, 0.5f, 0.6f, 1}, green{0.3f, 0.8f, 0.4f, 1}, yellow{1, 0.8f, 0.25f, 1};
  auto colorKey = [](float t, Color c) { return eng::ClipKey{t, c.r, c.g, c.b, c.a}; };
  for (int i = 0; i < kStages; ++i) {
    GameObject* item = node(("Stage" + std::to_string(i + 1)).c_str(), row, {74, 116});
    picture(node("Marker", item, {62, 62}, {0, 18}), grey, "stage_marker");
    GameObject* check = node("Check", item, {36, 36}, {0, 18});
    picture(check, Color::white(), "btn_ok");
    eng::Text* name = line(item, "Name", {74, 26}, {0, -36}, 16, Color::white(), TextAnchor::MiddleCenter);
    auto* anim = item->AddComponent<eng::ClipAnimation>();
    anim->playAutomatically = false;
    // Each clip: the marker's colour and size over time, and when the check mark shows.
    auto clip = [anim](const char* clipName, float length, bool loop, std::vector<eng::ClipKey> colour,
                       std::vector<eng::ClipKey> scale, std::vector<eng::ClipKey> check) {
      // Each clip sets all three tracks, so a change of clip replaces colour, size and check mark
      // together. Tracks find their target by the child names "Marker" and "Check", which must
      // stay as the nodes above are called. In here `check` is the list of keys, not the object.
      eng::UiClip c;
      c.name = clipName;
      c.length = length;
      if (loop) c.wrap = eng::UiClip::Wrap::Loop;
      c.Track(ClipProperty::Color, std::move(colour), "Marker")
          .Track(ClipProperty::Scale, std::move(scale), "Marker")
          .Track(ClipProperty::Active, std::move(check), "Check");
      anim->AddClip(std::move(c));
    };
    clip(UINextArenaAlert::kDefaultClip, 0.1f, false, {colorKey(0, grey)}, {{0, 1, 1, 1}}, {{0, 0}});
    clip(UINextArenaAlert::kCompleteStaticClip, 0.1f, false, {colorKey(0, green)}, {{0, 1, 1, 1}}, {{0, 1}});
    // Plays the step from current to complete: it starts in the yellow of the current clip, swells
    // to 1.35 at 0.25 s, shows the check mark at 0.4 s and is green at 0.5 s. Its last pose equals
    // the static complete clip, so going over to that one causes no jump.
    clip(UINextArenaAlert::kCompleteClip, 0.6f, false, {colorKey(0, yellow), colorKey(0.5f, green)},
         {{0, 1, 1, 1}, {0.25f, 1.35f, 1.35f, 1}, {0.6f, 1, 1, 1}}, {{0, 0}, {0.4f, 1}});
    // The first and last scale keys are equal, so the loop has no visible seam.
    clip(UINextArenaAlert::kCurrentClip, 1, true, {colorKey(0, yellow)},
         {{0, 1, 1, 1}, {0.5f, 1.15f, 1.15f, 1}, {1, 1, 1, 1}}, {{0, 0}});
    // Items are added from left to right, so the index in the list is the stage's place in the
    // row.
    s->items.push_back({anim, name});
  }
}

}  // namespace Kelvane
