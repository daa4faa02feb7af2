// The HUD in a real arena: plates over every character (the pool grows and frees with them),
// the numbers and counters of real hits and kills, and the pause menu with its leave path.
#include "HudFixture.h"
#include <set>
#include <utility>
#include <vector>

#include "core/Localization.h"
#include "data/WeaponsData.h"
#include "match/BotsManager.h"
#include "match/GameModes.h"
#include "match/MatchPieces.h"
#include "match/PUNConnection.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"
#include "ui/PlayerDataUI.h"
#include "ui/UIGameMenu.h"
#include "ui/UIInputTutorial.h"
#include "ui/UILevelProgressEffect.h"
#include "ui/UILifeForAds.h"
#include "ui/UIPopupConfirm.h"
#include "ui/UISettings.h"

using namespace Kelvane;

namespace hudtests {
namespace {

class HudMatchPlay : public HudMatchTest {};

// The fire control shows the weapon the local character throws, and follows a change of it.
TEST_F(HudMatchPlay, TheFireControlShowsTheWeaponInHand) {
  StartArena();
  const auto icon = [](int weaponId) { return Core::WeaponsData->GetView(weaponId).icon; };
  for (int weaponId : {m.Me()->WeaponId(), 3, 12}) {
    SCOPED_TRACE(weaponId);
    if (weaponId != m.Me()->WeaponId()) m.Me()->SetCharWeapons(weaponId);
    ASSERT_TRUE(m.RunFrames(1));
    EXPECT_EQ(hud()->fireFace->sprite, icon(weaponId));
  }
}

// A stand's countdown is drawn over it while it counts down, and goes when a new option is up.
TEST_F(HudMatchPlay, APowerUpStandShowsItsCountdownOverIt) {
  StartArena();
  CameraOnMe();
  ASSERT_TRUE(GameCore::Bonuses && !GameCore::Bonuses->powerUps.empty());
  PowerUp* stand = GameCore::Bonuses->powerUps.front().get();
  ASSERT_TRUE(m.RunFrames(2));
  ASSERT_EQ(hud()->standTimers->labels.size(), GameCore::Bonuses->powerUps.size());
  eng::Text* label = hud()->standTimers->labels.front().get();
  EXPECT_FALSE(label->gameObject()->activeInHierarchy());
  stand->PowerUpTaken();
  ASSERT_TRUE(m.RunSeconds(1.1));
  ASSERT_TRUE(label->gameObject()->activeInHierarchy());
  EXPECT_EQ(label->text(), stand->restoreTimerField.text);
  EXPECT_EQ(label->text(), std::to_string(eng::RoundHalfEvenToInt(stand->restoreTimer)) + " sec");
  const eng::Vector3 over = eng::Camera::main()->WorldToScreenPoint(stand->transform()->position() +
                                                                    eng::Vector3::up() * StandTimersUI::kHeight);
  const eng::Vector2 at = eng::RectTransform::Of(label->gameObject())->WorldRect().center();
  EXPECT_NEAR(at.x, over.x, 1);
  EXPECT_NEAR(at.y, over.y, 1);
  stand->restoreTimer = 0.001f;
  ASSERT_TRUE(m.RunFrames(2));
  EXPECT_TRUE(stand->isReady());
  EXPECT_FALSE(label->gameObject()->activeInHierarchy());
}

// A plate's power-up mark shows while the power-up runs, filled with the share of its time left.
TEST_F(HudMatchPlay, APlatesPowerUpMarkRunsDownWithItsTime) {
  StartArena();
  Character* me = m.Me();
  me->activePowerUps.push_back({PowerUpType::QuadDamage, 1.5f, 2.0f});
  ASSERT_TRUE(m.RunFrames(2));
  const PlayerDataUI* plate = hud()->PlateOf(me);
  ASSERT_NE(plate, nullptr);
  ASSERT_TRUE(plate->powerUpQuadDamage->gameObject()->activeSelf());
  EXPECT_FALSE(plate->powerUpHaste->gameObject()->activeSelf());
  EXPECT_NEAR(plate->powerUpQuadDamage->fillAmount(), me->GetPowerUpTimeLeft(PowerUpType::QuadDamage), 0.02f);
  EXPECT_LT(plate->powerUpQuadDamage->fillAmount(), 0.76f);
  EXPECT_GT(plate->powerUpQuadDamage->fillAmount(), 0.6f);
  ASSERT_TRUE(m.RunSeconds(1.0));
  EXPECT_NEAR(plate->powerUpQuadDamage->fillAmount(), 0.25f, 0.05f);
  ASSERT_TRUE(m.RunSeconds(0.7));
  EXPECT_FALSE(plate->powerUpQuadDamage->gameObject()->activeSelf());
}

TEST_F(HudMatchPlay, EveryCharacterHasAPlateThatFollowsItAndThePoolGrowsAndFrees) {
  StartArena();
  CameraOnMe();
  ASSERT_TRUE(m.RunFrames(2));
  std::vector<Character*> all{m.Me()};
  for (Character* b : m.Bots()) all.push_back(b);
  ASSERT_GE(all.size(), 5u);
  std::set<PlayerDataUI*> plates;
  for (Character* c : all) {
    PlayerDataUI* plate = hud()->PlateOf(c);
    ASSERT_NE(plate, nullptr) << c->playerName;
    plates.insert(plate);
    EXPECT_TRUE(plate->isBusy());
    EXPECT_TRUE(plate->gameObject()->activeSelf());
    EXPECT_EQ(plate->playerNameField->text(), c->playerName);
    EXPECT_EQ(plate->healthField->text(), std::to_string(c->perksProgress->health) + " / " +
                                              std::to_string(c->perksProgress->maxHealth));
    EXPECT_EQ(plate->healthFill->color, c->isMine() ? PlayerDataUI::kMineColor : PlayerDataUI::kOtherColor);
  }
  EXPECT_EQ(plates.size(), all.size());
  EXPECT_EQ(hud()->playerDataUIs.size(), 10u);

  // The plate stands over its character's head, where the match camera shows it.
  Character* bot = m.Bots()[0];
  bot->PlaceAt(m.Me()->transform()->position() + eng::Vector3{2, 0, 2});
  ASSERT_TRUE(m.RunFrames(1));
  const eng::Vector3 head = eng::Camera::main()->WorldToScreenPoint(bot->transform()->position() +
                                                                   eng::Vector3{0, PlayerDataUI::kHeadHeight, 0});
  const eng::Vector2 pivot = eng::RectTransform::Of(hud()->PlateOf(bot)->gameObject())->WorldPivot();
  EXPECT_NEAR(pivot.x, head.x, 0.5f);
  EXPECT_NEAR(pivot.y, head.y, 0.5f);
  // Hit: its plate's health follows; dead: its plate is invisible.
  bot->ApplyDamage(10, m.Me(), false, false, false, Character::DamageSource::Weapon);
  EXPECT_EQ(hud()->PlateOf(bot)->healthField->text(),
            std::to_string(bot->perksProgress->health) + " / " + std::to_string(bot->perksProgress->maxHealth));
  m.Kill(bot, m.Me());
  ASSERT_TRUE(m.RunFrames(2));
  EXPECT_FLOAT_EQ(hud()->PlateOf(bot)->cnvGroup->alpha, 0);

  // More characters than plates: the pool grows by one each.
  const size_t before = all.size();
  const size_t wanted = 12;
  for (size_t i = before; i < wanted; ++i) GameCore::Bots->SpawnBot();
  ASSERT_TRUE(m.RunFrames(2));
  EXPECT_EQ(hud()->playerDataUIs.size(), wanted);
  // A destroyed character frees its plate; the next character takes it and the pool stays.
  Character* gone = m.Bots().back();
  PlayerDataUI* freed = hud()->PlateOf(gone);
  ASSERT_NE(freed, nullptr);
  eng::Object::Destroy(gone->gameObject());
  ASSERT_TRUE(m.RunFrames(1));
  EXPECT_FALSE(freed->isBusy());
  EXPECT_FALSE(freed->gameObject()->activeSelf());
  GameCore::Bots->SpawnBot();
  ASSERT_TRUE(m.RunFrames(1));
  EXPECT_EQ(hud()->playerDataUIs.size(), wanted);
  EXPECT_TRUE(freed->isBusy());
  EXPECT_EQ(hud()->PlateOf(m.Bots().back()), freed);
}

TEST_F(HudMatchPlay, RealHitsShowNumbersAndAKillShowsInTheFeedTheCounterAndTheVignette) {
  StartArena();
  Character* me = m.Me();
  Character* bot = m.Bots()[0];
  const int shownBefore = hud()->damageEffect->SlotsInUse();
  bot->ApplyDamage(25, me, true, false, false, Character::DamageSource::Weapon);
  EXPECT_EQ(hud()->damageEffect->SlotsInUse(), shownBefore + 1);
  bool found = false;
  for (const auto& slot : hud()->damageEffect->textObjects)
    if (slot.enabled && slot.textField->text() == "25") {
      found = true;
      EXPECT_EQ(slot.textField->color, hud()->damageEffect->criticalDamageColor);
      // Within the jitter of the victim on the ground plane.
      EXPECT_NEAR(slot.worldPosition.x, bot->transform()->position().x, HitDamageUI::kJitter + 1e-4f);
      EXPECT_NEAR(slot.worldPosition.z, bot->transform()->position().z, HitDamageUI::kJitter + 1e-4f);
    }
  EXPECT_TRUE(found);

  // The player may walk over gems meanwhile (they spark too): every burst is recorded on its way
  // to the real effect.
  UILevelProgressEffect* sparks = ui()->levelProgressEffect.get();
  const int emittedBefore = sparks->particles->emittedCount();
  std::vector<std::pair<int, eng::Vector3>> bursts;
  auto realEmit = MatchUI::EmitLevelProgress;
  ASSERT_TRUE(realEmit);
  MatchUI::EmitLevelProgress = [&](int n, eng::Vector3 at) {
    bursts.emplace_back(n, at);
    realEmit(n, at);
  };
  const eng::Vector3 victimAt = bot->transform()->position();
  m.Kill(bot, me);
  ASSERT_TRUE(m.RunFrames(3));
  MatchUI::EmitLevelProgress = realEmit;
  KillActionItemUI* line = hud()->killsActions->items[0].get();
  EXPECT_TRUE(line->gameObject()->activeSelf());
  EXPECT_EQ(line->nameField1->text(), me->playerName);
  EXPECT_EQ(line->nameField2->text(), bot->playerName);
  EXPECT_TRUE(hud()->killVignette->IsPlaying(UIGame::kKillVignetteClip));
  // The kill's ten experience sparks fly from the victim's place on the screen.
  int emitted = 0;
  bool killBurst = false;
  for (const auto& [n, at] : bursts) {
    emitted += n;
    killBurst = killBurst || (n == 10 && (at - victimAt).magnitude() < 1e-3f);
  }
  EXPECT_TRUE(killBurst);
  EXPECT_EQ(sparks->particles->emittedCount(), emittedBefore + emitted);
  ASSERT_FALSE(bursts.empty());
  const eng::Vector3 at = eng::Camera::main()->WorldToScreenPoint(bursts.back().second);
  EXPECT_NEAR(sparks->rt->WorldPivot().x, at.x, 0.5f);
  EXPECT_NEAR(sparks->rt->WorldPivot().y, at.y, 0.5f);
  // The counter shows the kill at once, although the mode wrote it at the death (before the
  // kill was credited).
  EXPECT_EQ(hud()->killsField->text(), "1");
  EXPECT_EQ(hud()->aliveField->text(), std::to_string(m.RingMode()->AlivePlayersNumber()));
  EXPECT_TRUE(hud()->battleRoyleStat->activeSelf());
  EXPECT_FALSE(hud()->leaderboard->gameObject()->activeSelf());
}

TEST_F(HudMatchPlay, IoMatchShowsTheLiveRankingWithThePlayer) {
  StartMatch(GameMode::IO);
  ASSERT_TRUE(m.RunSeconds(1.2));
  InGameLeaderboard* board = hud()->leaderboard.get();
  EXPECT_TRUE(board->gameObject()->activeInHierarchy());
  EXPECT_FALSE(hud()->battleRoyleStat->activeSelf());
  EXPECT_GE(board->PlayerPlace, 1);
  bool mine = board->playerItem->shown();
  for (auto& row : board->items) mine = mine || (row->shown() && row->isMeMarker->activeSelf());
  EXPECT_TRUE(mine);
}

TEST_F(HudMatchPlay, PauseMenuContinuesAndLeavesOnlyThroughTheConfirmation) {
  StartArena();
  ASSERT_TRUE(Click("UIGame/BtnMenu"));
  Settle();
  EXPECT_EQ(ui()->state, UIState::GameMenu);
  EXPECT_TRUE(Shown("UIGameMenu"));
  EXPECT_TRUE(Shown("UIGame"));
  EXPECT_FALSE(ui()->GameInputAvailable());
  // The match goes on under the menu.
  const float t = eng::Time::time();
  ASSERT_TRUE(m.RunSeconds(0.5));
  EXPECT_GT(eng::Time::time(), t + 0.4f);
  ASSERT_TRUE(Click("UIGameMenu/Panel/BtnContinue"));
  EXPECT_EQ(ui()->state, UIState::Game);
  EXPECT_TRUE(ui()->GameInputAvailable());
  // A tap on the dimmed background continues too.
  ASSERT_TRUE(Click("UIGame/BtnMenu"));
  Settle();
  ASSERT_TRUE(eng::uitest::Tap({20, 480}) != nullptr);
  ASSERT_TRUE(m.RunFrames(1));
  EXPECT_EQ(ui()->state, UIState::Game);
  // Settings open over the menu.
  ASSERT_TRUE(Click("UIGame/BtnMenu"));
  Settle();
  ASSERT_TRUE(Click("UIGameMenu/Panel/BtnSettings"));
  EXPECT_TRUE(ui()->settings->Active());
  EXPECT_EQ(ui()->state, UIState::GameMenu);
  ui()->settings->Hide();
  // Leave: the confirmation; no keeps playing, yes gives up the match.
  ASSERT_TRUE(Click("UIGameMenu/Panel/BtnQuit"));
  Settle();
  ASSERT_TRUE(ui()->confirm->Active());
  EXPECT_EQ(TextOf("UIPopupConfirm/Panel/Message"), Localization::Get("leave_game_confirm"));
  ASSERT_TRUE(Click("UIPopupConfirm/Panel/BtnNo"));
  ASSERT_TRUE(m.RunFrames(1));
  EXPECT_FALSE(m.Me()->isDead());
  EXPECT_TRUE(ui()->gameMenu->Active());
  ASSERT_TRUE(Click("UIGameMenu/Panel/BtnQuit"));
  Settle();
  ASSERT_TRUE(Click("UIPopupConfirm/Panel/BtnYes"));
  ASSERT_TRUE(m.RunFrames(1));
  EXPECT_FALSE(ui()->gameMenu->Active());
  EXPECT_TRUE(m.Me()->isDead());
  EXPECT_TRUE(PUNConnection::GameEnded);
  // A leave is no death to revive from.
  EXPECT_FALSE(ui()->lifeForAds->Active());
  ASSERT_TRUE(m.RunUntil([&] { return ui()->state == UIState::GameRewards; }, 3, "the rewards"));
}

}  // namespace
}  // namespace hudtests

namespace hudtests {
namespace {

// The first match of a new player: the overlay asks to move, the stick moves the player, then
// the overlay asks to throw.
TEST_F(HudMatchPlay, TheFirstMatchGuidesFromTheStickToTheFireButtonAndTheKill) {
  ASSERT_TRUE(m.StartTutorial());
  if (Core::Instance && Core::Instance->UserPanel) Core::Instance->UserPanel->SetActive(false);
  ASSERT_TRUE(Core::FirstLaunch);
  UIInputTutorial* tutorial = ui()->inputTutorial.get();
  ASSERT_TRUE(m.RunUntil([&] { return tutorial->Active() && tutorial->step1->alpha == 1; }, 2, "the move step"));
  EXPECT_FALSE(hud()->menuButton->gameObject()->activeSelf());
  EXPECT_FALSE(UIInputTutorial::MoveStepComplete());
  const eng::Vector2 stick = CenterOf("UIGame/StickZone/Base");
  eng::Input::FeedPointer(1, stick + eng::Vector2{0, 50}, true);
  ASSERT_TRUE(m.RunFrames(2));
  EXPECT_TRUE(UIInputTutorial::MoveStepComplete());
  eng::Input::FeedPointer(1, stick + eng::Vector2{0, 50}, false);
  ASSERT_TRUE(m.RunUntil([&] { return tutorial->Active() && tutorial->step2->alpha == 1; }, 2, "the fire step"));
  EXPECT_FLOAT_EQ(tutorial->step1->alpha, 0);
  // A throw from the fire button ends the fire step; the kill step follows.
  const eng::Vector2 fire = CenterOf("UIGame/FireZone/Fire");
  eng::Input::FeedPointer(2, fire, true);
  ASSERT_TRUE(m.RunFrames(3));
  eng::Input::FeedPointer(2, fire, false);
  ASSERT_TRUE(m.RunUntil([&] { return tutorial->Active() && tutorial->step3->alpha == 1; }, 3, "the kill step"));
  EXPECT_TRUE(UIInputTutorial::FireStepComplete());
  EXPECT_FLOAT_EQ(tutorial->step2->alpha, 0);
}

}  // namespace
}  // namespace hudtests
