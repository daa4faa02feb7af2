// The safe ring: its centre among the scene's choices, strict planar tests, and when it shrinks.
#include <gtest/gtest.h>

#include <set>

#include "harness/MatchFixture.h"
#include "match/BattleRoyaleRing.h"
#include "match/GameCore.h"
#include "match/GameModes.h"

using namespace Kelvane;
using eng::Vector3;

namespace {
eng::Transform* Point(const char* name, Vector3 p) {
  eng::GameObject* g = eng::GameObject::Create(name);
  g->transform()->SetPosition(p);
  return g->transform();
}
}  // namespace

TEST(RingCentre, LastPresentEntryOfTheCyclicWalkNeverAnEmptyOne) {
  kvtest::EngineHarness h;
  auto* ring = eng::GameObject::Create("Ring")->AddComponent<BattleRoyaleRing>();
  ring->startScale = 100;
  eng::Transform* a = Point("A", {5, 0, 1});
  eng::Transform* b = Point("B", {-3, 0, 7});
  eng::Transform* gone = Point("Gone", {9, 0, 9});
  ring->spawnPoints = {a, nullptr, b, gone};
  eng::Object::Destroy(gone->gameObject());  // an entry that reads empty
  // From start s the walk visits s, s+1, ... and keeps the last present one:
  // s=0 -> B, s=1 -> A, s=2 -> A, s=3 -> B.
  std::set<std::pair<float, float>> centres;
  for (uint32_t seed = 1; seed < 40; ++seed) {
    eng::Random::InitState(seed);
    ring->Init();
    centres.insert({ring->randomCenter.x, ring->randomCenter.z});
    EXPECT_EQ(ring->transform()->position(), ring->randomCenter);
    EXPECT_FLOAT_EQ(ring->scale, 100);
  }
  EXPECT_EQ(centres, (std::set<std::pair<float, float>>{{5, 1}, {-3, 7}}));

  for (auto entries : {std::vector<eng::Ref<eng::Transform>>{}, std::vector<eng::Ref<eng::Transform>>{nullptr, nullptr}}) {
    ring->spawnPoints = entries;
    ring->Init();
    EXPECT_EQ(ring->randomCenter, (Vector3{0, 0, 0})) << entries.size();
  }
}

TEST(RingCentre, PlanarTestsAreStrict) {
  kvtest::EngineHarness h;
  auto* ring = eng::GameObject::Create("Ring")->AddComponent<BattleRoyaleRing>();
  ring->startScale = 100;  // radius 13
  ring->Init();
  EXPECT_FLOAT_EQ(ring->radius(), 13);
  EXPECT_FALSE(ring->IsOutside(Vector3{12.9f, 50, 0}));  // height does not count
  EXPECT_TRUE(ring->IsOutside(Vector3{13, 0, 0}));       // on the line: outside
  EXPECT_TRUE(ring->IsOutside(Vector3{0, 0, -14}));
  eng::Transform* p = Point("P", {6, 0, 0});
  EXPECT_FALSE(ring->IsNotCloserThan(p, 0.5f));
  p->SetPosition({6.5f, 0, 0});
  EXPECT_TRUE(ring->IsNotCloserThan(p, 0.5f));
}

TEST(RingShrink, OnlyInGameAndInArenaOnlyBelowThirteenLeft) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));  // 6 to beat: shrinks from the first frame of Game
  BattleRoyaleRing* ring = GameModeArena::ring.get();
  ASSERT_NE(ring, nullptr);
  const float start = ring->scale;
  m.RunFrames(2);
  EXPECT_TRUE(ring->gameObject()->activeSelf());  // shown on the first Game frame
  EXPECT_LT(ring->scale, start);
  EXPECT_FLOAT_EQ(ring->transform()->localScale().x, ring->scale);

  // 13 or more left: it waits.
  ring->Init();
  m.Mode()->LeftPlayers = 13;
  m.RunSeconds(1);
  EXPECT_FLOAT_EQ(ring->scale, ring->startScale);
  m.Mode()->LeftPlayers = 12;
  m.RunSeconds(1);
  EXPECT_NEAR(ring->scale, ring->startScale - ring->scaleSpeed, ring->scaleSpeed * 0.05f);
  // It stops at its minimum.
  m.RunSeconds((ring->startScale - ring->minScale) / ring->scaleSpeed + 2);
  EXPECT_FLOAT_EQ(ring->scale, ring->minScale);
}
