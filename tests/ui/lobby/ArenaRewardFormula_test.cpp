// The arena reward's formulas on their own: experience from the match, the first level-up
// floor, coins in single precision and the ad multiplier.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ui/TextFormat.h"
#include "ui/UIGameRewardsArena.h"

using namespace Kelvane;

namespace {

GameRewardData Data(int base, float kills, float level, float time, float toSoft) {
  GameRewardData d;
  d.baseExpReward = base;
  d.killsFactor = kills;
  d.levelFactor = level;
  d.timeFactor = time;
  d.expToSoftFactor = toSoft;
  return d;
}

struct Case {
  const char* what;
  ArenaRewardInput in;
  int exp, soft, multiplier;
  bool firstLevelUp;
};

TEST(ArenaRewardFormula, ExperienceCoinsAndMultiplierTable) {
  const GameRewardData shipped = Data(50, 10, 5, 0.2f, 0.5f);
  const GameRewardData hundred = Data(100, 10, 5, 0.2f, 0.5f);
  const std::vector<Case> cases = {
      // 50 + 7 x 10 + 4 x 5 + 125 x 0.2 = 165; coins 82.5 up to 83.
      {"a won match", {125.9f, 7, 4, 1, 1, 3, 146, shipped}, 165, 83, 2, false},
      // Without kills and without a match level the base loses a fifth twice: 100 - 20 - 20 + 12.
      {"no kills, no level", {60, 0, 0, 1, 1, 3, 146, hundred}, 72, 36, 2, false},
      // The kill term is cut toward zero: 2.5 x 3 = 7.5 gives 7.
      {"kill term truncated", {10, 3, 1, 1, 1, 3, 146, Data(10, 2.5f, 1, 0, 1)}, 10 + 7 + 1 + 0, 18, 2, false},
      // 1.5 x 3 = 4.5 rounds to the even 4; 1.5 x 5 = 7.5 rounds to 8.
      {"half to even down", {5, 0, 0, 1, 1.5f, 3, 146, Data(5, 0, 0, 0, 1)}, 4, 3, 2, false},
      {"half to even up", {5, 1, 0, 1, 1.5f, 3, 146, Data(5, 1, 0, 0, 1)}, 8, 6, 2, false},
      // The experience bonus raises experience, not coins: 0.5 x 18 / 1.5 = 6 and
      // 0.5 x 30 / 1.5 = 10 coins.
      {"experience bonus", {5, 0, 0, 1, 1.5f, 3, 146, Data(20, 0, 0, 0, 0.5f)}, 18, 6, 2, false},
      {"experience bonus, E 30", {5, 1, 1, 1, 1.5f, 3, 146, Data(20, 0, 0, 0, 0.5f)}, 30, 10, 2, false},
      // Single precision: 0.1f x 30 / 1.5f is exactly 2; widened to double it is 2.0000000298
      // and would round up to 3.
      {"single precision", {5, 1, 1, 1, 1.5f, 3, 146, Data(20, 0, 0, 0, 0.1f)}, 30, 2, 2, false},
      // The gold bonus multiplies the coins: 1.5 x 0.5 x 165 = 123.75, up to 124.
      {"gold bonus", {125, 7, 4, 1.5f, 1, 3, 146, shipped}, 165, 124, 2, false},
      // First level-up: at level 0 a reward below expForLevel[1] becomes 1.2 times that.
      {"first level-up floor", {60, 0, 0, 1, 1, 0, 100, Data(40, 0, 0, 0, 0.5f)}, 120, 60, 2, true},
      {"first level-up, enough", {60, 0, 0, 1, 1, 0, 20, Data(40, 0, 0, 0, 0.5f)}, 24, 12, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ArenaReward r = ComputeArenaReward(c.in, nullptr);
    EXPECT_EQ(r.exp, c.exp);
    EXPECT_EQ(r.soft, c.soft);
    EXPECT_EQ(r.multiplier, c.multiplier);
    EXPECT_EQ(r.firstLevelUp, c.firstLevelUp);
    EXPECT_EQ(r.softPrem, c.multiplier * c.soft);
    EXPECT_EQ(r.expPrem, c.multiplier * c.exp);
  }
  // The single-precision case is one where double arithmetic rounds differently.
  const double widened = static_cast<double>(0.1f) * 30.0 / static_cast<double>(1.5f);
  EXPECT_EQ(std::ceil(widened), 3.0);
}

TEST(ArenaRewardFormula, AMatchUnderFiveSecondsDrawsFiveToNineteen) {
  ArenaRewardInput in{4.9f, 12, 6, 1, 1, 3, 146, Data(50, 10, 5, 0.2f, 0.5f)};
  std::vector<std::pair<int, int>> asked;
  for (int drawn : {5, 19}) {
    const ArenaReward r = ComputeArenaReward(in, [&](int lo, int hi) {
      asked.emplace_back(lo, hi);
      return drawn;
    });
    EXPECT_EQ(r.exp, drawn);  // whatever the kills and the level
    EXPECT_EQ(r.seconds, 4);
  }
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{5, 20}, {5, 20}}));  // upper bound excluded
}

TEST(ArenaRewardFormula, AdMultiplierByExperienceAgainstTheBase) {
  const std::vector<std::pair<int, int>> byExp = {{0, 10}, {19, 10}, {20, 6}, {33, 6}, {34, 4}, {66, 4}, {67, 2}, {500, 2}};
  for (auto [exp, m] : byExp) EXPECT_EQ(ArenaAdMultiplier(exp, 100), m) << exp;
}

TEST(TextFormat, IndexedPlaceholdersAndPaddedNumbers) {
  EXPECT_EQ(FormatIndexed("Lv. {0}", {"7"}), "Lv. 7");
  EXPECT_EQ(FormatIndexed("{1}/{0}", {"a", "b"}), "b/a");
  EXPECT_EQ(FormatIndexed("{0:00}:{1:00}", {"7", "5"}), "07:05");
  EXPECT_EQ(FormatIndexed("{2} {x} {0", {"a"}), "{2} {x} {0");  // left as they are
  EXPECT_EQ(MinutesSeconds(125), "02:05");
  EXPECT_EQ(MinutesSeconds(6000), "100:00");
}

}  // namespace
