// libFuzzer target for a loaded record in the running game: arbitrary text is read as the
// record's JSON (as in fuzz_record); a record that is accepted becomes the player's record of a
// game booted once, headless, to the lobby. It goes through the start-up migrations, is shown on
// every lobby screen, plays the first seconds of an arena match of its league and goes home.
// Values the record lets through (times at the ends of their range, experience, the league)
// reach the screens and the match here, where no loader target goes: nothing may crash,
// overflow, hang or leave the game outside the lobby.
//
// The game is booted once for all inputs (booting takes seconds); saves are held, so the inputs
// write nothing to disk. What an input leaves behind in the game besides the record (a pool,
// a timer) is seen by the next one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/Core.h"
#include "data/GameData.h"
#include "harness/MatchFixture.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "match/GameStates.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "profile/PlayerData.h"
#include "ui/UICore.h"
#include "ui/UIState.h"

using namespace Kelvane;

namespace {

// Game time per frame: coarse, so that the match's first seconds take few frames.
constexpr float kFrameSeconds = 1.0f / 20.0f;
constexpr double kMatchSeconds = 3.0;

const UIState kScreens[] = {UIState::Lobby,    UIState::BankSoft,  UIState::BankHard,  UIState::Player,
                            UIState::Quests,   UIState::Settings,  UIState::BankFreeItems, UIState::GameModes,
                            UIState::Weapons,  UIState::Skins,     UIState::Info,      UIState::GameWorlds,
                            UIState::Equip,    UIState::BankEnergy, UIState::Bank,     UIState::Lobby};

kvtest::MatchHarness& Game() {
  static kvtest::MatchHarness* game = [] {
    eng::Input::SetScreenSize(540, 960);
    kvtest::HarnessOptions options;
    options.dt = kFrameSeconds;
    auto* m = new kvtest::MatchHarness(options);
    if (!m->BootToLobby()) {
      std::fprintf(stderr, "fuzz_record_run: the game did not reach the lobby\n%s", m->log().Text().c_str());
      std::abort();
    }
    Core::Player.SetSavesSuspended(true);
    // The game lives until the process ends; its temporary data folder goes with it.
    static const std::string dataDir = m->dataDir();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dataDir, ec);
    });
    return m;
  }();
  return *game;
}

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_record_run: %s\n%s", what, Game().log().Text().c_str());
  std::abort();
}

bool InLobby() { return Game().ActiveScene() == "Lobby" && Core::UI && Core::UI->state == UIState::Lobby; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::Log::SetEcho(false);
  (void)Game();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  PlayerData record;
  if (!PlayerData::ParseRecordJson(text, record)) return 0;
  kvtest::MatchHarness& m = Game();
  m.log().Clear();

  // The record as start-up takes it.
  Core::Player.CopyPlayerFrom(record);
  Core::Player.BalanceMigration();
  Core::Player.StartupMigrations("fuzz");
  Core::Player.QuestsMigration();
  Core::Player.TimersMigration();
  Core::Player.StatsMigration();
  Core::Player.CheckLeagueComplete();
  Core::Player.OptimizeStats();
  Core::Player.Init();
  Core::Player.CallOnChanged(PlayerDataField::Balance);

  // Every lobby screen, a few frames each (their timers and texts run).
  for (UIState screen : kScreens) {
    Core::UI->SetState(screen);
    Require(m.RunFrames(3), "the engine stopped on a lobby screen");
  }

  // The first seconds of a match in the record's league, then home.
  const LeagueData* league = Core::GameData->Worlds.getLeague(Core::Player.CurrentLeagueIndex());
  if (league && !league->worlds.empty() && !league->worlds.front().arenas.empty()) {
    GameCore::TargetGameMode = GameMode::Arena;
    GameCore::CurrentArenaData = league->worlds.front().arenas.front();
    Core::StartGame(false);
    Require(m.RunUntil([] { return GameCore::IsHere() && GameCore::States && GameCore::States->state == GameState::Game; },
                       10, "the match"),
            "the match did not start");
    Require(m.RunSeconds(kMatchSeconds), "the engine stopped in the match");
    // Home as the menus go there: the lobby scene, then its state.
    Core::LoadLobbyScene([] {
      if (Core::UI) Core::UI->SetState(UIState::Lobby);
    });
    Require(m.RunUntil(InLobby, 10, "the lobby"), "the game did not come back to the lobby");
  }
  return 0;
}
