// Whole roads through a match: the first start's tutorial match, an arena started from the
// command line that ends by its rule, and the player record's saves held back during a match.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Core.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "harness/KilledDevice.h"
#include "harness/MatchFixture.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "match/GameStates.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/PlayerData.h"
#include "scenes/Scenes.h"
#include "platform/ui/UiTestTools.h"
#include "ui/LevelGiftsPanel.h"
#include "ui/UIAdsLoading.h"
#include "ui/UICore.h"
#include "ui/UIGameRewardsArena.h"
#include "ui/UILevelUp.h"

using namespace Kelvane;

namespace {
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

TEST(MatchFlow, FirstStartJoinsTheTutorialMatchAndRunsItsClock) {
  kvtest::MatchHarness h;
  ASSERT_TRUE(h.StartTutorial());
  EXPECT_EQ(h.ActiveScene(), "Level1");
  EXPECT_EQ(GameCore::TargetGameMode, GameMode::IO);
  EXPECT_TRUE(GameCore::TutorialGame);
  EXPECT_NE(dynamic_cast<GameModeIO*>(h.Mode()), nullptr);
  EXPECT_EQ(h.log().Count("on joined to room"), 1);
  EXPECT_EQ(Core::Player.NewBalance().Stats().GamesPlayed(), 1);
  ASSERT_NE(h.Me(), nullptr);
  EXPECT_TRUE(h.Me()->Spawned);
  EXPECT_EQ(h.Bots().size(), static_cast<size_t>(Core::GameSettings->Bots.BotsNumberTutorial));
  EXPECT_EQ(Core::UI->state, UIState::Game);
  // The clock counts the player's time; IO has no end rule.
  h.RunSeconds(3.05);
  EXPECT_GE(GameCore::MinePlayerStats->GameTime, 2);
  EXPECT_TRUE(GameCore::IsHere());
  // Leaving the match scene ends the tutorial flag with it.
  Core::LoadLobbyScene();
  ASSERT_TRUE(h.RunUntil([&] { return h.ActiveScene() == "Lobby"; }, 2, "the lobby"));
  EXPECT_FALSE(GameCore::TutorialGame);
  EXPECT_EQ(h.UiCount("HidePerkChoice"), 1);
}

TEST(MatchFlow, AnArenaAskedForOnTheCommandLineStartsAfterStartUpAndEndsByItsRule) {
  kvtest::MatchHarness h;
  ASSERT_EQ(ResolveStartScene("World1_Arena0"), kFirstScene);  // as the executable does
  ASSERT_TRUE(h.Start(ResolveStartScene("World1_Arena0")));
  ASSERT_TRUE(h.RunUntil([&] {
    h.AnswerStartPanels();
    return GameCore::IsHere() && GameCore::States && GameCore::States->state == GameState::Game;
  }, 20, "the arena match"));
  EXPECT_EQ(h.ActiveScene(), "World1_Arena0");
  EXPECT_EQ(GameCore::TargetGameMode, GameMode::Arena);
  EXPECT_EQ(GameCore::CurrentArenaData->id, 101);
  EXPECT_TRUE(h.log().Contains("Start scene World1_Arena0: arena 101"));
  EXPECT_TRUE(Core::StartScene.empty());
  // A first start, but the arena is played by its own rules, not the tutorial's.
  EXPECT_FALSE(Core::FirstLaunch);
  EXPECT_FALSE(GameCore::TutorialGame);
  // The placeholder fighters: the player takes every bot down, the rule ends the match and the
  // player goes on to the end island with the next arena ahead, in the same match.
  for (Character* bot : h.Bots()) h.Kill(bot, h.Me());
  ASSERT_TRUE(h.RunUntil([&] { return h.RingMode()->gameFinished; }, 2, "the end rule"));
  ASSERT_TRUE(h.RunUntil([&] { return h.UiCount("ShowNextArenaAlert") == 1; }, 2.5, "the next-arena alert"));
  EXPECT_EQ(GameCore::CurrentArenaData->id, 102);
  h.RunSeconds(3);
  EXPECT_FALSE(h.log().Contains("The tutorial match is won"));
  EXPECT_EQ(h.ActiveScene(), "World1_Arena0");
  EXPECT_EQ(h.log().Count("Enter waitAndStartGame isOnline"), 1);

  // Other scenes still load directly.
  EXPECT_EQ(ResolveStartScene("Lobby"), "Lobby");
  EXPECT_EQ(ResolveStartScene(""), kFirstScene);
}

TEST(MatchFlow, ALevelSceneOnTheCommandLineIsPlayedAsAnIOMatch) {
  kvtest::MatchHarness h;
  eng::PlayerPrefs::SetInt("fs", 1);
  eng::PlayerPrefs::SetInt("FirstPlay", 1);
  ASSERT_TRUE(h.Start(ResolveStartScene("Level2")));
  ASSERT_TRUE(h.RunUntil([&] { return GameCore::IsHere() && GameCore::Me; }, 20, "the match"));
  EXPECT_EQ(h.ActiveScene(), "Level2");
  EXPECT_EQ(GameCore::TargetGameMode, GameMode::IO);
}

// The record changed during a match is written only once the match scene is gone, through a
// real Core::StartGame into a real arena scene, and the next start loads it back.
TEST(MatchFlow, SavesWaitForTheEndOfTheMatchScene) {
  kvtest::TempDir device;
  kvtest::HarnessOptions opt;
  opt.dataDir = device.path();
  const std::string file = device.File(PlayerData::kSaveFileName);
  int64_t money = 0;
  {
    kvtest::MatchHarness h(opt);
    ASSERT_TRUE(h.BootToLobby());
    ASSERT_TRUE(h.RunUntil([] { return !Core::Instance->savePlayerDataRequest; }, 1, "the lobby's save"));
    Core::Player.FlushLocalSave();
    // The match start writes the record once more; nothing after that until the scene is gone.
    ASSERT_TRUE(h.StartArena(101));
    EXPECT_TRUE(GameCore::IsHere());
    Core::Player.FlushLocalSave();
    const std::string before = FileBytes(file);
    ASSERT_FALSE(before.empty());
    Core::Player.AddMoney(MoneyType::Soft, 4321, "test");
    money = Core::Player.GetMoney(MoneyType::Soft);
    h.RunSeconds(2);
    Core::Player.FlushLocalSave();
    EXPECT_TRUE(Core::Instance->savePlayerDataRequest);
    EXPECT_LT(Core::Instance->savePlayerDataTimer, 0);  // counted down, held back
    EXPECT_EQ(FileBytes(file), before);
    // The match ends by its rule (the win notifies a change as well) and goes on to the island:
    // still no save while the scene is there.
    for (Character* bot : h.Bots()) h.Kill(bot, h.Me());
    h.RunSeconds(3);
    Core::Player.FlushLocalSave();
    EXPECT_EQ(FileBytes(file), before);
    // Leaving the match scene: the save runs on the first frame without it.
    Core::LoadLobbyScene();
    ASSERT_TRUE(h.RunUntil([&] { return h.ActiveScene() == "Lobby"; }, 2, "the lobby"));
    ASSERT_TRUE(h.RunUntil([] { return !Core::Instance->savePlayerDataRequest; }, 2.0 / 60, "the save"));
    Core::Player.FlushLocalSave();
    EXPECT_NE(FileBytes(file), before);
  }
  kvtest::GameHarness again(opt);
  ASSERT_TRUE(again.Start());
  ASSERT_TRUE(again.RunToLobby());
  EXPECT_EQ(Core::Player.GetMoney(MoneyType::Soft), money);
  EXPECT_EQ(Core::Player.NewBalance().Stats().GamesPlayed(), 1);
  const auto& done = Core::Player.NewBalance().completeAranas();
  EXPECT_NE(std::find(done.begin(), done.end(), 101), done.end());
}

TEST(MatchFlow, TheEndOfARunWritesAChangeHeldBackByTheMatch) {
  kvtest::TempDir device;
  kvtest::HarnessOptions opt;
  opt.dataDir = device.path();
  int64_t money = 0;
  {
    kvtest::MatchHarness h(opt);
    ASSERT_TRUE(h.BootToLobby());
    ASSERT_TRUE(h.StartArena(101));
    Core::Player.AddMoney(MoneyType::Soft, 12, "test");
    money = Core::Player.GetMoney(MoneyType::Soft);
    h.RunSeconds(1);
    EXPECT_TRUE(Core::Instance->savePlayerDataRequest);  // held back by the match
    EXPECT_TRUE(Core::SaveNow());                        // the run ends during the match
    EXPECT_FALSE(Core::Instance->savePlayerDataRequest);
  }
  kvtest::GameHarness again(opt);
  ASSERT_TRUE(again.Start());
  ASSERT_TRUE(again.RunToLobby());
  EXPECT_EQ(Core::Player.GetMoney(MoneyType::Soft), money);
}

// The reward screen's ad payment, then "Play again": the payment is in the save file once the
// next match runs (no save runs while a match scene is up, so a process killed during that match
// keeps it), and no level-up popup of it opens over that match.
TEST(MatchFlow, TheRewardAdPaymentIsSavedBeforeTheNextMatchStarts) {
  const std::string rewards = "UICore/Canvas/UIGameRewardsArena/Panel/";
  kvtest::MatchHarness h;
  ASSERT_TRUE(h.StartArena(101));
  h.FireStepDone();
  for (Character* bot : h.Bots()) h.Kill(bot, h.Me());
  ASSERT_TRUE(h.RunUntil([&] { return h.RingMode()->gameFinished; }, 2, "the end rule"));
  UIAdsLoading::Action pay;
  UIAdsLoading::ShowReward = [&pay](const std::string&, UIAdsLoading::Action onReward) { pay = std::move(onReward); };
  // The end path opens the reward screen over the match scene (a match of a minute and a half).
  GameCore::MinePlayerStats->GameTime = 95;
  Core::Player.NewBalance().lv = 3;  // past the first level-up, which leaves no restart
  eng::PlayerPrefs::SetInt(LevelGiftsPanel::kStageKey, LevelGiftsPanel::kStages);  // no gift panel over it
  Core::UI->SetState(UIState::GameRewards);
  h.RunSeconds(0.3);
  const int64_t expected = Core::Player.GetMoney(MoneyType::Soft) + Core::UI->gameRewardsArena->totalSoftPremReward;
  ASSERT_GT(Core::UI->gameRewardsArena->totalSoftPremReward, 0);
  ASSERT_TRUE(eng::uitest::Click(rewards + "BtnWatchAds"));
  ASSERT_TRUE(pay);
  pay();
  // The payment's level-up popup covers the screen until it is confirmed.
  if (Core::UI->exp->Active()) {
    ASSERT_TRUE(h.RunUntil([] { return Core::UI->exp->animationEnded; }, 5, "the level-up bar"));
    ASSERT_TRUE(eng::uitest::Click("UICore/Canvas/UILevelUp/Panel/BtnOk"));
    h.RunSeconds(0.5);
  }
  const int starts = h.log().Count("Enter waitAndStartGame isOnline");
  ASSERT_TRUE(eng::uitest::Click(rewards + "BtnRestart"));
  ASSERT_TRUE(h.RunUntil([&] {
    return h.log().Count("Enter waitAndStartGame isOnline") > starts && GameCore::IsHere() && GameCore::States &&
           GameCore::States->state == GameState::Game;
  }, 20, "the next match"));
  EXPECT_FALSE(Core::UI->exp->Active());
  h.RunSeconds(1);
  kvtest::KilledDevice device(h.dataDir());
  EXPECT_EQ(device.money(MoneyType::Soft), expected);
  UIAdsLoading::ShowReward = nullptr;
}
