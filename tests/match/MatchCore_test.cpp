// The match context: statistics, the kill hook, the match clock, the offline room and the
// scene checks, in real match scenes.
#include <gtest/gtest.h>

#include <set>

#include "core/Core.h"
#include "core/GlobalEvents.h"
#include "core/ScenesLoader.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "harness/MatchFixture.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "match/GameStates.h"
#include "match/MatchPieces.h"
#include "match/PUNConnection.h"
#include "profile/PlayerData.h"
#include "profile/QuestsManager.h"
#include "scenes/arena/ArenaLayout.h"
#include "scenes/arena/ArenaScenes.h"
#include "scenes/match/MatchScene.h"
#include "ui/UICore.h"

using namespace Kelvane;

// Level is the odd one in the carried run: it is replaced, while GameTime and Kills are summed.
// The starting values of next are non-zero so that a sum and a replacement give different results.
TEST(CharacterStatsRecord, ScoreAndTheCarriedRun) {
  struct Case {
    int kills, level, hits, bottles, score;
  };
  // The all-zero row shows that the score has no fixed base. The last row has neither kills nor
  // hits, so its 620 comes from level and bottles alone.
  for (Case c : {Case{0, 0, 0, 0, 0}, Case{3, 2, 4, 1, 550}, Case{0, 5, 0, 12, 620}}) {
    CharacterStats s;
    s.Kills = c.kills;
    s.Level = c.level;
    s.Hits = c.hits;
    s.TakenBottles = c.bottles;
    EXPECT_EQ(s.Score(), c.score);
  }
  CharacterStats run;
  run.GameTime = 40;
  run.Kills = 3;
  run.Level = 4;
  run.Deaths = 2;
  run.Damage = 900;
  CharacterStats next;
  next.GameTime = 5;
  next.Kills = 1;
  next.Level = 1;
  next.Deaths = 1;
  // GameTime becomes 5 + 40 = 45 and Kills 1 + 3 = 4, while Level goes from 1 to 4, where a sum
  // would give 5.
  next.CopyFrom(run);
  EXPECT_FLOAT_EQ(next.GameTime, 45);
  EXPECT_EQ(next.Kills, 4);
  EXPECT_EQ(next.Level, 4);   // taken over, not added
  EXPECT_EQ(next.Deaths, 1);  // nothing else moves
  EXPECT_EQ(next.Damage, 0);
}

TEST(MatchContext, RegistrationSettersAndLookups) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Character* me = m.Me();
  ASSERT_NE(me, nullptr);
  EXPECT_TRUE(GameCore::IsHere());
  EXPECT_EQ(GameCore::PlayersInRoom.size(), 6u);
  EXPECT_EQ(GameCore::PlayersInRoom.front().get(), me);  // creation order
  // Both names lead to the same object, so what the setters below write by view id can be read
  // back through MinePlayerStats.
  EXPECT_EQ(GameCore::MinePlayerStats.get(), GameCore::StatsOf(me->viewID()));
  EXPECT_TRUE(GameCore::MinePlayerStats->IsMine);
  // View ids are unique.
  std::set<int> ids;
  for (const auto& c : GameCore::PlayersInRoom) ids.insert(c->viewID());
  EXPECT_EQ(ids.size(), 6u);
  EXPECT_EQ(GameCore::GetPlayer(me->viewID()), me);
  // Finds the smallest non-negative id that no character uses. With six ids taken, the loop stops
  // at 6 at the latest.
  int unknown = 0;
  while (ids.count(unknown)) ++unknown;
  EXPECT_EQ(GameCore::GetPlayer(unknown), nullptr);

  const int id = me->viewID();
  // Taken as a baseline, because the count need not be 0 at this point; the check below expects
  // the baseline plus 3.
  const int bottles = GameCore::MinePlayerStats->TakenBottles;  // a gem may lie at the spawn point
  GameCore::AddMeters(id, 2.5f);
  // 2 to the power of 40 does not fit in 32 bits, so this also checks that damage is kept in a
  // 64-bit value on the way in and in the record.
  GameCore::AddDamage(id, 1LL << 40);
  GameCore::AddBottle(id, 3);
  GameCore::SetLevel(id, 4);
  GameCore::AddKills(id, 7);
  GameCore::AddKills(id, 2);  // assigns the total
  GameCore::AddHit(id);
  GameCore::AddTime(id, 1);
  GameCore::SetBattleRoyalePlace(id, 3);
  const CharacterStats& s = *GameCore::MinePlayerStats;
  EXPECT_FLOAT_EQ(s.MetersRun, 2.5f);
  EXPECT_EQ(s.Damage, 1LL << 40);
  EXPECT_EQ(s.TakenBottles, bottles + 3);
  EXPECT_EQ(s.Level, 4);
  EXPECT_EQ(s.Kills, 2);
  EXPECT_EQ(s.Hits, 1);
  EXPECT_EQ(s.BattleRoyalePlace, 3);
  // Unknown ids change nothing.
  for (auto& f : std::vector<std::function<void()>>{[&] { GameCore::AddMeters(unknown, 1); },
                                                    [&] { GameCore::AddKills(unknown, 9); },
                                                    [&] { GameCore::AddHit(unknown); }})
    f();
  // Still one record per character: a call with an unknown id must not create an entry as a side
  // effect.
  EXPECT_EQ(GameCore::PlayersStats.size(), 6u);
  // The match object gone: absent, while its context stays for the reward screen.
  m.uiCalls.clear();
  // No frame runs between this call and the checks, so they rely on the teardown taking effect at
  // once, including the single HidePerkChoice call.
  eng::Object::Destroy(GameCore::Instance->gameObject());
  EXPECT_FALSE(GameCore::IsHere());
  EXPECT_EQ(m.UiCount("HidePerkChoice"), 1);
  EXPECT_EQ(GameCore::MinePlayerStats->Kills, 2);
}

// One bot kill and two kills by the local player separate the three effects: the feed gets 3
// lines, the quest counts 2, and each character's own statistics change whoever made the kill.
TEST(MatchContext, TheKillHookCountsQuestsOnlyForTheLocalPlayer) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  // A pack with one "make n kills" quest.
  int questId = -1;
  // The target of at least 3 keeps the quest unfinished after the two kills made below, so its
  // progress can be read as a plain count.
  for (const auto& [id, q] : Core::GameData->questsDaily)
    if (q.questType == QuestType::q_make_n_kills && q.targetNumber >= 3) questId = id;
  ASSERT_GE(questId, 0);
  QuestsProgress& pack = Core::Player.NewBalance().QuestsProgress();
  // The pack is replaced by a single quest with no progress, which puts it in slot 0, the slot
  // that GetQuestNumber(0) reads.
  pack.questsProgress() = {{questId, 0, 0}};
  // The pack gets the present time before the daily update runs, and the checks below need this
  // same quest to be still in slot 0 afterwards.
  pack.t = eng::Clock::LocalNowTicks();
  Core::Quests->UpdateDailyQuests();
  std::vector<Character*> bots = m.Bots();
  m.uiCalls.clear();
  m.Kill(bots[0], bots[1]);  // a bot kills a bot: the feed only
  m.RunFrames(2);            // kill credit may come a moment after the death
  // Read after the two frames, so a late credit for the bot's kill would show here.
  EXPECT_EQ(pack.GetQuestNumber(0), 0);
  m.Kill(bots[2], m.Me());
  m.Kill(bots[3], m.Me());
  m.RunFrames(2);
  EXPECT_EQ(pack.GetQuestNumber(0), 2);
  std::vector<std::string> feed;
  for (const std::string& c : m.uiCalls)
    if (c.rfind("ShowKill ", 0) == 0) feed.push_back(c);
  ASSERT_EQ(feed.size(), 3u);
  // A feed line holds the killer's name, the victim's name and the killer's weapon id, in that
  // order.
  EXPECT_EQ(feed.back(), "ShowKill " + m.Me()->playerName + " " + bots[3]->playerName + " " +
                             std::to_string(m.Me()->WeaponId()));
  EXPECT_EQ(GameCore::StatsOf(bots[1]->viewID())->Kills, 1);
  EXPECT_EQ(GameCore::StatsOf(bots[0]->viewID())->Deaths, 1);
  EXPECT_EQ(GameCore::MinePlayerStats->Kills, 2);
  EXPECT_GT(GameCore::MinePlayerStats->TimeOfLastKill, 0);
  EXPECT_LE(GameCore::MinePlayerStats->TimeOfLastKill, eng::Time::time());
}

TEST(MatchClock, NoneThenOneFrameOfWaitingThenGame) {
  kvtest::MatchHarness m;
  // JoinArena stops earlier than StartArena: the player exists but has not spawned, and there are
  // no bots yet.
  ASSERT_TRUE(m.JoinArena(101));
  // The room is joined before the clock leaves None.
  GameStates* states = GameCore::States.get();
  EXPECT_EQ(states->state, GameState::None);
  EXPECT_FALSE(GameCore::Me->Spawned);
  EXPECT_TRUE(m.Bots().empty());
  const double joined = eng::Time::timeAsDouble();
  // The condition stops the run on the first frame after None. Waiting lasts one frame here, so a
  // longer run would miss it.
  ASSERT_TRUE(m.RunUntil([&] { return states->state != GameState::None; }, 1, "Waiting"));
  // The tolerance is two and a half frames at 60 per second, about 0.042 s, since the change can
  // only be seen on a frame boundary.
  EXPECT_NEAR(eng::Time::timeAsDouble() - joined, 0.5, 2.5 / 60);
  EXPECT_EQ(states->state, GameState::Waiting);
  EXPECT_EQ(Core::UI->state, UIState::Game);
  EXPECT_TRUE(GameCore::Me->Spawned);
  EXPECT_EQ(m.Bots().size(), 5u);
  EXPECT_FLOAT_EQ(states->Timer, 120);
  EXPECT_EQ(states->TimeString(), "02:00");
  m.RunFrames(1);
  EXPECT_EQ(states->state, GameState::Game);
  // The fraction is cut off, not rounded: 65.9 gives 65 whole seconds, shown as 01:05, where
  // rounding would give 01:06.
  states->Timer = 65.9f;
  EXPECT_EQ(states->TimeString(), "01:05");
}

TEST(MatchClock, BotsPerMode) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.BootToLobby());
  const BotsSettings& b = Core::GameSettings->Bots;
  // BattleRoyale keeps its own number even with true passed, while the same flag switches IO and
  // Arena to the tutorial number.
  EXPECT_EQ(GameStates::BotsToSpawn(GameMode::BattleRoyale, true), b.BotsNumberBattleRoyale);
  EXPECT_EQ(GameStates::BotsToSpawn(GameMode::IO, true), b.BotsNumberTutorial);
  EXPECT_EQ(GameStates::BotsToSpawn(GameMode::Arena, true), b.BotsNumberTutorial);
  EXPECT_EQ(GameStates::BotsToSpawn(GameMode::IO, false), b.BotsNumber);
  EXPECT_EQ(GameStates::BotsToSpawn(GameMode::Arena, false), b.BotsNumber);
  // Set before the match starts, because the bots are created when the clock leaves None.
  Core::GameSettings->DebugWithoutBots = true;
  ASSERT_TRUE(m.StartMatch(GameMode::IO));
  EXPECT_TRUE(m.Bots().empty());
  Core::GameSettings->DebugWithoutBots = false;
}

TEST(OfflineRoom, JoinCountsTheGameAndLeavingWithoutAnEndGoesToTheRewards) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.BootToLobby());
  // Both values are read before the match, as the profile may already hold games; the checks
  // compare against them.
  const int64_t games = Core::Player.NewBalance().Stats().GamesPlayed();
  const int64_t version = Core::Player.VersionNew();
  ASSERT_TRUE(m.StartMatch(GameMode::IO));
  EXPECT_EQ(m.log().Count("Enter waitAndStartGame JoinRoom"), 1);
  EXPECT_EQ(m.log().Count("on joined to room"), 1);
  EXPECT_EQ(Core::Player.NewBalance().Stats().GamesPlayed(), games + 1);
  EXPECT_EQ(Core::Player.VersionNew(), version);  // counted without a change notification
  EXPECT_FALSE(PUNConnection::GameEnded);
  EXPECT_TRUE(GameCore::Bonuses->isEnabled);
  // Called while GameEnded is still false, which is what makes this an early exit: it logs the
  // error, sets GameEnded and leads to the lobby with the rewards open.
  Core::Connection->LeftRoom();
  EXPECT_TRUE(m.log().Contains(eng::LogLevel::Error, "Left room without GameEnded"));
  EXPECT_TRUE(PUNConnection::GameEnded);
  ASSERT_TRUE(m.RunUntil([&] { return m.ActiveScene() == "Lobby"; }, 2, "the lobby"));
  m.RunFrames(1);
  EXPECT_EQ(Core::UI->state, UIState::GameRewards);
  // GameEnded is now true, so the call returns without a second log entry and the count stays at
  // 1.
  Core::Connection->LeftRoom();  // once the game has ended: nothing more
  EXPECT_EQ(m.log().Count("Left room without GameEnded"), 1);
}

TEST(OfflineRoom, TheBackKeyWhileJoiningDropsTheJoin) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.BootToLobby());
  // ForceDisconnect is a callback that can be empty, so it is checked before it is called.
  ASSERT_TRUE(UICore::ForceDisconnect);
  UICore::ForceDisconnect();
  EXPECT_TRUE(PUNConnection::ForceDisconnect);
  // JoinRoom clears the flag; the join step alone does nothing while it is set.
  GameCore::TargetGameMode = GameMode::IO;
  Core::StartGame(false);
  // A player appearing shows that the new join went through although the flag was set when it
  // began.
  ASSERT_TRUE(m.RunUntil([] { return GameCore::Me != nullptr; }, 3, "the join"));
  EXPECT_FALSE(PUNConnection::ForceDisconnect);
}

TEST(OfflineModeMarkerTest, ShowsItselfWhileTheRoomExistsAndStopsListeningWhenDestroyed) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.BootToLobby());
  // Other listeners may be registered already, so the test compares with this count instead of
  // expecting 0 or 1.
  const size_t before = GlobalEvents::onSecondUpdate.Count();
  eng::GameObject* go = eng::GameObject::Create("Marker");
  go->AddComponent<OfflineModeMarker>();
  EXPECT_EQ(GlobalEvents::onSecondUpdate.Count(), before + 1);
  go->SetActive(false);
  // Slightly over a second, so that at least one tick falls inside. The marker must keep listening
  // while inactive, or nothing would show it again.
  m.RunSeconds(1.1);
  EXPECT_TRUE(go->activeSelf());  // shown again by the tick
  eng::Object::Destroy(go);
  EXPECT_EQ(GlobalEvents::onSecondUpdate.Count(), before);
  // Runs past one more tick, so that a listener left behind would be called on the destroyed
  // marker.
  m.RunSeconds(1.1);
}

TEST(SceneCheck, AMatchSceneWithoutItsPiecesGoesBackToTheLobby) {
  struct Case {
    const char* remove;  // the scene object taken away before the match wakes
    GameMode mode;
    const char* problem;
  };
  // The needed pieces depend on the mode: the ring is tried for Arena and BattleRoyale, the
  // teleport point for Arena, and the spawn points, way points and forward direction for IO.
  for (Case c : {Case{"Ring", GameMode::Arena, "no ring"}, Case{"Island", GameMode::Arena, "no teleport point"},
                 Case{"SpawnPoints", GameMode::IO, "no spawn points"}, Case{"Ring", GameMode::BattleRoyale, "no ring"},
                 Case{"WayPoints", GameMode::IO, "no way points"},
                 Case{"ForwardDirection", GameMode::IO, "no forward direction"}}) {
    kvtest::MatchHarness m;
    ASSERT_TRUE(m.BootToLobby());
    // Every level and arena scene is built without that piece.
    const std::string removed = c.remove;
    // The function is stored and runs later, when a scene is built, so it holds its own copy of
    // the name. The piece must go before SetUpMatchScene, and DestroyImmediate removes it at once
    // instead of at the end of the frame.
    SetArenaMatchSetUp([removed](const ArenaLayout& layout) {
      if (eng::GameObject* g = eng::GameObject::Find(removed)) eng::Object::DestroyImmediate(g);
      SetUpMatchScene(layout);
    });
    GameCore::TargetGameMode = c.mode;
    GameCore::CurrentArenaData = *Core::GameData->Worlds.GetArena(0, 101);
    Core::StartGame(false);
    ASSERT_TRUE(m.RunUntil([&] { return m.log().Contains(eng::LogLevel::Error, "cannot be played"); }, 3, c.problem));
    EXPECT_TRUE(m.log().Contains(eng::LogLevel::Error, std::string("(") + c.problem + "); back to the lobby")) << c.problem;
    ASSERT_TRUE(m.RunUntil([&] { return m.ActiveScene() == "Lobby"; }, 2, "the lobby"));
    // The extra second gives a late join time to show up before the checks that no match, player
    // or room exists.
    m.RunSeconds(1);
    EXPECT_FALSE(GameCore::IsHere());
    EXPECT_EQ(GameCore::Me, nullptr);  // no player was made
    EXPECT_FALSE(m.log().Contains("on joined to room"));
    // The plain lobby and not the reward screen, since no match was played.
    EXPECT_EQ(Core::UI->state, UIState::Lobby);
    // Puts the normal scene set-up back, as the replacement would otherwise stay in force for
    // later scenes.
    InstallMatchSetUp();
  }
}

TEST(MatchContext, TheCurrentArenaIsACopyThatOutlivesTheStaticData) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.BootToLobby());
  GameCore::CurrentArenaData = *Core::GameData->Worlds.GetArena(0, 102);
  // Start-up builds the static data anew (another record in place of the old one).
  auto old = Core::GameData;
  Core::GameData = std::make_shared<GameData>(*old);
  // Destroys the arena that was copied from. A pointer or reference into the old data would dangle
  // from here on.
  old->Worlds.leagues.clear();
  EXPECT_EQ(GameCore::CurrentArenaData->id, 102);
  // The scene name is also worked out from the copy: arena 102 is the second of world 1, and the
  // arena number in the name counts from 0.
  EXPECT_EQ(ScenesLoader::GetArenaLevel(), "World1_Arena1");
}
