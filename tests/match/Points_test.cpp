// Spawn points, way points and the island's look: the cyclic searches with their ring rules
// and fallbacks on small hand-made point sets, and the island figures of a real arena.
#include <gtest/gtest.h>

#include <set>

#include "harness/MatchFixture.h"
#include "match/BattleRoyaleRing.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "match/MatchPieces.h"
#include "platform/render/WorldView.h"

using namespace Kelvane;
using eng::Vector3;

namespace {

// A small match context by hand: points, characters that stand somewhere, a ring and a mode.
class PointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameCore::PlayersInRoom.clear();
    GameCore::TargetGameMode = GameMode::IO;
    GameModeArena::ring = nullptr;
    GameModeBattleRoyale::ring = nullptr;
  }
  void TearDown() override {
    GameCore::PlayersInRoom.clear();
    GameCore::GameMode = nullptr;
    GameModeArena::ring = nullptr;
    GameModeBattleRoyale::ring = nullptr;
    GameCore::TargetGameMode = GameMode::IO;
  }

  template <typename T>
  T* Points(const char* name, const std::vector<Vector3>& at) {
    eng::GameObject* root = eng::GameObject::Create(name);
    for (size_t i = 0; i < at.size(); ++i) {
      eng::GameObject* p = eng::GameObject::Create("Point" + std::to_string(i), root->transform());
      p->transform()->SetPosition(at[i]);
    }
    T* c = root->AddComponent<T>();
    c->Init();
    return c;
  }
  // A character standing at `p` (set up no further: its object stays switched off).
  Character* Stander(Vector3 p, bool initialized = true) {
    eng::GameObject* g = eng::GameObject::Create("Stander");
    g->SetActive(false);
    Character* c = g->AddComponent<Character>();
    c->Initialized = initialized;
    g->transform()->SetPosition(p);
    GameCore::PlayersInRoom.emplace_back(c);
    return c;
  }
  BattleRoyaleRing* Ring(Vector3 centre, float radius) {
    eng::GameObject* g = eng::GameObject::Create("Ring");
    g->SetActive(false);
    auto* r = g->AddComponent<BattleRoyaleRing>();
    r->randomCenter = centre;
    r->baseRadius = 1;
    r->scale = radius;
    return r;
  }
  // The mode the way points read (its object off: only its type matters).
  template <typename M>
  void Mode() {
    eng::GameObject* g = eng::GameObject::Create("Mode");
    g->SetActive(false);
    GameCore::GameMode = g->AddComponent<M>();
  }
  // Every answer over many draws, as indices into `pts`.
  template <typename F>
  std::set<int> Answers(const std::vector<eng::Ref<eng::Transform>>& pts, F ask) {
    std::set<int> out;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      eng::Random::InitState(seed);
      eng::Transform* p = ask();
      int idx = -1;
      for (size_t i = 0; i < pts.size(); ++i)
        if (pts[i].get() == p) idx = static_cast<int>(i);
      out.insert(idx);
    }
    return out;
  }

  kvtest::EngineHarness h;
};

}  // namespace

TEST_F(PointsTest, ASpawnPointIsFreeFromThreeUnitsOnAndOnlyInitialisedCharactersOccupyIt) {
  SpawnPoints* sp = Points<SpawnPoints>("SpawnPoints", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
  Stander({3, 0, 0});          // exactly 3 from point 0: free
  Stander({10, 0, 2.99f});     // within 3 of point 1: taken
  Stander({20, 0, 0}, false);  // not initialised: not counted
  Stander({30, 0, 1});         // any initialised one counts: living, dead or not yet spawned
  EXPECT_EQ(Answers(sp->points, [&] { return sp->GetRandomPoint(); }), (std::set<int>{0, 2}));
}

TEST_F(PointsTest, FullSpawnPointsFallBackToTheRingThenToTheStart) {
  SpawnPoints* sp = Points<SpawnPoints>("SpawnPoints", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
  for (float x : {0.f, 10.f, 20.f, 30.f}) Stander({x, 0, 0.5f});
  struct Case {
    const char* name;
    GameMode target;
    float ringRadius;  // around (5, 0, 0); 0: no ring
    std::set<int> expected;
  };
  const Case cases[] = {
      {"IO: any point", GameMode::IO, 0, {0, 1, 2, 3}},
      {"Arena: a random one inside the ring", GameMode::Arena, 6, {0, 1}},
      {"BattleRoyale: a random one inside the ring", GameMode::BattleRoyale, 6, {0, 1}},
      {"Arena, nothing inside the ring: the start point", GameMode::Arena, 1, {0, 1, 2, 3}},
      {"IO ignores the ring", GameMode::IO, 1, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    GameCore::TargetGameMode = c.target;
    BattleRoyaleRing* ring = c.ringRadius > 0 ? Ring({5, 0, 0}, c.ringRadius) : nullptr;
    GameModeArena::ring = ring;
    GameModeBattleRoyale::ring = ring;
    EXPECT_EQ(Answers(sp->points, [&] { return sp->GetRandomPoint(); }), c.expected) << c.name;
    if (c.ringRadius == 6) {
      ASSERT_EQ(sp->okayPoints.size(), 2u) << c.name;
    }
  }
}

TEST_F(PointsTest, ARingKeepsSpawnsInsideEvenWithFreePointsOutside) {
  SpawnPoints* sp = Points<SpawnPoints>("SpawnPoints", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
  GameCore::TargetGameMode = GameMode::Arena;
  GameModeArena::ring = Ring({20, 0, 0}, 4);
  EXPECT_EQ(Answers(sp->points, [&] { return sp->GetRandomPoint(); }), (std::set<int>{2}));
}

TEST_F(PointsTest, TheTutorialPointIsTheFirstFreeOneElseTheFirst) {
  SpawnPoints* sp = Points<SpawnPoints>("SpawnPoints", {{50, 0, 0}, {60, 0, 0}});
  std::vector<eng::Ref<eng::Transform>> tutorial;
  for (float x : {0.f, 5.f, 10.f}) {
    eng::GameObject* g = eng::GameObject::Create("T");
    g->transform()->SetPosition({x, 0, 0});
    tutorial.emplace_back(g->transform());
  }
  EXPECT_EQ(sp->GetTutorialSpawnPoint(), sp->points[0].get());  // no tutorial points yet
  sp->tutorialPoints = tutorial;
  EXPECT_EQ(sp->GetTutorialSpawnPoint(), tutorial[0].get());
  Stander({0, 0, 1.49f});
  EXPECT_EQ(sp->GetTutorialSpawnPoint(), tutorial[1].get());
  Stander({5, 0, 1.5f});  // exactly 1.5: free
  EXPECT_EQ(sp->GetTutorialSpawnPoint(), tutorial[1].get());
  Stander({5, 0, 0});
  Stander({10, 0, 0});
  EXPECT_EQ(sp->GetTutorialSpawnPoint(), tutorial[0].get());  // all taken: the first
}

TEST_F(PointsTest, EmptyPointListsAnswerNothingWithAnErrorLine) {
  SpawnPoints* sp = Points<SpawnPoints>("Spawns", {});
  WayPoints* wp = Points<WayPoints>("Ways", {});
  Character* c = Stander({0, 0, 0});
  EXPECT_EQ(sp->GetRandomPoint(), nullptr);
  EXPECT_EQ(sp->GetTutorialSpawnPoint(), nullptr);
  EXPECT_EQ(wp->GetRandomPointNearCharacter(c, 10, nullptr), nullptr);
  EXPECT_EQ(wp->GetWaypoint({}, 5), nullptr);
  EXPECT_EQ(wp->GetRandomPoint(), nullptr);
  EXPECT_EQ(wp->GetRandomPointInsideRing(nullptr), nullptr);
  EXPECT_EQ(h.log().Count("SpawnPoints Spawns has no points"), 2);
  EXPECT_EQ(h.log().Count("WayPoints Ways has no points"), 4);
}

TEST_F(PointsTest, AWayPointNearACharacter) {
  // The character at the origin; points at 4, 8, 15 and 30 units along x; point 0 is excepted.
  WayPoints* wp = Points<WayPoints>("WayPoints", {{4, 0, 0}, {8, 0, 0}, {15, 0, 0}, {30, 0, 0}});
  Character* c = Stander({0, 0, 0});
  const eng::Transform* except = wp->points[0].get();
  struct Case {
    const char* name;
    bool arena;
    float ringRadius;  // around (20, 0, 0); 0: IO without a ring
    float maxDistance;
    std::set<int> expected;
  };
  const Case cases[] = {
      // IO: the first in range along the walk, never the excepted one.
      {"IO within 10", false, 0, 10, {1}},
      {"IO nothing within 2 nor 4: the start point", false, 0, 2, {0, 1, 2, 3}},
      // Arena: inside 80 % of the ring (radius 10 -> 8 around x=20: 8 is outside, 15 in).
      {"Arena: the first pass finds none in the circle, the second does", true, 10, 10, {2}},
      {"Arena: none in either pass: the start point", true, 10, 5, {0, 1, 2, 3}},
  };
  for (const Case& cs : cases) {
    if (cs.arena) {
      Mode<GameModeArena>();
      GameModeArena::ring = Ring({20, 0, 0}, cs.ringRadius);
    } else {
      Mode<GameModeIO>();
    }
    EXPECT_EQ(Answers(wp->points, [&] { return wp->GetRandomPointNearCharacter(c, cs.maxDistance, except); }),
              cs.expected)
        << cs.name;
  }
  // The battle-royale circle reads its own mode's ring.
  Mode<GameModeBattleRoyale>();
  GameModeBattleRoyale::ring = Ring({30, 0, 0}, 10);
  EXPECT_EQ(Answers(wp->points, [&] { return wp->GetRandomPointNearCharacter(c, 20, except); }), (std::set<int>{3}));
}

TEST_F(PointsTest, TheDormantWayPointQueries) {
  WayPoints* wp = Points<WayPoints>("WayPoints", {{0, 0, 0}, {4, 0, 0}, {40, 0, 0}});
  ASSERT_EQ(wp->pointsRequestTimes, (std::vector<float>{-999, -999, -999}));
  // Handed-out points rest for 3 s: two near the target, then a random one of all.
  std::set<eng::Transform*> handed;
  handed.insert(wp->GetWaypoint({2, 0, 0}, 5));
  handed.insert(wp->GetWaypoint({2, 0, 0}, 5));
  EXPECT_EQ(handed, (std::set<eng::Transform*>{wp->points[0].get(), wp->points[1].get()}));
  EXPECT_NE(wp->GetWaypoint({2, 0, 0}, 5), nullptr);
  h.RunSeconds(3.1);
  handed.clear();
  handed.insert(wp->GetWaypoint({2, 0, 0}, 5));
  handed.insert(wp->GetWaypoint({2, 0, 0}, 5));
  EXPECT_EQ(handed.size(), 2u);

  // Anywhere: a point with nobody within 5.
  Mode<GameModeIO>();
  Stander({0, 0, 0});
  Stander({4, 0, 0});
  EXPECT_EQ(Answers(wp->points, [&] { return wp->GetRandomPoint(); }), (std::set<int>{2}));
  // Inside a ring, or none.
  BattleRoyaleRing* ring = Ring({40, 0, 0}, 2);
  EXPECT_EQ(Answers(wp->points, [&] { return wp->GetRandomPointInsideRing(ring); }), (std::set<int>{2}));
  ring->scale = 0.5f;
  ring->randomCenter = {20, 0, 0};
  EXPECT_EQ(wp->GetRandomPointInsideRing(ring), nullptr);
}

TEST(Island, StartAndEndLooksShowTheirFigures) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  auto* tp = eng::GameObject::FindObjectOfType<PlayerTeleportPoint>();
  ASSERT_NE(tp, nullptr);
  auto shown = [&] {
    std::vector<bool> v;
    for (const auto* g : {&tp->healChar, &tp->trainerChar, &tp->healthLabel, &tp->trainerLabel, &tp->damageChar,
                          &tp->maxHealthChar, &tp->damageLabel, &tp->maxHealthLabel}) {
      EXPECT_TRUE(*g);
      v.push_back(*g && (*g)->activeSelf());
    }
    return v;
  };
  // An arena starts as the start island: damage and maximum-health figures.
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false, true, true, true, true}));
  tp->SetType(PlayerTeleportPoint::IslandType::End);
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, true, false, false, false, false}));
  tp->SetType(PlayerTeleportPoint::IslandType::Start);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false, true, true, true, true}));
  // The other island pieces of the scene.
  EXPECT_NE(eng::GameObject::FindObjectOfType<NextArenaTeleport>(), nullptr);
  ASSERT_TRUE(GameCore::Bonuses);
  ASSERT_TRUE(GameCore::Bonuses->corners.leftBottom && GameCore::Bonuses->corners.rightTop);
  EXPECT_LT(GameCore::Bonuses->corners.leftBottom->position().x, GameCore::Bonuses->corners.rightTop->position().x);
}

TEST(Island, TheFloorTakesTheLookOfTheMapIndex) {
  kvtest::EngineHarness h;
  eng::GameObject* floor = eng::GameObject::Create("Floor");
  auto* part = eng::GameObject::Create("Part", floor->transform())->AddComponent<eng::WorldSprite>();
  part->color = eng::Color::white();
  auto* look = floor->AddComponent<MapColor>();
  look->textures = {eng::Color::red(), eng::Color::blue()};
  for (int index : {0, 1, 5}) {
    MapColor::mapIndex = index;
    look->Apply();
    EXPECT_EQ(part->color, index == 5 ? eng::Color::blue() : look->textures[static_cast<size_t>(index)]) << index;
  }
  MapColor::mapIndex = 0;
}
