// The navigation mesh: sampling, paths around obstacles, partial and failed paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Engine.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/Physics.h"

namespace eng {
namespace {

// A 20 x 20 floor with a wall 2 wide and 10 deep across the middle, and a round pillar.
NavBuildInput Arena() {
  NavBuildInput in;
  in.floors.push_back({-10, -10, 10, 10});
  in.obstacles.push_back(NavFootprint::Polygon({{-1, -5}, {1, -5}, {1, 5}, {-1, 5}}));
  in.obstacles.push_back(NavFootprint::Circle({6, 6}, 1.5f));
  return in;
}

float PathLength(const NavPath& p) {
  float len = 0;
  for (size_t i = 1; i < p.corners.size(); ++i) len += Vector3::Distance(p.corners[i - 1], p.corners[i]);
  return len;
}

// Smallest planar distance from segment a-b to the rectangle (0 when it passes through).
float SegmentToRect(Vector3 a, Vector3 b, float minX, float minZ, float maxX, float maxZ) {
  float best = 1e9f;
  for (int i = 0; i <= 200; ++i) {
    float t = static_cast<float>(i) / 200.0f;
    float x = a.x + (b.x - a.x) * t, z = a.z + (b.z - a.z) * t;
    float dx = std::max({minX - x, 0.0f, x - maxX}), dz = std::max({minZ - z, 0.0f, z - maxZ});
    best = std::min(best, std::hypot(dx, dz));
  }
  return best;
}

class NavMeshTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(nav.Build(Arena())); }
  NavMesh nav;
};

TEST_F(NavMeshTest, PathGoesAroundTheWallKeepingClearance) {
  NavPath path;
  ASSERT_EQ(nav.CalculatePath({-5, 0, 0}, {5, 0, 0}, path), NavPathStatus::Complete);
  ASSERT_GE(path.corners.size(), 3u);  // not the straight line through the wall
  EXPECT_NEAR(path.corners.front().x, -5, 0.05f);
  EXPECT_NEAR(path.corners.back().x, 5, 0.05f);
  EXPECT_NEAR(path.corners.back().z, 0, 0.05f);
  // Around one end of the wall (z beyond +-5 plus the clearance), never through it.
  const float r = nav.Settings().agentRadius;
  for (size_t i = 1; i < path.corners.size(); ++i)
    EXPECT_GT(SegmentToRect(path.corners[i - 1], path.corners[i], -1, -5, 1, 5), r - 0.15f) << "segment " << i;
  EXPECT_GT(PathLength(path), 2 * std::sqrt(25.0f + 25.0f) - 0.5f);  // about (-5,0)->(0,5.5)->(5,0)
  EXPECT_LT(PathLength(path), 16.0f);
  for (const Vector3& c : path.corners) EXPECT_EQ(c.y, 0.0f);
}

TEST_F(NavMeshTest, PathAroundAPillar) {
  NavPath path = nav.CalculatePath({3, 0, 3}, {9, 0, 9});
  ASSERT_EQ(path.status, NavPathStatus::Complete);
  ASSERT_GE(path.corners.size(), 3u);
  for (size_t i = 1; i < path.corners.size(); ++i) {
    for (int k = 0; k <= 50; ++k) {
      Vector3 p = Vector3::Lerp(path.corners[i - 1], path.corners[i], static_cast<float>(k) / 50);
      EXPECT_GT(std::hypot(p.x - 6, p.z - 6), 1.5f + 0.3f);
    }
  }
}

TEST_F(NavMeshTest, StraightPathHasTwoCorners) {
  NavPath path = nav.CalculatePath({-8, 0, -8}, {-8, 0, 8});
  ASSERT_EQ(path.status, NavPathStatus::Complete);
  EXPECT_EQ(path.corners.size(), 2u);
}

TEST_F(NavMeshTest, Sampling) {
  struct Case {
    const char* what;
    Vector3 point;
    float maxDist;
    bool found;
    Vector3 expect;  // when found
  };
  const Case cases[] = {
      {"on the mesh", {-5, 0, 2}, 0.05f, true, {-5, 0, 2}},
      {"far off the floor", {50, 0, 50}, 1.0f, false, {}},
      {"just outside the floor edge, too far", {10.2f, 0, 0}, 0.5f, false, {}},
      {"just outside the floor edge, in reach", {10.2f, 0, 0}, 1.0f, true, {9.5f, 0, 0}},
      {"inside the wall, too far", {0, 0, 0}, 0.5f, false, {}},
      {"inside the wall, in reach", {0.2f, 0, 0}, 2.0f, true, {1.5f, 0, 0}},
      {"inside the pillar", {6, 0, 6}, 1.0f, false, {}},
      {"negative distance", {-5, 0, 2}, -1.0f, false, {}},
      {"not a number", {std::nanf(""), 0, 0}, 1.0f, false, {}},
  };
  for (const Case& c : cases) {
    auto hit = nav.SamplePosition(c.point, c.maxDist);
    ASSERT_EQ(hit.has_value(), c.found) << c.what;
    if (!hit) continue;
    EXPECT_NEAR(hit->x, c.expect.x, 0.15f) << c.what;
    EXPECT_NEAR(hit->z, c.expect.z, 0.15f) << c.what;
    EXPECT_NEAR(hit->y, 0, 0.1f) << c.what;
    EXPECT_LE(std::hypot(hit->x - c.point.x, hit->z - c.point.z), c.maxDist + 1e-3f) << c.what;
  }
}

TEST(NavMeshBuild, SeparateFloorsGivePartialPathToTheNearestReachablePoint) {
  NavBuildInput in;
  in.floors.push_back({-10, -5, -1, 5});
  in.floors.push_back({1, -5, 10, 5});
  NavMesh nav;
  ASSERT_TRUE(nav.Build(in));
  NavPath path = nav.CalculatePath({-5, 0, 0}, {5, 0, 0});
  EXPECT_EQ(path.status, NavPathStatus::Partial);
  ASSERT_FALSE(path.corners.empty());
  EXPECT_LT(path.corners.back().x, -1.0f);  // ends on the first floor, at its edge nearest the goal
  EXPECT_GT(path.corners.back().x, -2.0f);
}

TEST(NavMeshBuild, FailuresAreClean) {
  NavMesh nav;
  LogCapture log;
  EXPECT_FALSE(nav.SamplePosition({0, 0, 0}, 10).has_value());  // never built
  EXPECT_EQ(nav.CalculatePath({0, 0, 0}, {1, 0, 1}).status, NavPathStatus::Invalid);

  NavBuildInput none;
  EXPECT_FALSE(nav.Build(none));
  NavBuildInput flat;
  flat.floors.push_back({0, 0, 0, 5});  // no area
  EXPECT_FALSE(nav.Build(flat));
  NavBuildInput nan = Arena();
  nan.obstacles.push_back(NavFootprint::Polygon({{0, 0}, {std::nanf(""), 1}, {1, 1}}));
  EXPECT_FALSE(nav.Build(nan));
  NavBuildInput covered;
  covered.floors.push_back({0, 0, 4, 4});
  covered.obstacles.push_back(NavFootprint::Polygon({{-1, -1}, {5, -1}, {5, 5}, {-1, 5}}));
  EXPECT_FALSE(nav.Build(covered));  // nothing left to walk on
  EXPECT_FALSE(nav.IsBuilt());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "NavMesh: build failed"));

  ASSERT_TRUE(nav.Build(Arena()));
  EXPECT_EQ(nav.CalculatePath({50, 0, 50}, {5, 0, 0}).status, NavPathStatus::Invalid);  // start off the mesh
  EXPECT_EQ(nav.CalculatePath({-5, 0, 0}, {50, 0, 0}).status, NavPathStatus::Invalid);  // goal off the mesh
  // A failed rebuild leaves no stale mesh behind.
  EXPECT_FALSE(nav.Build(none));
  EXPECT_FALSE(nav.SamplePosition({-5, 0, 0}, 1).has_value());
}

TEST(NavMeshBuild, ConcaveObstacleIsCutOutWhole) {
  // An L-shaped block; its inner corner at (2, 2) is blocked, the notch at (4, 4) is open.
  NavBuildInput in;
  in.floors.push_back({-10, -10, 10, 10});
  in.obstacles.push_back(NavFootprint::Polygon({{0, 0}, {6, 0}, {6, 3}, {3, 3}, {3, 6}, {0, 6}}));
  in.settings.agentRadius = 0.3f;
  NavMesh nav;
  ASSERT_TRUE(nav.Build(in));
  EXPECT_FALSE(nav.SamplePosition({2, 0, 2}, 0.5f).has_value());
  EXPECT_FALSE(nav.SamplePosition({1, 0, 5}, 0.5f).has_value());
  EXPECT_TRUE(nav.SamplePosition({4.5f, 0, 4.5f}, 0.05f).has_value());
}

// The match scene's set-up: the mesh is built from the same colliders the physics uses.
TEST(NavMeshBuild, BuiltFromSceneCollidersOnTheObstacleLayers) {
  LogCapture capture;
  Engine engine;
  Layers::ResetToDefaults();
  auto wall = [](const char* layer, Vector3 pos, Vector3 size, bool trigger) {
    GameObject* go = GameObject::Create("Wall");
    go->transform()->SetPosition(pos);
    go->SetLayer(Layers::NameToLayer(layer));
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetTrigger(trigger);
  };
  wall("Obstacles", {0, 0, 0}, {2, 1, 10}, false);       // across the middle
  wall("PlayerObstacles", {6, 0, 6}, {2, 1, 2}, false);  // blocks characters too
  wall("Zone", {-6, 0, -6}, {2, 1, 2}, true);            // a trigger: walkable
  wall("Default", {-6, 0, 6}, {2, 1, 2}, false);         // not an obstacle layer
  GameObject* pillar = GameObject::Create("Pillar");
  pillar->transform()->SetPosition({6, 0, -6});
  pillar->SetLayer(Layers::NameToLayer("Obstacles"));
  pillar->AddComponent<CircleCollider>()->SetRadius(1);

  const auto outlines = Physics::ObstacleFootprints(Layers::GetMask({"Obstacles", "PlayerObstacles"}));
  EXPECT_EQ(outlines.size(), 3u);
  ASSERT_TRUE(NavMesh::BuildFromScene({{-10, -10, 10, 10}}, outlines));
  NavMesh& nav = NavMesh::Current();
  EXPECT_FALSE(nav.SamplePosition({6, 0, 6}, 0.5f).has_value());
  EXPECT_FALSE(nav.SamplePosition({6, 0, -6}, 0.5f).has_value());
  EXPECT_TRUE(nav.SamplePosition({-6, 0, -6}, 0.05f).has_value());
  EXPECT_TRUE(nav.SamplePosition({-6, 0, 6}, 0.05f).has_value());
  NavPath path = nav.CalculatePath({-5, 0, 0}, {5, 0, 0});
  EXPECT_EQ(path.status, NavPathStatus::Complete);
  EXPECT_GE(path.corners.size(), 3u);
  // Every corner stays off the wall and clear of it.
  for (const Vector3& c : path.corners) EXPECT_FALSE(std::fabs(c.x) < 1.3f && std::fabs(c.z) < 5.3f);
}

}  // namespace
}  // namespace eng
