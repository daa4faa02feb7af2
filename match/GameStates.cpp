/*
 * Steps a match from its idle state into play. Start launches a short delay, and until that has
 * passed and GameCore has accepted the scene, Update does nothing. The None step then enters
 * Waiting through setState, which spawns the local player, and afterwards sets the clock and
 * creates the bots. Later frames count the wait down and switch to Game.
 */
#include "match/GameStates.h"

#include "core/Core.h"
#include "data/GameSettings.h"
#include "match/BotsManager.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/MatchUI.h"
#include "match/PUNConnection.h"
#include "ui/UICore.h"

namespace Kelvane {

namespace {
std::string twoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }
bool meOnTheField() { return GameCore::Me && !GameCore::Me->isCharOnIsland; }
}  // namespace

std::string GameStates::TimeString() const {
  // Fractions are cut and negative time shows as zero: 125.9 gives "02:05". Minutes are not
  // capped, so 6000 s gives "100:00".
  const int whole = Timer > 0 ? static_cast<int>(Timer) : 0;
  return twoDigits(whole / 60) + ":" + twoDigits(whole % 60);
}

int GameStates::BotsToSpawn(Kelvane::GameMode mode, bool firstLaunch) {
  if (!Core::GameSettings) return 0;
  const BotsSettings& b = Core::GameSettings->Bots;
  // Tested before firstLaunch, so a first launch in BattleRoyale still gets the BattleRoyale
  // count.
  if (mode == Kelvane::GameMode::BattleRoyale) return b.BotsNumberBattleRoyale;
  return firstLaunch ? b.BotsNumberTutorial : b.BotsNumber;
}

void GameStates::Start() { StartCoroutine(waitInit()); }

eng::Routine GameStates::waitInit() {
  co_await eng::WaitSeconds(0.5f);
  initialized = true;
}

void GameStates::setState(GameState newState, bool spawn) {
  state = newState;
  // Only entering Waiting has side effects. Passing spawn = false still shows the game UI and
  // rearms the countdown, but leaves the local player where they are.
  if (newState != GameState::Waiting) return;
  battleRoyaleCountdownInited = false;
  if (Core::UI) Core::UI->SetState(UIState::Game);
  if (!spawn) return;
  if (GameCore::Me) GameCore::Me->SpawnRandom(true);
  else eng::Log::Error("The match starts without a local player (the room was not joined)");
}

void GameStates::Update() {
  // Only the clock of a match scene that GameCore accepted runs.
  if (!initialized || GameCore::Instance.get() == nullptr || GameCore::States.get() != this) return;
  const bool battleRoyale = GameCore::TargetGameMode == Kelvane::GameMode::BattleRoyale;
  switch (state) {
    case GameState::None: {
      setState(GameState::Waiting, true);
      Timer = Core::GameSettings ? Core::GameSettings->Network.gameTime : 0;
      // Bots are created here only offline, and after the local player's spawn.
      if (!PUNConnection::ONLINE_MODE) {
        const int bots = BotsToSpawn(GameCore::TargetGameMode, Core::FirstLaunch);
        if (!(Core::GameSettings && Core::GameSettings->DebugWithoutBots) && GameCore::Bots)
          for (int i = 0; i < bots; ++i) GameCore::Bots->SpawnBot();
      }
      if (battleRoyale && meOnTheField()) MatchUI::Call(MatchUI::BattleRoyaleWait);
      break;
    }
    case GameState::Waiting:
      // Starting from 0, the first frame already makes this negative, so in BattleRoyale the
      // countdown call and the switch to Game happen in the same frame.
      waitingTime -= eng::Time::deltaTime();
      if (waitingTime <= 2.5f && battleRoyale && !battleRoyaleCountdownInited) {
        battleRoyaleCountdownInited = true;
        if (meOnTheField()) MatchUI::Call(MatchUI::BattleRoyaleCountDown);
      }
      if (waitingTime <= 0) state = GameState::Game;
      break;
    case GameState::Game:
      break;
  }
}

}  // namespace Kelvane
