// The campaign lookups inside one league, and the league index held within the leagues that
// exist (a stored -1 or 99 must still find a campaign).
#include <gtest/gtest.h>

#include "data/GameSettings.h"
#include "data/WorldsData.h"

namespace Kelvane {
namespace {

// Chains the arenas: each one's unlockArenaId is the id of the arena before it, and the first
// takes firstUnlock. So ids {20, 21} with firstUnlock 12 give 20 unlocked by 12, and 21 unlocked
// by 20.
WorldData makeWorld(int id, std::vector<int> arenaIds, int firstUnlock) {
  WorldData w;
  w.id = id;
  int previous = firstUnlock;
  for (int a : arenaIds) {
    ArenaData arena;
    arena.id = a;
    arena.unlockArenaId = previous;
    previous = a;
    w.arenas.push_back(arena);
  }
  return w;
}

class WorldsDataTest : public ::testing::Test {
 protected:
  // World id 1 stands in both leagues while no arena id repeats, so an arena id alone tells which
  // league a lookup searched. World 2 of the first league opens with 12, the last arena of world
  // 1, which links the two worlds.
  void SetUp() override {
    LeagueData bronze;
    bronze.worlds = {makeWorld(1, {10, 11, 12}, 0), makeWorld(2, {20, 21}, 12)};
    LeagueData silver;
    silver.worlds = {makeWorld(1, {30, 31}, 0)};
    worlds.leagues = {bronze, silver};
  }
  WorldsData worlds;
};

TEST_F(WorldsDataTest, ArenaChainInsideAWorld) {
  ASSERT_NE(worlds.GetNextArena(0, 11), nullptr);
  EXPECT_EQ(worlds.GetNextArena(0, 11)->id, 12);
  EXPECT_EQ(worlds.GetNextArena(0, 12), nullptr);  // a world's last arena: not the next world's first
  EXPECT_EQ(worlds.GetNextArena(0, 99), nullptr);
  // The index counts within the arena's own world: 12 is third in {10, 11, 12}, so 2, while 20
  // starts again at 0 instead of going on to 3.
  EXPECT_EQ(worlds.GetArenaIndex(0, 12), 2);
  EXPECT_EQ(worlds.GetArenaIndex(0, 20), 0);
  EXPECT_EQ(worlds.GetArenaIndex(0, 99), -1);
  EXPECT_TRUE(worlds.IsOnFirstArena(0, 10));
  EXPECT_TRUE(worlds.IsOnFirstArena(0, 20));
  EXPECT_FALSE(worlds.IsOnFirstArena(0, 11));
  ASSERT_NE(worlds.GetWorldByArena(0, 21), nullptr);
  EXPECT_EQ(worlds.GetWorldByArena(0, 21)->id, 2);
  // Arena 12 leads to world 2 because that world's first arena has unlockArenaId 12. Nothing names
  // 21 as its unlock, so the answer there is null.
  ASSERT_NE(worlds.GetUnlockedWorldByArena(0, 12), nullptr);
  EXPECT_EQ(worlds.GetUnlockedWorldByArena(0, 12)->id, 2);
  EXPECT_EQ(worlds.GetUnlockedWorldByArena(0, 21), nullptr);
  ASSERT_NE(worlds.GetArena(0, 21), nullptr);
  EXPECT_EQ(worlds.GetArena(0, 21)->unlockArenaId, 20);
  EXPECT_EQ(worlds.GetWorld(0, 3), nullptr);
  EXPECT_EQ(WorldsData::GetWorlNameKey(4), "world_4_title");
  // Counts over both leagues: 3 + 2 in the first and 2 in the second.
  EXPECT_EQ(worlds.TotalArenaCount(), 7);
}

TEST_F(WorldsDataTest, LookupsStayInsideTheLeague) {
  EXPECT_EQ(worlds.GetArena(0, 30), nullptr);
  ASSERT_NE(worlds.GetArena(1, 30), nullptr);
  EXPECT_EQ(worlds.GetArena(1, 10), nullptr);
}

TEST_F(WorldsDataTest, LeagueIndexOutsideTheCampaignIsHeldToTheNearestLeague) {
  struct Case {
    int stored;
    int arenaFound;  // an arena id only that league holds
  };
  // With two leagues the valid indices are 0 and 1, so 2 is the first value past the end. World id
  // 1 exists in both leagues; the arena id is what proves the right one was reached.
  for (Case c : {Case{-1, 10}, Case{-50, 10}, Case{2, 30}, Case{99, 30}}) {
    SCOPED_TRACE(c.stored);
    ASSERT_NE(worlds.getLeague(c.stored), nullptr);
    EXPECT_NE(worlds.GetArena(c.stored, c.arenaFound), nullptr);
    EXPECT_NE(worlds.GetWorld(c.stored, 1), nullptr);
    EXPECT_GE(worlds.GetArenaIndex(c.stored, c.arenaFound), 0);
    EXPECT_TRUE(worlds.IsOnFirstArena(c.stored, c.arenaFound));
  }
  EXPECT_EQ(worlds.ClampLeagueIndex(-1), 0);
  EXPECT_EQ(worlds.ClampLeagueIndex(99), 1);
}

// Without a league there is no nearest one to hold an index to, so -1 and 5 must give the same
// empty answers as 0.
TEST(WorldsDataEmptyTest, NoLeaguesAnswerNothing) {
  WorldsData none;
  EXPECT_EQ(none.getLeague(0), nullptr);
  EXPECT_EQ(none.GetWorld(0, 1), nullptr);
  EXPECT_EQ(none.GetArena(-1, 1), nullptr);
  EXPECT_EQ(none.GetNextArena(5, 1), nullptr);
  EXPECT_EQ(none.GetArenaIndex(0, 1), -1);
  EXPECT_FALSE(none.IsOnFirstArena(0, 1));
}

// The first number of a roster entry is its startLevel, and the values differ so that the result
// shows which league, world and entry was read. The arena argument is a position counted from 0: 1
// picks {2, 0, 1}.
TEST(ArenaBotSettingsTest, RostersByLeagueWorldAndArena) {
  ArenaBotSettings bots;
  LeagueBotSettings first, last;
  first.World1Bots = {{1, 0, 1}, {2, 0, 1}};
  first.World3Bots = {{7, 2, 3}};
  last.World1Bots = {{40, 5, 6}};
  bots.leagues = {first, last};
  EXPECT_EQ(bots.GetBotForArena(0, 1, 1).startLevel, 2);
  EXPECT_EQ(bots.GetBotForArena(0, 1, 7).startLevel, 1);   // outside the roster: entry 0
  EXPECT_EQ(bots.GetBotForArena(0, 1, -1).startLevel, 1);
  EXPECT_EQ(bots.GetBotForArena(0, 3, 0).startLevel, 7);
  EXPECT_EQ(bots.GetBotForArena(0, 9, 0).startLevel, 1);   // other world ids use the first world's roster
  EXPECT_EQ(bots.GetBotForArena(99, 1, 0).startLevel, 40); // past the last league: the last league
  EXPECT_EQ(bots.GetBotForArena(-1, 1, 0).startLevel, 1);
  // World 2 has a roster of its own, left empty here, so it does not borrow the first world's,
  // which would give 1.
  EXPECT_EQ(bots.GetBotForArena(0, 2, 0).startLevel, 0);   // empty roster: a default entry
  ArenaBotSettings none;
  EXPECT_EQ(none.GetLeague(0), nullptr);
  EXPECT_TRUE(none.GetBotsForWorld(0, 1).empty());
}

}  // namespace
}  // namespace Kelvane
