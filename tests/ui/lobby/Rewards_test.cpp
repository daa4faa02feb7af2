// The arena reward screen over a finished match: what it shows and counts, the one payment of a
// result (plain or ad), the buttons that take one press, the restart that waits for the
// level-up popup, and the way to a newly unlocked world.
#include <string>

#include "LobbyFixture.h"
#include "data/GameSettings.h"
#include "ui/UINoEnergy.h"
#include "platform/prefs/PlayerPrefs.h"
#include "services/LeaderboardsManager.h"
#include "ui/UIRateUs.h"

using namespace Kelvane;

namespace uitests {
namespace {

class RewardsTest : public LobbyFixture {
 protected:
  std::string R(const std::string& child) { return std::string(kRewards) + child; }
  int Starts() { return h.log().Count("Enter waitAndStartGame isOnline"); }
  // Lets the level-up bar run out and confirms the popup.
  void ConfirmLevelUp() {
    ASSERT_TRUE(LevelUp()->Active());
    ASSERT_TRUE(h.RunUntil([&] { return LevelUp()->animationEnded; }, 5, "the level-up bar"));
    ASSERT_TRUE(Click(std::string(kLevelUp) + "BtnOk"));
  }
};

TEST_F(RewardsTest, TheScreenShowsTheMatchAndCountsItOnce) {
  FinishMatch({.gameTime = 125.7f, .kills = 7, .level = 4});
  SetPlayer(3, 0);
  const int games = eng::PlayerPrefs::GetInt(LeaderboardsManager::kGamesPlayedKey, 0);
  const int kills = eng::PlayerPrefs::GetInt(LeaderboardsManager::kKillsSumKey, 0);
  OpenRewards();
  ASSERT_TRUE(Shown("UIGameRewardsArena"));
  EXPECT_EQ(TextOf(R("Time/Value")), "02:05");
  EXPECT_EQ(TextOf(R("Kills/Value")), "7");
  EXPECT_EQ(TextOf(R("Level/Value")), "5");
  EXPECT_EQ(TextOf(R("GoldBonus/Value")), "0%");
  EXPECT_EQ(TextOf(R("BtnWatchAds/GetX")), "Get x2");
  EXPECT_EQ(TextOf(R("Reward/Soft/Value")), "83");
  EXPECT_EQ(TextOf(R("Reward/Exp/Value")), "165");
  EXPECT_EQ(TextOf(R("BtnWatchAds/SoftAds/Value")), "166");
  EXPECT_EQ(TextOf(R("BtnWatchAds/ExpAds/Value")), "330");
  EXPECT_TRUE(Shown(R("ResultTitle")));
  EXPECT_FALSE(Shown(R("VictoryTitle")));
  EXPECT_TRUE(Shown(R("BtnHome")));
  EXPECT_TRUE(Shown(R("BtnRestart")));
  EXPECT_FALSE(Shown(R("BtnNewWorld")));
  EXPECT_EQ(eng::PlayerPrefs::GetInt(LeaderboardsManager::kGamesPlayedKey, 0), games + 1);
  EXPECT_EQ(eng::PlayerPrefs::GetInt(LeaderboardsManager::kKillsSumKey, 0), kills + 7);

  // The same result shown again is neither counted nor paid again.
  const int64_t soft = Soft();
  ASSERT_TRUE(Click(R("BtnHome")));
  EXPECT_EQ(Soft(), soft + 83);
  h.RunSeconds(1.2);
  EXPECT_EQ(ui->state, UIState::Lobby);
  ConfirmLevelUp();
  ui->SetState(UIState::GameRewards);
  Settle();
  EXPECT_EQ(eng::PlayerPrefs::GetInt(LeaderboardsManager::kGamesPlayedKey, 0), games + 1);
  EXPECT_FALSE(Shown(R("BtnWatchAds")));
  ASSERT_TRUE(Click(R("BtnHome")));
  h.RunSeconds(0.2);
  EXPECT_EQ(Soft(), soft + 83);
  EXPECT_EQ(ui->state, UIState::Lobby);
}

TEST_F(RewardsTest, TheAdThenHomePaysOnlyTheAdRewardAndARepeatedAnswerNothing) {
  CaptureAds();
  FinishMatch({.gameTime = 125, .kills = 7, .level = 4});
  SetPlayer(3, 0);
  OpenRewards();
  const int64_t soft = Soft();
  ASSERT_TRUE(Click(R("BtnWatchAds")));
  ASSERT_EQ(adPositions, (std::vector<std::string>{"event008"}));
  EXPECT_FALSE(Click(R("BtnWatchAds")));  // one request
  adActions[0]();
  EXPECT_FALSE(Shown(R("BtnWatchAds")));
  h.RunSeconds(0.6);
  EXPECT_EQ(Soft(), soft + 166);  // twice the plain 83 instead of it
  EXPECT_EQ(TextOf(R("Reward/Soft/Value")), "166");
  EXPECT_TRUE(LevelUp()->Active());
  EXPECT_EQ(LevelUp()->addExp, 330);
  adActions[0]();  // the same answer again
  h.RunSeconds(0.6);
  ConfirmLevelUp();
  ASSERT_TRUE(Click(R("BtnHome")));
  h.RunSeconds(0.3);
  EXPECT_EQ(Soft(), soft + 166);
  EXPECT_EQ(ui->state, UIState::Lobby);
}

TEST_F(RewardsTest, HomeFirstPaysThePlainRewardAndALateAdPaysNothing) {
  CaptureAds();
  FinishMatch({.gameTime = 125, .kills = 7, .level = 4});
  SetPlayer(3, 0);
  OpenRewards();
  const int64_t soft = Soft();
  const int exp = Core::Player.NewBalance().e;
  // The ad is asked for, but the player goes home before it pays.
  ASSERT_TRUE(Click(R("BtnWatchAds")));
  ASSERT_TRUE(Click(R("BtnHome")));
  EXPECT_EQ(Soft(), soft + 83);
  EXPECT_EQ(Core::Player.NewBalance().e, exp + 165);
  EXPECT_FALSE(Click(R("BtnHome")));
  adActions[0]();
  h.RunSeconds(1.2);
  EXPECT_EQ(Soft(), soft + 83);
  EXPECT_EQ(Core::Player.NewBalance().e, exp + 165);
  EXPECT_EQ(ui->state, UIState::Lobby);
  // The one level-up popup of the plain payment runs out and closes.
  ConfirmLevelUp();
  EXPECT_FALSE(LevelUp()->Active());

  // The next match's screen: the old ad's answer pays nothing for it either.
  adPositions.clear();
  FinishMatch();
  OpenRewards();
  const int64_t softNext = Soft();
  adActions[0]();
  h.RunSeconds(0.6);
  EXPECT_EQ(Soft(), softNext);
  EXPECT_TRUE(Shown(R("BtnWatchAds")));
  // Home straight away: the ad is never asked for.
  ASSERT_TRUE(Click(R("BtnHome")));
  EXPECT_FALSE(Click(R("BtnWatchAds")));
  EXPECT_TRUE(adPositions.empty());
}

TEST_F(RewardsTest, RestartWaitsForTheLevelUpPopupAndStartsOneMatchFromTheWorldsStart) {
  FinishMatch({.arenaId = 102});
  SetPlayer(3, 0);
  OpenRewards();
  const int64_t soft = Soft();
  ASSERT_TRUE(Click(R("BtnRestart")));
  EXPECT_EQ(Soft(), soft + 62);
  // Later presses of any button do nothing.
  EXPECT_FALSE(Click(R("BtnRestart")));
  EXPECT_FALSE(Click(R("BtnHome")));
  h.RunSeconds(5);
  EXPECT_EQ(Starts(), 0);  // the level-up popup is still open
  EXPECT_EQ(ui->state, UIState::GameRewards);
  ConfirmLevelUp();
  ASSERT_TRUE(h.RunUntil([&] { return Starts() == 1; }, 0.5, "the restart"));
  EXPECT_EQ(GameCore::TargetGameMode, GameMode::Arena);
  ASSERT_TRUE(GameCore::CurrentArenaData);
  EXPECT_EQ(GameCore::CurrentArenaData->id, 101);  // the first arena of the world of 102
  h.RunSeconds(1);
  EXPECT_EQ(Starts(), 1);
  EXPECT_EQ(Soft(), soft + 62);
}

TEST_F(RewardsTest, ARestartWithoutEnergyOpensTheNoEnergyPopupAndLeavesTheWayHomeOpen) {
  EnergyData& energy = Core::GameSettings->Energy;
  const EnergyData before = energy;
  energy.EnableEnergy = true;
  energy.energyPerGame = 5;
  energy.maxEnergy = 3;  // a full store is still short of one match
  energy.restorePeriodSec = 3600;
  energy.restoreEnergyByPeriod = 1;
  FinishMatch();
  SetPlayer(3, 0);
  OpenRewards();
  EXPECT_TRUE(Shown(R("BtnRestart/EnergyCost")));
  EXPECT_EQ(TextOf(R("BtnRestart/EnergyCost")), "5");
  ASSERT_TRUE(Click(R("BtnRestart")));
  ConfirmLevelUp();
  h.RunSeconds(0.5);
  energy = before;
  EXPECT_EQ(Starts(), 0);
  EXPECT_TRUE(static_cast<UIBase*>(ui->noEnergy.get())->Active());
  static_cast<UIBase*>(ui->noEnergy.get())->Hide();
  // Paid already: home goes straight back to the lobby.
  const int64_t soft = Soft();
  ASSERT_TRUE(Click(R("BtnHome")));
  h.RunSeconds(0.2);
  EXPECT_EQ(ui->state, UIState::Lobby);
  EXPECT_EQ(Soft(), soft);
}

TEST_F(RewardsTest, ANewWorldLeadsToTheWorldListWithItsRewardPopup) {
  FinishMatch({.worldWin = true, .worldUnlocked = 2, .arenaId = 104});
  SetPlayer(3, 0);
  OpenRewards();
  EXPECT_TRUE(Shown(R("VictoryTitle")));
  EXPECT_FALSE(Shown(R("ResultTitle")));
  EXPECT_TRUE(Shown(R("BtnNewWorld")));
  EXPECT_FALSE(Shown(R("BtnHome")));
  EXPECT_FALSE(Shown(R("BtnRestart")));
  const int64_t soft = Soft();
  ASSERT_TRUE(Click(R("BtnNewWorld")));
  EXPECT_EQ(Soft(), soft + 62);
  ASSERT_TRUE(ui->rewardPopup->Active());
  EXPECT_FALSE(Click(R("BtnNewWorld")));
  h.RunSeconds(0.9);
  EXPECT_EQ(ui->state, UIState::GameRewards);
  h.RunSeconds(0.2);
  EXPECT_EQ(ui->state, UIState::GameWorlds);
}

TEST_F(RewardsTest, TheFirstLevelUpRaisesTheRewardAndHidesRestart) {
  FinishMatch();  // 124 experience, below the 146 of the first level
  SetPlayer(0, 0);
  OpenRewards();
  EXPECT_EQ(TextOf(R("Reward/Exp/Value")), "175");  // 146 x 1.2, cut
  EXPECT_FALSE(Shown(R("BtnRestart")));
  ASSERT_TRUE(Shown(R("BtnHome")));
  // Home alone sits in the middle.
  EXPECT_FLOAT_EQ(eng::RectTransform::Of(Rewards()->btnHome->gameObject())->anchoredPosition().x, 0);
}

TEST_F(RewardsTest, HomeAsksForRateUsAfterManyKillsAllowsFullAdsAndArmsTheEquipTutorial) {
  std::vector<std::string> rateUs;
  ui->rateUs->onTriggered.Add([&](const std::string& source) { rateUs.push_back(source); });
  Core::Player.AddMoney(MoneyType::Key1, 1);
  FinishMatch({.kills = 11});
  SetPlayer(3, 0);
  OpenRewards();
  ASSERT_TRUE(Click(R("BtnHome")));
  EXPECT_EQ(rateUs, (std::vector<std::string>{"game_rewards_gohome"}));
  EXPECT_EQ(eng::PlayerPrefs::GetInt("FullAd", 0), 1);
  h.RunSeconds(1.1);
  EXPECT_EQ(ui->state, UIState::Lobby);
  EXPECT_TRUE(ui->EquipTutorial->IsActive);
  EXPECT_TRUE(Shown("UILobby/TutorialOverlay"));
}

}  // namespace
}  // namespace uitests
