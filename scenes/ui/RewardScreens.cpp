/*
 * Turns uikit nodes into three finished widget trees and hands the changeable widgets to the
 * screen components through public fields. The component is created first and its contents after
 * it, so later siblings draw over earlier ones. Fixed labels and pictures are built and forgotten,
 * while amounts, levels and times start as texts without a value that the component has to fill.
 * Where two widgets share one place, the choice between them is left to the component.
 */
#include "scenes/ui/RewardScreens.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Particles.h"
#include "scenes/ui/LobbyScreens.h"
#include "scenes/ui/UiKit.h"
#include "ui/PopupSound.h"
#include "ui/UIGameRewardsArena.h"
#include "ui/UILevelProgressEffect.h"
#include "ui/UILevelUp.h"
#include "ui/UILobby.h"

namespace Kelvane {
namespace {
using namespace uikit;

constexpr Color kRow{0.09f, 0.12f, 0.2f, 1};
constexpr Color kValue{0.85f, 0.92f, 1.0f, 1};

// One line of the match's numbers: a label on the left, the value on the right.
eng::Text* statRow(GameObject* p, const char* name, float y, const char* key, const char* fallback) {
  GameObject* row = node(name, p, {440, 50}, {0, y});
  image(row, kRow)->raycastTarget = false;
  GameObject* l = node("Label", row, {290, 46}, {-65, 0});
  eng::Text* t = label(l, key, fallback, 26, Color::white());
  t->alignment = eng::TextAnchor::MiddleLeft;
  t->wrap = false;
  GameObject* v = node("Value", row, {130, 46}, {145, 0});
  eng::Text* value = text(v, 28, kTitle, eng::TextAnchor::MiddleRight);
  value->wrap = false;
  return value;
}

// An amount with its currency's picture on its left.
eng::Text* amount(GameObject* p, const char* name, Vector2 pos, const char* sprite, int size) {
  GameObject* a = node(name, p, {200, 60}, pos);
  // Inside the 200-unit box the icon spans -98 to -50 and the text -40 to 100; left alignment
  // keeps short and long amounts equally close to the icon.
  image(node("Icon", a, {48, 48}, {-74, 0}), Color::white(), sprite)->raycastTarget = false;
  eng::Text* t = text(node("Value", a, {140, 56}, {30, 0}), size, Color::white(), eng::TextAnchor::MiddleLeft);
  t->wrap = false;
  return t;
}

}  // namespace

void BuildGameRewardsArena(GameObject* canvas, UILobby* lobby) {
  auto* s = screen<UIGameRewardsArena>(canvas, "UIGameRewardsArena");
  GameObject* go = s->gameObject();
  s->uILobby = lobby;
  backdrop(go);
  GameObject* p = panel(go, {472, 780});
  eng::RectTransform::Of(p)->SetAnchoredPosition({0, -40});

  // Both titles occupy the same spot and both are left active, so one has to be switched off
  // before the screen is seen.
  GameObject* victory = node("VictoryTitle", p, {440, 70}, {0, 340});
  label(victory, "rewards_victory", "Victory!", 46, kTitle);
  s->victoryTitle = victory;
  GameObject* result = node("ResultTitle", p, {440, 70}, {0, 340});
  label(result, "rewards_title", "Match results", 40, kTitle)->wrap = true;
  s->resultTitle = result;

  s->timeValueField = statRow(p, "Time", 260, "rewards_time", "Time");
  s->killsValueField = statRow(p, "Kills", 204, "rewards_kills", "Kills");
  s->levelValueField = statRow(p, "Level", 148, "rewards_level", "Level");
  s->skinsBonusValueField = statRow(p, "GoldBonus", 92, "rewards_gold_bonus", "Gold bonus");

  label(node("RewardTitle", p, {440, 50}, {0, 28}), "rewards_your_reward", "Your reward", 30, Color::white());
  GameObject* plain = node("Reward", p, {440, 70}, {0, -38});
  s->softRewardField = amount(plain, "Soft", {-105, 0}, "coin_small", 40);
  s->expRewardField = amount(plain, "Exp", {115, 0}, "exp_small", 40);

  // The whole 440 x 140 block is one button: its own image takes the tap, and the pictures on top
  // have raycasts off.
  GameObject* ad = node("BtnWatchAds", p, {440, 140}, {0, -160});
  image(ad, kYes);
  s->btnWatchAds = clickable(ad);
  image(node("VideoIcon", ad, {56, 56}, {-180, 30}), Color::white(), "icon_video")->raycastTarget = false;
  GameObject* getX = node("GetX", ad, {320, 64}, {20, 32});
  s->getXField = text(getX, 36, Color::white());
  s->getXField->wrap = false;
  s->softRewardAdsField = amount(ad, "SoftAds", {-95, -32}, "coin_small", 32);
  s->expRewardAdsField = amount(ad, "ExpAds", {115, -32}, "exp_small", 32);

  s->btnHome = button("BtnHome", p, {200, 90}, {-112, -310}, kNeutral, "rewards_home", "Home");
  s->btnRestart = button("BtnRestart", p, {200, 90}, {112, -310}, kYes, "rewards_restart", "Play again");
  // Spans x -210 to 210 at the height of Home (-212 to -12) and Restart (12 to 212), so it covers
  // both and can't be shown together with them.
  s->btnNewWorldUnlocked =
      button("BtnNewWorld", p, {420, 90}, {0, -310}, {0.85f, 0.55f, 0.1f, 1}, "rewards_new_world", "New world!");
  // A child of the restart button, so it hides with it. On the 200 x 90 button it sticks out 11
  // units to the right and 16 above.
  GameObject* energy = node("EnergyCost", s->btnRestart->gameObject(), {70, 34}, {76, 44});
  image(energy, kBarBack)->raycastTarget = false;
  s->energyForRestartField = text(energy, 24, Color::white());
  // The label is reached by its child name, so the three buttons each need a child called Label.
  // Wrapping lets longer translations take a second line.
  for (eng::Button* b : {s->btnHome.get(), s->btnRestart.get(), s->btnNewWorldUnlocked.get()})
    if (eng::Text* t = b->gameObject()->transform()->Find("Label")->gameObject()->GetComponent<eng::Text>()) {
      t->fontSize = 28;
      t->wrap = true;
    }
}

void BuildLevelUp(GameObject* canvas, UILobby* lobby) {
  auto* s = popup<UILevelUp>(canvas, "UILevelUp");
  GameObject* go = s->gameObject();
  s->uILobby = lobby;
  go->AddComponent<PopupSound>();
  backdrop(go);
  GameObject* p = panel(go, {440, 600});
  // The title follows the bar: neutral while it fills, "Level up!" once a level is reached.
  s->titleField = text(node("Title", p, {420, 72}, {0, 256}), 40, kTitle);

  GameObject* badge = node("Level", p, {300, 76}, {0, 176});
  s->levelField = text(badge, 44, Color::white());
  s->levelField->wrap = false;
  eng::ClipAnimation* pulse = AddPulse(badge, UILevelUp::kLevelUpClip, 0.5f, 1.35f, false);
  s->levelUpAnimation = pulse;

  eng::Text* exp = nullptr;
  s->expImage = BuildExpBar(p, {380, 44}, {0, 100}, exp, 26);
  s->expField = exp;

  label(node("ComingTitle", p, {400, 44}, {0, 36}), "level_up_coming", "Coming rewards", 26, kValue);
  // Centres fall at -132, 0 and 132; cells 124 wide leave 8 units between neighbours. The index in
  // `rewards` is the position from the left.
  for (int i = 0; i < 3; ++i) {
    UILevelUp::UILevelUpReward row;
    GameObject* cell = node(("Reward" + std::to_string(i)).c_str(), p, {124, 150}, {-132.0f + 132.0f * i, -74});
    image(cell, kRow)->raycastTarget = false;
    row.parent = cell;
    row.img = image(node("Icon", cell, {84, 84}, {0, 22}), Color::white());
    row.img->raycastTarget = false;
    row.img->preserveAspect = true;
    row.level = text(node("Level", cell, {120, 40}, {0, -50}), 22, Color::white());
    row.level->wrap = false;
    GameObject* check = node("Check", cell, {40, 40}, {44, 56});
    image(check, kYes)->raycastTarget = false;
    text(stretched("Mark", check), 28, Color::white())->SetText("\xe2\x9c\x93");
    row.check = check;
    cell->SetActive(false);
    // Pushed last because push_back copies the row: fields set on the local afterwards would not
    // reach the list.
    s->rewards.push_back(row);
  }
  s->okButton = button("BtnOk", p, {220, 90}, {0, -235}, kYes, "ok", "OK");
}

void BuildLevelProgressEffect(GameObject* canvas) {
  // Simple animation, hideOnStart off and instaShow on: unlike the other two screens here, this
  // one isn't set to start hidden.
  auto* s = screen<UILevelProgressEffect>(canvas, "UILevelProgressEffect",
                                          {UIBase::AnimationType::Simple, false, true});
  GameObject* go = s->gameObject();
  GameObject* emitter = node("Emitter", go, {10, 10});
  auto* rt = eng::RectTransform::Of(emitter);
  // Both anchors sit in the container's lower-left corner, so the emitter's position counts from
  // there: in a 540 x 960 container the middle is (270, 480), not (0, 0).
  rt->SetAnchors({0, 0}, {0, 0});
  auto* particles = emitter->AddComponent<eng::UiParticles>();
  particles->color = {0.4f, 0.95f, 1.0f, 1};
  particles->size = 14;
  s->particles = particles;
  s->rt = rt;
  s->containerRt = eng::RectTransform::Of(go);
}

}  // namespace Kelvane
