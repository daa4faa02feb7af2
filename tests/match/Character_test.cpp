// The character's set-up, spawn, movement and frame work, in real arena scenes.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Core.h"
#include "core/Utils.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "harness/MatchFixture.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "match/GameStates.h"
#include "match/MatchPieces.h"
#include "match/MatchUI.h"
#include "match/PUNConnection.h"
#include "platform/audio/AudioComponents.h"
#include "platform/physics/Physics.h"
#include "ui/UICore.h"

using namespace Kelvane;
using eng::Vector2;
using eng::Vector3;

namespace {

// The bots stand out of the way on the west rim of World1_Arena0; the east strip (x 7..11) is
// open floor up to the rim wall at x = 11.
void ParkBots(kvtest::MatchHarness& m) {
  int i = 0;
  for (Character* b : m.Bots()) {
    m.Puppet(b);  // they stand where they are put
    b->PlaceAt({-9.5f, 0, -8.0f + 3.5f * static_cast<float>(i++)});
  }
}

// Puts a character at `p` facing along `facing`.
void Stand(Character* c, Vector3 p, Vector3 facing) {
  c->PlaceAt(p);
  c->transform()->SetRotation(eng::Quaternion::LookRotation(facing));
}

float Heading(const Character* c) {
  const Vector3 f = c->transform()->forward();
  return std::atan2(f.x, f.z) * eng::Mathf::Rad2Deg;  // 0 = +z, 90 = +x
}

constexpr float kRadius = 0.45f;  // the fighters' body
constexpr float kRimX = 11;       // the inner face of the east rim wall

}  // namespace

TEST(CharacterSetUp, NamesAreCutToTwelveCharactersAndAnEmptyOneIsPlayer) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  struct Case {
    std::string given, shown;
  };
  const Case cases[] = {
      {"", "Player"},
      {"Ann", "Ann"},
      {"abcdefghijkl", "abcdefghijkl"},
      {"abcdefghijklm", "abcdefghijkl"},
      // Twelve characters, not twelve bytes: a cut never splits one.
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"},
      {"\xe6\x9a\x82\xe6\x97\xa0" "abcdefghijk", "\xe6\x9a\x82\xe6\x97\xa0" "abcdefghij"},
  };
  for (const Case& c : cases) {
    m.Me()->setPlayerName(c.given);
    EXPECT_EQ(m.Me()->playerName, c.shown) << c.given;
  }
}

TEST(CharacterSetUp, CreatedHiddenWithoutABodyInPlayThenSpawnedOnFreePoints) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.JoinArena(101));
  Character* me = m.Me();
  // Created: registered and initialised, hidden, its body kinematic and without its collider.
  EXPECT_TRUE(me->Initialized);
  EXPECT_FALSE(me->Spawned);
  EXPECT_FALSE(me->isBot());
  EXPECT_EQ(me->turnSpeed, 1000);
  EXPECT_TRUE(me->rb->isKinematic());
  EXPECT_FALSE(me->col->enabled());
  EXPECT_TRUE(me->GetComponent<eng::AudioListenerComponent>()->enabled());
  EXPECT_EQ(me->forwardDirection->gameObject()->tag(), "ForwardDirection");

  ASSERT_TRUE(m.RunUntil([] { return GameCore::States->state == GameState::Game; }, 2, "Game"));
  m.RunFrames(2);
  const auto& points = GameCore::Spawns->points;
  std::vector<Character*> all{me};
  for (Character* b : m.Bots()) all.push_back(b);
  ASSERT_EQ(all.size(), 6u);
  for (size_t i = 0; i < all.size(); ++i) {
    Character* c = all[i];
    EXPECT_TRUE(c->Spawned) << i;
    EXPECT_FALSE(c->rb->isKinematic()) << i;
    EXPECT_TRUE(c->col->enabled()) << i;
    if (c->isBot()) {
      EXPECT_EQ(c->turnSpeed, 540) << i;
      EXPECT_FALSE(c->GetComponent<eng::AudioListenerComponent>()->enabled()) << i;
    }
    // On a spawn point, with nobody else within 3.
    bool onPoint = false;
    for (const auto& p : points) onPoint = onPoint || Utils::GetPlanarDistance(p->position(), c->transform()->position()) < 0.01f;
    EXPECT_TRUE(onPoint) << i;
    for (size_t j = 0; j < i; ++j)
      EXPECT_GE(Utils::GetPlanarDistance(all[j]->transform()->position(), c->transform()->position()), 3.0f) << i << " " << j;
    // The jump from the origin to the spawn point is not walking.
    EXPECT_EQ(GameCore::StatsOf(c->viewID())->MetersRun, 0) << i;
  }
}

TEST(CharacterSetUp, WithoutAForwardDirectionACharacterSwitchesItselfOff) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.BootToLobby());  // the lobby has no such object
  const size_t before = GameCore::PlayersInRoom.size();
  eng::GameObject* g = eng::Templates::Instantiate(Core::GameSettings->Prefabs.PlayerPrefab);
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(g->activeSelf());
  EXPECT_EQ(GameCore::PlayersInRoom.size(), before);  // never registered
  EXPECT_TRUE(m.log().Contains(eng::LogLevel::Error, "no object tagged \"ForwardDirection\""));
  Character* c = g->GetComponent<Character>();
  c->SpawnRandom(true);  // asked anyway: refused, nothing breaks
  EXPECT_FALSE(c->Spawned);
  EXPECT_TRUE(m.log().Contains(eng::LogLevel::Error, "was never set up and cannot spawn"));
}

TEST(CharacterMovement, WalksAlongItsFacingStopsAtAWallAndSlidesAlongIt) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  ParkBots(m);
  Character* me = m.Me();
  const float speed = me->moveSpeed;
  ASSERT_GT(speed, 0);
  // Straight east into the rim: it stops with its body against the wall.
  Stand(me, {8, 0, -6}, {1, 0, 0});
  m.Move({1, 0});
  m.RunSeconds(0.25);
  EXPECT_NEAR(me->transform()->position().x, 8 + speed * 0.25f, speed * 0.05f);  // free walking
  m.RunSeconds(1.5);
  EXPECT_NEAR(me->transform()->position().x, kRimX - kRadius, 0.05f);
  EXPECT_NEAR(me->transform()->position().z, -6, 0.01f);
  // Walked metres: only the way it really went.
  EXPECT_NEAR(GameCore::MinePlayerStats->MetersRun, kRimX - kRadius - 8, 0.1f);

  // North-east into the wall: it keeps sliding north along it.
  const float zBefore = me->transform()->position().z;
  m.Move({1, 1});
  m.RunSeconds(1);
  EXPECT_NEAR(Heading(me), 45, 0.5f);
  EXPECT_NEAR(me->transform()->position().x, kRimX - kRadius, 0.05f);
  EXPECT_NEAR(me->transform()->position().z - zBefore, speed * std::sqrt(0.5f) * 1.0f, speed * 0.1f);

  // The stick at rest: it stands.
  m.Move({0, 0});
  m.RunFrames(2);
  const Vector3 rest = me->transform()->position();
  m.RunSeconds(0.5);
  EXPECT_EQ(me->transform()->position(), rest);
  EXPECT_EQ(me->velocity, Vector3());
  EXPECT_GT(me->input->TimeWithoutMove, 0.4f);
}

TEST(CharacterMovement, TurnsAtItsTurnSpeedAndWalksWhileItTurns) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  ParkBots(m);
  Character* bot = m.Bots()[0];
  Stand(bot, {9, 0, -7}, {0, 0, 1});
  // An about-turn at 540 degrees a second: half of it in 1/6 s, all of it in 1/3 s.
  bot->input->Move = {0, -1};
  m.RunSeconds(1.0 / 6);
  EXPECT_NEAR(std::fabs(Heading(bot)), 90, 6);
  EXPECT_GT(std::fabs(bot->transform()->position().x - 9), 0.1f);  // it walked sideways meanwhile
  m.RunSeconds(1.0 / 6 + 0.05);
  EXPECT_NEAR(std::fabs(Heading(bot)), 180, 0.5f);
  EXPECT_LT(bot->velocity.z, 0);
  // Any deflection walks at full speed.
  bot->input->Move = {0, -0.01f};
  m.RunFrames(1);
  EXPECT_NEAR(bot->velocity.magnitude(), bot->moveSpeed, 0.001f);
}

TEST(CharacterMovement, AFrozenWinnerStandsStill) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  ParkBots(m);
  Character* me = m.Me();
  Stand(me, {8, 0, -6}, {0, 0, 1});
  m.Move({0, 1});
  m.RunSeconds(0.3);
  me->SetVictory(true);
  m.RunFrames(1);
  const Vector3 frozen = me->transform()->position();
  m.RunSeconds(0.5);
  EXPECT_EQ(me->transform()->position(), frozen);
  me->SetVictory(false);
  m.RunSeconds(0.3);
  EXPECT_GT(me->transform()->position().z, frozen.z + 0.5f);
}

TEST(CharacterFrameWork, TheDeadBodyIsHiddenOnTheThirdSecondTick) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Character* bot = m.Bots()[0];
  const float timeBefore = GameCore::StatsOf(bot->viewID())->GameTime;
  m.Kill(bot, m.Me());
  // The body: in its place, collider off, no longer moved by the simulation.
  EXPECT_TRUE(bot->Spawned);
  EXPECT_FALSE(bot->col->enabled());
  EXPECT_TRUE(bot->rb->isKinematic());
  int ticks = 0;
  while (bot->Spawned && ticks < 5) {
    const float t = bot->deathTimer;
    ASSERT_TRUE(m.RunUntil([&] { return bot->deathTimer != t; }, 1.1, "a second tick"));
    ++ticks;
  }
  EXPECT_EQ(ticks, 3);
  EXPECT_FLOAT_EQ(bot->deathTimer, 3);
  EXPECT_FALSE(bot->Spawned);
  // Its time goes on being counted while dead.
  EXPECT_GE(GameCore::StatsOf(bot->viewID())->GameTime, timeBefore + 3);
}

// The first start's tutorial match: the input steps, the tutorial's own respawn, and its end on
// the second kill straight into the first arena of world 1.
TEST(Tutorial, StepsRespawnAndTheEndOnTheSecondKill) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartTutorial());
  ASSERT_TRUE(Core::FirstLaunch);
  Character* me = m.Me();
  ASSERT_TRUE(m.RunUntil([&] { return m.UiCount("ShowMoveStep") == 1; }, 1, "the move step"));
  // The first move completes the move step; the fire step follows a second later.
  EXPECT_FALSE(MatchUI::MoveStepComplete());
  m.Move({0, 1});
  m.RunFrames(2);
  EXPECT_TRUE(MatchUI::MoveStepComplete());
  ASSERT_TRUE(m.RunUntil([&] { return m.UiCount("ShowFireStep") == 1; }, 1.2, "the fire step"));
  EXPECT_EQ(m.UiCount("HideInputTutorial"), 1);
  m.Move({0, 0});
  // The first throw lets the bots in.
  m.FireStepDone();

  std::vector<Character*> bots = m.Bots();
  ASSERT_GE(bots.size(), 2u);
  m.Kill(bots[0], me);
  m.RunFrames(2);
  EXPECT_EQ(me->Kills, 1);
  // With at most one kill the tutorial player comes back by itself: full health, no offer.
  m.Kill(me, bots[1]);
  EXPECT_TRUE(me->isDead());
  m.RunSeconds(0.15);
  EXPECT_FALSE(me->isDead());
  EXPECT_EQ(me->perksProgress->health, me->perksProgress->maxHealth);
  EXPECT_TRUE(me->Spawned);
  EXPECT_EQ(m.UiCount("ShowLifeForAds"), 0);
  EXPECT_TRUE(Core::FirstLaunch);

  m.Kill(bots[1], me);
  m.RunFrames(2);
  EXPECT_EQ(me->Kills, 2);
  ASSERT_TRUE(m.RunUntil([] { return !Core::FirstLaunch; }, 1.1, "the tutorial's end on a second tick"));
  EXPECT_TRUE(PUNConnection::GameEnded);
  EXPECT_EQ(m.UiCount("HideInputTutorial"), 2);
  ASSERT_TRUE(m.RunUntil([&] { return m.ActiveScene() == "World1_Arena0" && GameCore::IsHere(); }, 3, "the first arena"));
  EXPECT_EQ(GameCore::TargetGameMode, GameMode::Arena);
  EXPECT_EQ(GameCore::CurrentArenaData->id, Core::GameData->Worlds.GetWorld(GameCore::League(), 1)->arenas.front().id);
}

TEST(Tutorial, LeavingTheTutorialEndsItAsADeathEvenDuringItsRespawn) {
  for (bool deadAlready : {false, true}) {
    kvtest::MatchHarness m;
    ASSERT_TRUE(m.StartTutorial());
    Character* me = m.Me();
    if (deadAlready) m.Kill(me, m.Bots()[0]);  // its respawn is 0.1 s away
    me->Suicide();
    m.RunSeconds(0.5);
    EXPECT_TRUE(me->isDead()) << deadAlready;  // no respawn
    EXPECT_TRUE(PUNConnection::GameEnded) << deadAlready;
    EXPECT_EQ(m.UiCount("ShowLifeForAds"), 0) << deadAlready;
    ASSERT_TRUE(m.RunUntil([&] { return m.ActiveScene() == "Lobby"; }, 2, "the lobby")) << deadAlready;
    m.RunFrames(2);
    EXPECT_EQ(Core::UI->state, UIState::GameRewards) << deadAlready;
  }
}
