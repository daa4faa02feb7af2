/*
 * Drives real matches on top of the booted game. The start methods reach the lobby once, set the
 * static GameCore target, call Core::StartGame and step frames until the match state is Game,
 * while StartTutorial goes there straight from the first scene. MatchUI's hooks are replaced with
 * recorders that append to uiCalls, and the revive hook also acts on `answers`. Match state lives
 * in statics shared by the process, so the constructor resets it and the accessors read it afresh
 * on each call.
 */
#include "harness/MatchFixture.h"

#include "bridge/Ek_ENENT.h"
#include "bridge/NudSDKManager.h"
#include "core/Core.h"
#include "core/InputManager.h"
#include "data/GameData.h"
#include "match/BotLogic.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "match/GameStates.h"
#include "match/MatchUI.h"
#include "match/PUNConnection.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/PlayerData.h"

namespace kvtest {

using namespace Kelvane;

MatchHarness::MatchHarness(HarnessOptions opt) : GameHarness(opt) {
  // The match context is static: nothing of an earlier match (in this process) carries over.
  GameCore::TargetGameMode = GameMode::IO;
  GameCore::CurrentArenaData.reset();
  GameCore::WorldProgress = nullptr;
  GameCore::WorldStats = nullptr;
  GameCore::MinePlayerStats = nullptr;
  GameCore::PlayersInRoom.clear();
  GameCore::PlayersStats.clear();
  GameModeArena::WorldUnlocked = 0;
  GameModeArena::WorldWin = false;
  GameModeArena::ArenasComplete = 0;
  PUNConnection::GameEnded = false;
  PUNConnection::ForceDisconnect = false;
  Character::meWaitingForAdsLife = false;
  installHooks();
}

// The hooks capture `this`, so MatchUI is cleared here, while uiCalls and the engine still exist.
MatchHarness::~MatchHarness() {
  MatchUI::Clear();
  InputManager::ResetAxes();
}

void MatchHarness::installHooks() {
  // Each hook keeps its own copy of `rec`, and all copies append to the same uiCalls, so the order
  // of calls across different hooks is preserved.
  auto rec = [this](std::string line) { uiCalls.push_back(std::move(line)); };
  MatchUI::SetReloadProgress = [rec](float p) { rec("SetReloadProgress " + std::to_string(p)); };
  MatchUI::UpdateBattleRoyaleNumbers = [rec](int alive, int kills) {
    rec("UpdateBattleRoyaleNumbers " + std::to_string(alive) + " " + std::to_string(kills));
  };
  MatchUI::BattleRoyaleWait = [rec] { rec("BattleRoyaleWait"); };
  MatchUI::BattleRoyaleCountDown = [rec] { rec("BattleRoyaleCountDown"); };
  MatchUI::ShowKill = [rec](const std::string& k, const std::string& v, int w) {
    rec("ShowKill " + k + " " + v + " " + std::to_string(w));
  };
  MatchUI::HidePerkChoice = [rec] { rec("HidePerkChoice"); };
  MatchUI::ShowNextArenaAlert = [rec](int index, int total) {
    rec("ShowNextArenaAlert " + std::to_string(index) + " " + std::to_string(total));
  };
  MatchUI::ShowStreak = [rec](const std::string& name, EffectType e) {
    rec("ShowStreak " + name + " " + std::to_string(static_cast<int>(e)));
  };
  MatchUI::ShowEffect = [rec](EffectType e) { rec("ShowEffect " + std::to_string(static_cast<int>(e))); };
  MatchUI::KillVignette = [rec] { rec("KillVignette"); };
  MatchUI::EmitLevelProgress = [rec](int n, eng::Vector3) { rec("EmitLevelProgress " + std::to_string(n)); };
  MatchUI::ShowPerkChoice = [rec](PerksProgress*, Character*) { rec("ShowPerkChoice"); };
  MatchUI::ShowPerkAnimation = [rec](PerkType perk, const std::string& from, const std::string& to) {
    rec("ShowPerkAnimation " + std::to_string(static_cast<int>(perk)) + " " + from + " " + to);
  };
  MatchUI::ShowKillStep = [rec] { rec("ShowKillStep"); };
  MatchUI::ResetPerkOrder = [rec] { rec("ResetPerkOrder"); };
  MatchUI::HideLifeForAds = [rec] { rec("HideLifeForAds"); };
  MatchUI::ShowMoveStep = [rec] { rec("ShowMoveStep"); };
  MatchUI::ShowFireStep = [rec] { rec("ShowFireStep"); };
  MatchUI::HideInputTutorial = [rec] { rec("HideInputTutorial"); };
  MatchUI::ShowLifeForAds = [this, rec](Character* target, MatchUI::LifeForAdsType type, int restoreIndex) {
    const bool ad = type == MatchUI::LifeForAdsType::Ads;
    rec(std::string("ShowLifeForAds ") + (ad ? "Ads " : "HardMoney ") + std::to_string(restoreIndex));
    // `answers.revive` is read when the offer opens, so a test must set it beforehand; a change
    // during the one-frame delay has no effect on this offer.
    if (answers.revive == Revive::Leave) return;
    // The popup's buttons, pressed a frame later.
    const bool take = answers.revive == Revive::Take;
    // Held as a Ref and tested again in each callback, because the character or the match may be
    // gone by the time the delayed answer or the ad's reward arrives.
    eng::Ref<Character> who = target;
    Core::WaitFrameBefore(1, [who, take, ad] {
      if (!who || !GameCore::IsHere()) return;
      if (take && ad && NudSDKManager::Instance) {
        NudSDKManager::Instance->ShowReward(Ek_ENENT::TheResurrection, [who] {
          if (who && GameCore::IsHere()) who->AdsForLife(true);
        });
        return;
      }
      // Reached by a refusal, by a paid offer, and by an ad offer when there is no NudSDKManager
      // instance to show the ad.
      who->AdsForLife(take);
    });
  };
}

int MatchHarness::UiCount(const std::string& prefix) const {
  int n = 0;
  for (const std::string& c : uiCalls)
    if (c.rfind(prefix, 0) == 0) ++n;
  return n;
}

::testing::AssertionResult MatchHarness::BootToLobby() {
  // booted_ is set only after the lobby was reached, so a failed boot is tried again on the next
  // call, while a second match skips it.
  if (booted_) return ::testing::AssertionSuccess();
  // Both preferences are written before Start, so the first scene already loads with them in
  // place.
  eng::PlayerPrefs::SetInt("fs", 1);
  eng::PlayerPrefs::SetInt("FirstPlay", 1);
  if (!Start()) return ::testing::AssertionFailure() << "the first scene did not load";
  auto r = RunToLobby();
  if (r) booted_ = true;
  return r;
}

::testing::AssertionResult MatchHarness::JoinArena(int arenaId) {
  auto r = BootToLobby();
  if (!r) return r;
  const ArenaData* arena = Core::GameData->Worlds.GetArena(Core::Player.NewBalance().l, arenaId);
  if (!arena) return ::testing::AssertionFailure() << "no arena " << arenaId;
  // The mode and the arena are set before StartGame, so the match it starts finds them in
  // GameCore.
  GameCore::TargetGameMode = GameMode::Arena;
  GameCore::CurrentArenaData = *arena;
  Core::StartGame(false);
  return RunUntil([] { return GameCore::IsHere() && GameCore::Me; }, 3, "the joined match");
}

::testing::AssertionResult MatchHarness::StartArena(int arenaId) {
  auto r = JoinArena(arenaId);
  if (!r) return r;
  return runToGame();
}

::testing::AssertionResult MatchHarness::StartTutorial() {
  if (!Start()) return ::testing::AssertionFailure() << "the first scene did not load";
  // This path does not pass through BootToLobby and leaves booted_ false, so call it on a fresh
  // harness with no earlier run's data. The panels are answered on every check, within 20 seconds
  // of game time.
  return RunUntil([this] {
    AnswerStartPanels();
    return GameCore::IsHere() && GameCore::States && GameCore::States->state == GameState::Game;
  }, 20, "the tutorial match in Game");
}

::testing::AssertionResult MatchHarness::StartMatch(GameMode mode) {
  auto r = BootToLobby();
  if (!r) return r;
  // An arena match needs a concrete id, so the first arena of the first world in league 0 is used.
  // StartArena calls BootToLobby again, which returns at once.
  if (mode == GameMode::Arena) return StartArena(Core::GameData->Worlds.getLeague(0)->worlds.front().arenas.front().id);
  GameCore::TargetGameMode = mode;
  Core::StartGame(false);
  return runToGame();
}

::testing::AssertionResult MatchHarness::runToGame() {
  // Both pointers are tested before the state is read, because the check also runs on frames where
  // the match scene is not up yet.
  auto r = RunUntil([] { return GameCore::IsHere() && GameCore::States && GameCore::States->state == GameState::Game; },
                    5, "the match clock in Game");
  // One whole frame of Game: the modes have taken up the characters.
  if (r && !RunFrames(1)) return ::testing::AssertionFailure() << "the engine stopped";
  return r;
}

Character* MatchHarness::Me() const { return GameCore::Me.get(); }

// Returns plain pointers in room order, skipping empty entries; they do not keep the bots alive,
// so fetch the list again after frames in which characters may leave.
std::vector<Character*> MatchHarness::Bots() const {
  std::vector<Character*> out;
  for (const auto& c : GameCore::PlayersInRoom)
    if (c && c->isBot()) out.push_back(c.get());
  return out;
}

GameModeBase* MatchHarness::Mode() const { return GameCore::GameMode.get(); }

// Null when there is no mode or when the current one has no ring.
GameModeWithRing* MatchHarness::RingMode() const { return dynamic_cast<GameModeWithRing*>(GameCore::GameMode.get()); }

void MatchHarness::Kill(Character* victim, Character* killer) {
  // The hit is sized from perksProgress, so a character without it is left alone. With health 100
  // the hit is 201, and 201 * 0.61 = 122.61 still exceeds the health; the extra 1 keeps the hit
  // above zero when health is 0.
  if (!victim || !victim->perksProgress) return;
  // Weapon damage is reduced by perks (to 0.61 at most): twice the health kills in one hit.
  victim->ApplyDamage(victim->perksProgress->health * 2 + 1, killer, false, false, false,
                      Character::DamageSource::Weapon);
}

void MatchHarness::Puppet(Character* bot) {
  if (!bot || !bot->bot) return;
  // The assignment destroys the previous brain, so pointers to it must not be kept. The new one is
  // then initialised with the bot it belongs to.
  bot->bot->botLogic = std::make_unique<BotLogicEmpty>();
  bot->bot->botLogic->Init(bot->bot.get());
}

void MatchHarness::FireStepDone() {
  MatchUI::SetFireStepComplete();
  // The mark alone spawns nothing here; the game reacts to it while this frame runs. The frame's
  // result is dropped, so a stopped engine shows only as the test failure RunFrames reports.
  RunFrames(1);
}

void MatchHarness::Move(eng::Vector2 direction) { InputManager::WriteAxis(InputManager::MoveAxisName, direction); }

void MatchHarness::Fire(bool down) { eng::Input::SetButton("Fire1", down); }

}  // namespace kvtest
