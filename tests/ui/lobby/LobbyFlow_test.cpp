// The main loop through real scenes: the lobby's play button, a match started through the lobby
// (as the world list's card will), an arena won by the mode's end rule, the reward screen
// paying, and the way home to the lobby with its hero.
#include <string>

#include "harness/MatchFixture.h"
#include "core/Core.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "match/GameStates.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/UiTestTools.h"
#include "profile/PlayerData.h"
#include "services/LeaderboardsManager.h"
#include "ui/LobbyCharacterManager.h"
#include "ui/UICore.h"
#include "ui/UIGameRewardsArena.h"
#include "ui/UILobby.h"

using namespace Kelvane;

namespace {

const std::string kCanvas = "UICore/Canvas/";

TEST(LobbyFlow, PlayFromTheLobbyWinTheArenaCollectAndComeBack) {
  eng::Input::SetScreenSize(540, 960);
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.BootToLobby());
  if (Core::Instance && Core::Instance->UserPanel) Core::Instance->UserPanel->SetActive(false);
  m.RunSeconds(0.3);
  ASSERT_TRUE(LobbyCharacterManager::instance);  // the lobby scene's hero

  ASSERT_TRUE(eng::uitest::Click(kCanvas + "UILobby/BtnPlay"));
  EXPECT_EQ(Core::UI->state, UIState::GameWorlds);
  // The world list's card: the world's arena and the start through the lobby.
  const ArenaData* arena = Core::GameData->Worlds.GetArena(Core::Player.NewBalance().l, 104);
  ASSERT_NE(arena, nullptr);
  GameCore::TargetGameMode = GameMode::Arena;
  GameCore::CurrentArenaData = *arena;
  Core::UI->lobby->StartTheGame(false, false);
  ASSERT_TRUE(m.RunUntil([] { return GameCore::IsHere() && GameCore::States && GameCore::States->state == GameState::Game; },
                         5, "the match"));
  m.RunFrames(1);
  EXPECT_FALSE(LobbyCharacterManager::instance);  // gone with the lobby scene

  const int games = eng::PlayerPrefs::GetInt(LeaderboardsManager::kGamesPlayedKey, 0);
  for (Character* bot : m.Bots()) m.Kill(bot, m.Me());
  ASSERT_TRUE(m.RunUntil([&] { return m.ActiveScene() == "Lobby" && Core::UI->state == UIState::GameRewards; }, 5,
                         "the reward screen"));
  m.RunSeconds(0.3);
  ASSERT_TRUE(eng::uitest::IsShown(kCanvas + "UIGameRewardsArena"));
  EXPECT_EQ(eng::uitest::TextOf(kCanvas + "UIGameRewardsArena/Panel/Kills/Value"),
            std::to_string(GameCore::MinePlayerStats->Kills));
  EXPECT_EQ(eng::PlayerPrefs::GetInt(LeaderboardsManager::kGamesPlayedKey, 0), games + 1);
  EXPECT_TRUE(eng::uitest::IsShown(kCanvas + "UIGameRewardsArena/Panel/VictoryTitle"));
  EXPECT_TRUE(eng::uitest::IsShown(kCanvas + "UIGameRewardsArena/Panel/BtnNewWorld"));  // world 2 opens

  const int64_t soft = Core::Player.NewBalance().SoftMoney();
  const int64_t reward = Core::UI->gameRewardsArena->totalSoftReward;
  EXPECT_GT(reward, 0);
  ASSERT_TRUE(eng::uitest::Click(kCanvas + "UIGameRewardsArena/Panel/BtnNewWorld"));
  EXPECT_EQ(Core::Player.NewBalance().SoftMoney(), soft + reward);
  ASSERT_TRUE(m.RunUntil([] { return Core::UI->state == UIState::GameWorlds; }, 2, "the world list"));
  // Back to the lobby (the world list's back button), ready for the next match.
  Core::UI->SetState(UIState::Lobby);
  m.RunSeconds(0.3);
  EXPECT_TRUE(eng::uitest::IsShown(kCanvas + "UILobby/BtnPlay"));
  ASSERT_TRUE(LobbyCharacterManager::instance);
  EXPECT_TRUE(Core::UI->lobby->btnPlay->interactable());
}

}  // namespace
