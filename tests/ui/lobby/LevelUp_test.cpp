// The level-up popup over a gain of the player record: the grants of every level reached are in
// the record with the level itself (one change), the popup's bar runs and shows them, its rows
// mark the skin of the level being reached, and OK closes it once the bar has stopped.
#include <climits>
#include <string>
#include <vector>

#include "LobbyFixture.h"
#include "data/GameSettings.h"

using namespace Kelvane;

namespace uitests {
namespace {

class LevelUpTest : public LobbyFixture {
 protected:
  std::string L(const std::string& child) { return std::string(kLevelUp) + child; }
  // Every reward the reward popup has to show (the one on screen and those waiting).
  std::vector<RewardType> PopupRewards() {
    std::vector<RewardType> out;
    for (const Reward& r : ui->rewardPopup->rewardsToShow) out.push_back(r.type);
    return out;
  }
  void CloseRewardPopups() {
    while (ui->rewardPopup->Active()) ASSERT_TRUE(Click("UIRewardPopup/Panel/BtnOk"));
  }
};

TEST_F(LevelUpTest, ReachingTheNextLevelGrantsItsKeyInTheSameChangeAndThePopupShowsIt) {
  SetPlayer(3, 300);  // level 4 needs 356
  int changes = 0;
  // (The record outlives the test: the counter is removed again at once.)
  const eng::HandlerToken counter = Core::Player.OnChanged.Add([&](PlayerDataField) { ++changes; });
  const int64_t key1 = Key(MoneyType::Key1), key2 = Key(MoneyType::Key2);
  Core::Player.AddExp(56);
  Core::Player.OnChanged.Remove(counter);
  // In the record at once, before any frame: an app that ends now keeps them.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Core::Player.NewBalance().lv, 4);
  EXPECT_EQ(Core::Player.NewBalance().e, 0);
  EXPECT_EQ(Key(MoneyType::Key2), key2 + 1);  // shown level 5: a multiple of 5
  EXPECT_EQ(Key(MoneyType::Key1), key1);

  ASSERT_TRUE(LevelUp()->Active());
  Settle();
  EXPECT_EQ(TextOf(L("Level")), "Level 4");
  EXPECT_EQ(TextOf(L("Title")), "Experience");  // until the bar reaches the level
  EXPECT_EQ(TextOf(L("ExpBar/Exp")), "300 / 356");
  // The coming skins, the one of level 5 checked.
  EXPECT_TRUE(Shown(L("Reward0")));
  EXPECT_EQ(TextOf(L("Reward0/Level")), "Level 5");
  EXPECT_TRUE(Shown(L("Reward0/Check")));
  EXPECT_EQ(TextOf(L("Reward1/Level")), "Level 6");
  EXPECT_FALSE(Shown(L("Reward1/Check")));

  EXPECT_FALSE(LevelUp()->animationEnded);
  ASSERT_TRUE(Click(L("BtnOk")));  // ignored while the bar runs
  EXPECT_TRUE(LevelUp()->Active());
  const int soundsFrom = Core::Audio->lastUiSource;
  ASSERT_TRUE(h.RunUntil([&] { return LevelUp()->animationEnded; }, 3, "the bar"));
  EXPECT_EQ(TextOf(L("ExpBar/Exp")), "356 / 356");
  EXPECT_EQ(TextOf(L("Level")), "Level 5");
  EXPECT_EQ(TextOf(L("Title")), "Level up!");
  const std::vector<std::string> sounds = UiSoundsSince(soundsFrom);
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), AudioManager::Settings().LevelUp), sounds.end());
  // Shown, not granted again.
  ASSERT_TRUE(ui->rewardPopup->Active());
  EXPECT_EQ(Key(MoneyType::Key2), key2 + 1);
  CloseRewardPopups();
  ASSERT_TRUE(Click(L("BtnOk")));
  EXPECT_FALSE(LevelUp()->Active());
  EXPECT_TRUE(UILevelUp::isLevel);
}

TEST_F(LevelUpTest, AGainShortOfTheNextLevelIsNotCalledALevelUp) {
  SetPlayer(3, 100);  // level 4 needs 356
  Core::Player.AddExp(50);
  ASSERT_TRUE(LevelUp()->Active());
  ASSERT_TRUE(h.RunUntil([&] { return LevelUp()->animationEnded; }, 3, "the bar"));
  EXPECT_EQ(TextOf(L("ExpBar/Exp")), "150 / 356");
  EXPECT_EQ(TextOf(L("Title")), "Experience");
  EXPECT_EQ(TextOf(L("Level")), "Level 4");
}

TEST_F(LevelUpTest, EachLevelGainedGrantsItsOwnKey) {
  struct Case {
    int level, exp, gain;
    int64_t key1, key2;  // granted
    int newLevel;
  };
  // 4 -> 5 shown grants Key2, 5 -> 6 Key1; a gain over two levels grants both.
  const std::vector<Case> cases = {{3, 300, 56, 0, 1, 4}, {4, 0, 450, 1, 0, 5}, {3, 300, 56 + 450, 1, 1, 5},
                                   {3, 0, 100, 0, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " + " + std::to_string(c.gain));
    SetPlayer(c.level, c.exp);
    const int64_t key1 = Key(MoneyType::Key1), key2 = Key(MoneyType::Key2);
    Core::Player.AddExp(c.gain);
    EXPECT_EQ(Core::Player.NewBalance().lv, c.newLevel);
    EXPECT_EQ(Key(MoneyType::Key1) - key1, c.key1);
    EXPECT_EQ(Key(MoneyType::Key2) - key2, c.key2);
    ASSERT_TRUE(h.RunUntil([&] { return LevelUp()->animationEnded; }, 5, "the bar"));
    // The popup shows what was granted: one reward per key.
    int shown = ui->rewardPopup->Active() ? 1 + static_cast<int>(PopupRewards().size()) : 0;
    EXPECT_EQ(shown, c.key1 + c.key2);
    CloseRewardPopups();
    ASSERT_TRUE(Click(L("BtnOk")));
    EXPECT_FALSE(LevelUp()->Active());
  }
}

TEST_F(LevelUpTest, LevelGrantsIncludeEnergyOnlyWhileEnergyIsOn) {
  EnergyData& energy = Core::GameSettings->Energy;
  const EnergyData before = energy;
  EXPECT_EQ(PlayerData::LevelUpGrants(5).size(), 1u);
  energy.EnableEnergy = true;
  energy.LevelUpReward = 5;
  const std::vector<Reward> grants = PlayerData::LevelUpGrants(5);
  energy = before;
  ASSERT_EQ(grants.size(), 2u);
  EXPECT_EQ(grants[0].type, RewardType::Key1);  // shown level 6
  EXPECT_EQ(grants[1].type, RewardType::Energy);
  EXPECT_EQ(grants[1].number, 5);
  EXPECT_EQ(PlayerData::LevelUpGrants(9)[0].type, RewardType::Key2);  // shown level 10
}

// The record lets any experience through; the popup's sums must not wrap around at INT_MAX.
TEST_F(LevelUpTest, ExperienceAtTheTopOfItsRangeFillsTheBarInsteadOfWrapping) {
  SetPlayer(3, INT_MAX);
  Core::Player.AddExp(10);
  ASSERT_TRUE(LevelUp()->Active());
  Settle();
  EXPECT_EQ(LevelUp()->targetExp, LevelUp()->expForNextLevel);
  EXPECT_TRUE(Shown(L("Reward0/Check")));  // the next level is reached
}

TEST_F(LevelUpTest, AGainOfZeroOrLessOpensNoPopup) {
  SetPlayer(3, 100);
  for (int gain : {0, -5}) {
    Core::Player.AddExp(gain);
    h.RunSeconds(1);
    EXPECT_FALSE(LevelUp()->Active()) << gain;
  }
}

}  // namespace
}  // namespace uitests
