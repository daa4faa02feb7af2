// The end rules of Arena and BattleRoyale in real match scenes: the check sequences, their
// timing, the finishes and the counters.
#include <gtest/gtest.h>

#include "core/Core.h"
#include "data/GameData.h"
#include "harness/MatchFixture.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/BattleRoyaleRing.h"
#include "match/GameModes.h"
#include "match/MatchPieces.h"
#include "match/PUNConnection.h"
#include "profile/PlayerData.h"
#include "ui/UICore.h"

using namespace Kelvane;

namespace {

// Sets how many characters are alive: the local player alive or not, and `bots` bots alive.
void Alive(kvtest::MatchHarness& m, bool me, int bots) {
  auto set = [](Character* c, bool alive) { c->perksProgress->health = alive ? c->perksProgress->maxHealth : 0; };
  set(m.Me(), me);
  int n = 0;
  for (Character* b : m.Bots()) set(b, n++ < bots);
}

struct SequenceCase {
  const char* name;
  GameMode mode;
  // One entry per check: whether Me is alive and how many bots are.
  std::vector<std::pair<bool, int>> checks;
  int endsAt;  // the check that ends the match (1-based), 0 for none
};

}  // namespace

TEST(EndRule, ChecksInARowEndTheMatch) {
  const std::vector<SequenceCase> cases{
      {"Me alive, 2 then 1 alive: the second check with 1", GameMode::Arena, {{true, 1}, {true, 0}, {true, 0}}, 3},
      {"Me alive, one check with 2 alive restarts the count", GameMode::Arena,
       {{true, 0}, {true, 1}, {true, 0}, {true, 0}}, 4},
      {"Me dead in Arena: the 12th check", GameMode::Arena, std::vector<std::pair<bool, int>>(12, {false, 1}), 12},
      {"Me dead in BattleRoyale: the 8th check", GameMode::BattleRoyale,
       std::vector<std::pair<bool, int>>(8, {false, 1}), 8},
      {"a revive in between restarts the count", GameMode::Arena,
       [] {
         std::vector<std::pair<bool, int>> v(10, {false, 1});
         v.push_back({true, 1});  // revived: 2 alive
         v.insert(v.end(), 2, {true, 0});
         return v;
       }(),
       13},
      {"2 alive never ends", GameMode::Arena, std::vector<std::pair<bool, int>>(14, {true, 1}), 0},
  };
  for (const SequenceCase& c : cases) {
    kvtest::MatchHarness m;
    ASSERT_TRUE(m.StartMatch(c.mode)) << c.name;
    GameModeWithRing* mode = m.RingMode();
    ASSERT_NE(mode, nullptr) << c.name;
    int endedAt = 0;
    for (size_t i = 0; i < c.checks.size() && !endedAt; ++i) {
      Alive(m, c.checks[i].first, c.checks[i].second);
      mode->check();
      if (mode->gameFinished) endedAt = static_cast<int>(i) + 1;
    }
    EXPECT_EQ(endedAt, c.endsAt) << c.name;
  }
}

TEST(EndRule, ChecksRunEveryHalfSecondOfFrameTime) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  for (Character* b : m.Bots()) m.Kill(b, m.Me());
  const double killedAt = eng::Time::timeAsDouble();
  ASSERT_TRUE(m.RunUntil([&] { return m.RingMode()->gameFinished; }, 2, "the end"));
  const double after = eng::Time::timeAsDouble() - killedAt;
  EXPECT_GT(after, 0.5);
  EXPECT_LE(after, 1.05);
  // The living are frozen; the dead are not.
  EXPECT_TRUE(m.Me()->isVictory);
  for (Character* b : m.Bots()) EXPECT_FALSE(b->isVictory);
}

TEST(ArenaFinish, AWinCarriesTheRunIntoTheNextArena) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Character* me = m.Me();
  for (Character* b : m.Bots()) m.Kill(b, me);
  m.RunFrames(2);  // kill credit may come a moment after the death
  EXPECT_EQ(GameCore::MinePlayerStats->Kills, 5);
  EXPECT_EQ(me->Kills, 5);
  ASSERT_TRUE(m.RunUntil([&] { return m.RingMode()->gameFinished; }, 2, "the end"));
  EXPECT_TRUE(PUNConnection::GameEnded);
  EXPECT_EQ(GameCore::WorldStats, GameCore::MinePlayerStats);
  EXPECT_EQ(GameCore::WorldProgress, me->perksProgress);
  EXPECT_FALSE(GameModeArena::WorldWin);
  EXPECT_EQ(GameModeArena::WorldUnlocked, 0);
  EXPECT_EQ(GameModeArena::ArenasComplete, 1);
  const auto& done = Core::Player.NewBalance().completeAranas();
  EXPECT_NE(std::find(done.begin(), done.end(), 101), done.end());
  // 2 s later: on the end island, moving again, the next arena is the current one.
  m.RunSeconds(1.9);
  EXPECT_EQ(GameCore::CurrentArenaData->id, 101);
  const float meters = GameCore::MinePlayerStats->MetersRun;
  ASSERT_TRUE(m.RunUntil([] { return GameCore::CurrentArenaData->id == 102; }, 0.3, "the next arena"));
  EXPECT_FALSE(me->isVictory);
  m.RunFrames(2);
  EXPECT_EQ(GameCore::MinePlayerStats->MetersRun, meters);  // the teleport is no walk
  auto* tp = eng::GameObject::FindObjectOfType<PlayerTeleportPoint>();
  ASSERT_NE(tp, nullptr);
  EXPECT_EQ(tp->type, PlayerTeleportPoint::IslandType::End);
  EXPECT_EQ(me->transform()->position().x, tp->transform()->position().x);
  EXPECT_EQ(me->transform()->position().z, tp->transform()->position().z);
  EXPECT_FALSE(GameModeArena::ring->gameObject()->activeSelf());
  EXPECT_EQ(m.UiCount("ShowNextArenaAlert 0 4"), 1);
  EXPECT_EQ(m.ActiveScene(), "World1_Arena0");

  // The next arena's first spawn takes the carried run.
  const float timeBefore = GameCore::WorldStats->GameTime;
  Core::StartGame(false);
  ASSERT_TRUE(m.RunUntil([&] { return m.ActiveScene() == "World1_Arena1" && GameCore::IsHere() && GameCore::Me &&
                                      GameCore::Me->Spawned; },
                         5, "the second arena"));
  EXPECT_EQ(GameCore::MinePlayerStats->Kills, 5);
  EXPECT_GE(GameCore::MinePlayerStats->GameTime, timeBefore);
  EXPECT_EQ(GameModeArena::ArenasComplete, 1);  // not the first arena of the world: the count goes on
}

TEST(ArenaFinish, TheLastArenaOfAWorldGoesToTheRewardsAndUnlocksOnce) {
  for (bool replay : {false, true}) {
    kvtest::MatchHarness m;
    ASSERT_TRUE(m.BootToLobby());
    if (replay) Core::Player.NewBalance().completeAranas().push_back(104);
    ASSERT_TRUE(m.StartArena(104));  // the fourth and last arena of world 1
    for (Character* b : m.Bots()) m.Kill(b, m.Me());
    ASSERT_TRUE(m.RunUntil([&] { return m.RingMode()->gameFinished; }, 2, "the end"));
    EXPECT_TRUE(GameModeArena::WorldWin) << replay;
    // Opens world 2 the first time only.
    EXPECT_EQ(GameModeArena::WorldUnlocked, replay ? 0 : 2) << replay;
    ASSERT_TRUE(m.RunUntil([&] { return m.ActiveScene() == "Lobby"; }, 3, "the lobby"));
    m.RunFrames(2);
    EXPECT_EQ(Core::UI->state, UIState::GameRewards);
    EXPECT_EQ(GameCore::WorldProgress, nullptr);
    EXPECT_EQ(GameCore::WorldStats, nullptr);
    EXPECT_FALSE(GameCore::IsHere());
    EXPECT_EQ(GameCore::MinePlayerStats->Kills, 5);  // the reward screen still reads the match
  }
}

TEST(ArenaFinish, ADeadPlayerIsPlacedAndTheRunClearedButTheSceneStays) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  GameCore::WorldStats = std::make_shared<CharacterStats>();  // a run in progress
  std::vector<Character*> bots = m.Bots();
  for (size_t i = 1; i < bots.size(); ++i) m.Kill(bots[i], bots[0]);
  m.Kill(m.Me(), bots[0]);
  ASSERT_TRUE(m.RunUntil([&] { return m.RingMode()->gameFinished; }, 7, "the end"));
  // 6 characters for a target of 6: all 5 deaths counted, 1 left, the player is second.
  EXPECT_EQ(m.RingMode()->AlivePlayersNumber(), 1);
  EXPECT_EQ(GameCore::MinePlayerStats->BattleRoyalePlace, 2);
  EXPECT_EQ(GameCore::WorldStats, nullptr);
  EXPECT_EQ(GameCore::WorldProgress, nullptr);
  EXPECT_FALSE(PUNConnection::GameEnded);
  m.RunSeconds(3);
  EXPECT_EQ(m.ActiveScene(), "World1_Arena0");
  EXPECT_TRUE(bots[0]->isVictory);
}

// The rule ends the match while the player is dead (the revive offer has no time limit); a revive
// after that opens it again: the frozen bot moves again and the next end is the rule's.
TEST(ArenaFinish, ARevivedPlayersMatchGoesOnToAnEndByTheRule) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  std::vector<Character*> bots = m.Bots();
  for (size_t i = 1; i < bots.size(); ++i) m.Kill(bots[i], bots[0]);
  m.Kill(m.Me(), bots[0]);
  ASSERT_TRUE(m.RunUntil([&] { return m.RingMode()->gameFinished; }, 7, "the end while dead"));
  m.RunSeconds(2);
  ASSERT_TRUE(m.Me()->meWaitingForAdsLife);
  m.Me()->AdsForLife(true);
  m.RunFrames(2);
  EXPECT_FALSE(m.RingMode()->gameFinished);
  EXPECT_FALSE(bots[0]->isVictory);
  m.Kill(bots[0], m.Me());
  ASSERT_TRUE(m.RunUntil([&] { return m.RingMode()->gameFinished; }, 2, "the end after the revive"));
  EXPECT_TRUE(PUNConnection::GameEnded);
  EXPECT_EQ(GameCore::WorldStats, GameCore::MinePlayerStats);
  ASSERT_TRUE(m.RunUntil([&] { return m.UiCount("ShowNextArenaAlert") == 1; }, 2.5, "the end island"));
}

// Leaving the match within the 2 s between a win and the end island: the island step dies with
// the match (no alert in the lobby, the current arena stays).
TEST(ArenaFinish, TheIslandStepDiesWithItsMatch) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  for (Character* b : m.Bots()) m.Kill(b, m.Me());
  ASSERT_TRUE(m.RunUntil([&] { return m.RingMode()->gameFinished; }, 2, "the end"));
  Core::LoadLobbyScene();
  ASSERT_TRUE(m.RunUntil([&] { return m.ActiveScene() == "Lobby"; }, 1.5, "the lobby"));
  m.RunSeconds(3);
  EXPECT_EQ(m.UiCount("ShowNextArenaAlert"), 0);
  ASSERT_TRUE(GameCore::CurrentArenaData);
  EXPECT_EQ(GameCore::CurrentArenaData->id, 101);
}

TEST(ArenaCounters, DeathsRevivesAndANeverNegativeAliveCount) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  GameModeArena* arena = dynamic_cast<GameModeArena*>(m.Mode());
  ASSERT_NE(arena, nullptr);
  EXPECT_EQ(arena->MaxPlayers, 6);
  EXPECT_EQ(arena->SpawnedPlayers, 6);  // the player and five bots
  m.uiCalls.clear();
  Character* bot = m.Bots()[0];
  m.Kill(bot, m.Me());
  EXPECT_EQ(arena->Kills, 1);
  EXPECT_EQ(arena->LeftPlayers, 5);
  // The counters follow the death at once; the kill is credited a moment later.
  EXPECT_EQ(m.uiCalls.back(), "UpdateBattleRoyaleNumbers 5 0");
  m.RunFrames(2);
  EXPECT_EQ(GameCore::MinePlayerStats->Kills, 1);
  arena->AddFakePlayerLeft();  // a revive undoes a death
  EXPECT_EQ(arena->Kills, 0);
  EXPECT_EQ(arena->SpawnedPlayers, 5);
  EXPECT_EQ(arena->LeftPlayers, 6);
  // More deaths than the arena's target (more spawns than it counts): the count stays at 0.
  arena->Kills = 9;
  EXPECT_EQ(arena->AlivePlayersNumber(), 0);
  arena->onDead(bot);
  EXPECT_EQ(arena->LeftPlayers, 0);
  EXPECT_EQ(m.uiCalls.back(), "UpdateBattleRoyaleNumbers 0 1");
}

TEST(BattleRoyaleFinish, AWinnerIsFirstAndGoesToTheRewards) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartMatch(GameMode::BattleRoyale));
  EXPECT_EQ(m.Bots().size(), 14u);
  EXPECT_EQ(m.Mode()->LeftPlayers, 11);
  EXPECT_EQ(m.UiCount("BattleRoyaleWait"), 1);
  EXPECT_EQ(m.UiCount("BattleRoyaleCountDown"), 1);
  for (Character* b : m.Bots()) m.Kill(b, m.Me());
  EXPECT_EQ(m.Mode()->LeftPlayers, 2);  // alive + 1
  ASSERT_TRUE(m.RunUntil([&] { return m.RingMode()->gameFinished; }, 2, "the end"));
  EXPECT_TRUE(m.log().Contains("finish False"));
  EXPECT_EQ(GameCore::MinePlayerStats->BattleRoyalePlace, 1);
  EXPECT_TRUE(PUNConnection::GameEnded);
  ASSERT_TRUE(m.RunUntil([&] { return m.ActiveScene() == "Lobby"; }, 3, "the lobby"));
}
