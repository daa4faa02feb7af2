// The chest draw: quality tables, the first-chest items, item pools and granting.
#include <gtest/gtest.h>

#include <map>

#include "profile/Chests.h"
#include "profile/rewards/EconomyFixture.h"

namespace Kelvane::testing {
namespace {

using T = PlayerEquipmentItemType;

// The accessor returns the live settings, so a test can edit tables in place. SetUp builds new
// GameSettings for each test, and an edit ends with its test.
class ChestsTest : public EconomyFixture {
 protected:
  ChestsData& chests() { return Core::GameSettings->Chests; }
};

TEST_F(ChestsTest, QualityDrawFollowsTheWeights) {
  eng::Random::InitState(12345);
  std::map<Quality, int> seen;
  const int n = 20000;
  // The weights 60, 30 and 10 add up to 100. Over 20000 draws the share of q1 has a standard
  // deviation of about 0.0035, so the 0.02 tolerance leaves wide room.
  for (int k = 0; k < n; ++k) seen[*chests().GetRandomQualityForCase(MoneyType::Key1)]++;
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen[Quality::q1] / double(n), 0.60, 0.02);
  EXPECT_NEAR(seen[Quality::q2] / double(n), 0.30, 0.02);
  EXPECT_NEAR(seen[Quality::q3] / double(n), 0.10, 0.02);
}

TEST_F(ChestsTest, SecondKindUsesItsFirstGamesTableForFourChests) {
  for (int64_t opened = 0; opened <= 6; ++opened) {
    // The opened count is written directly, without granting. Counts 0 to 3 use
    // chest2ForFirstGames, which holds only q2, and 4 to 6 use the regular table, which holds only
    // q4.
    balance().Stats().b = opened;
    EXPECT_EQ(*chests().GetRandomQualityForCase(MoneyType::Key2), opened <= 3 ? Quality::q2 : Quality::q4)
        << opened << " opened";
  }
  EXPECT_EQ(*chests().GetRandomQualityForCase(MoneyType::Offer), Quality::q1);  // no table for that key
  EXPECT_EQ(*chests().GetRandomQualityForCasePreview(MoneyType::Key1), Quality::q5);
}

TEST_F(ChestsTest, ItemPoolStepsDownToTheNextFilledQuality) {
  // q4 and q5 pools are empty in this economy; q3 holds weapon 3 and ring 2.
  for (int k = 0; k < 50; ++k) {
    EquipItemContainer c = chests().GetRandomItemByQuality(Quality::q5);
    ASSERT_FALSE(c.empty());
    const Quality q = c.weapon ? c.weapon->quality : c.equipItem->quality;
    EXPECT_EQ(q, Quality::q3);
    EXPECT_FALSE(c.weapon && c.equipItem);
  }
  // With no pools left there is nothing to step down to, and the result is an empty container.
  chests().itemsByQuality.clear();
  EXPECT_TRUE(chests().GetRandomItemByQuality(Quality::q5).empty());
}

TEST_F(ChestsTest, FirstThreeChestsOfTheFirstKindGiveTheFixedItems) {
  for (int k = 0; k < 3; ++k) {
    auto item = chests().DrawChestItem(MoneyType::Key1);
    ASSERT_TRUE(item);
    // The draw picks the fixed item by the opened count and the grant raises that count, so each
    // draw must be granted before the next one.
    ChestsData::GrantChestItem(MoneyType::Key1, *item);
  }
  // The second number in each row is the item id: 3, 1, 2, in the order of FirstRewardsForChest1.
  EXPECT_EQ(*equip().itemsData,
            (std::vector<std::vector<int>>{{1, 3, 0, 0}, {2, 1, 1, 0}, {3, 2, 2, 0}}));
  EXPECT_EQ(balance().Stats().Chest1Opened(), 3);
  EXPECT_EQ(equip().wep, 0);  // granted items are not worn

  // From the fourth on, the table decides (q1 to q3 here).
  auto fourth = chests().DrawChestItem(MoneyType::Key1);
  ASSERT_TRUE(fourth && !fourth->empty());
}

TEST_F(ChestsTest, AnEmptyDrawPaysTheHardRewardAndStillCounts) {
  // The 5 hard money is CaseSettings.advHardReward from the fixture.
  ChestsData::GrantChestItem(MoneyType::Key2, EquipItemContainer{});
  EXPECT_EQ(balance().hm, 5);
  EXPECT_EQ(balance().Stats().Chest2Opened(), 1);
  EXPECT_TRUE(popups.empty());
  EXPECT_EQ(equip().Count(), 0);
}

TEST_F(ChestsTest, AnEmptyChanceListDrawsNothing) {
  chests().chests[0].chances.clear();
  balance().Stats().a = 5;  // past the fixed items
  EXPECT_FALSE(chests().GetRandomQualityForCase(MoneyType::Key1));
  EXPECT_FALSE(chests().DrawChestItem(MoneyType::Key1));
  EXPECT_TRUE(h->log().Contains(eng::LogLevel::Error, "has no chances"));
  EXPECT_EQ(balance().hm, 0);
  EXPECT_EQ(equip().Count(), 0);
}

TEST_F(ChestsTest, MissingFixedItemFallsBackToTheTable) {
  chests().FirstRewardsForChest1.resize(1);
  // Entry 0 is the only one left after the resize, so a count of 2 asks for a missing entry.
  balance().Stats().a = 2;
  auto item = chests().DrawChestItem(MoneyType::Key1);
  ASSERT_TRUE(item);
  EXPECT_FALSE(item->empty());
  EXPECT_TRUE(h->log().Contains(eng::LogLevel::Error, "lack entry 2"));
}

TEST_F(ChestsTest, QuestMilestoneRewardsByIndex) {
  EXPECT_EQ(chests().GetQuestRewardByI(0).type, RewardType::Key1);
  EXPECT_EQ(chests().GetQuestRewardByI(1).type, RewardType::Key1);
  EXPECT_EQ(chests().GetQuestRewardByI(2).type, RewardType::Key2);
}

}  // namespace
}  // namespace Kelvane::testing
