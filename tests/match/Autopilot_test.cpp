// The local player's autopilot: it drives the player through InputManager's stick and fire
// button only, walks the navigation mesh around blocks, and finds gems on screen.
#include <gtest/gtest.h>

#include "core/Core.h"
#include "core/InputManager.h"
#include "core/Utils.h"
#include "data/GameSettings.h"
#include "harness/MatchFixture.h"
#include "match/Autopilot.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "platform/input/Input.h"

using namespace Kelvane;
using eng::Vector3;

namespace {
struct AutopilotOn {
  AutopilotOn() { Autopilot::SetEnabled(true); }
  ~AutopilotOn() { Autopilot::SetEnabled(false); }
};
}  // namespace

TEST(Autopilot, DrivesThePlayerThroughTheStickAndTheFireButtonOnly) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  AutopilotOn pilot;
  const Vector3 from = m.Me()->transform()->position();
  bool fired = false;
  ASSERT_TRUE(m.RunUntil([&] {
    fired = fired || eng::Input::GetButton("Fire1");
    return fired;
  }, 20, "a throw"));
  ASSERT_NE(Autopilot::Brain(), nullptr);
  EXPECT_EQ(Autopilot::Brain()->Steered(), m.Me());
  EXPECT_GT(Utils::GetPlanarDistance(m.Me()->transform()->position(), from), 1.0f);
  // The player's stats stay the record's.
  EXPECT_FLOAT_EQ(m.Me()->moveSpeedFactor, 1);
  // Switched off it lets go of the stick and the button.
  Autopilot::SetEnabled(false);
  EXPECT_EQ(InputManager::axises()[InputManager::MoveAxisName], eng::Vector2());
  EXPECT_FALSE(eng::Input::GetButton("Fire1"));
  EXPECT_EQ(Autopilot::Brain(), nullptr);
}

TEST(Autopilot, WalksAroundABlockToItsGoal) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  for (Character* b : m.Bots()) {
    m.Puppet(b);
    b->PlaceAt({-9, 0, -9});
  }
  AutopilotBrain brain;
  brain.Begin(m.Me());
  brain.onSpawned();
  // The diamond block at (-4, 4) stands between the two.
  m.Me()->PlaceAt({-8, 0, 4});
  const Vector3 goal{0, 0, 4};
  ASSERT_TRUE(m.RunUntil([&] {
    m.Move(brain.WalkTo(goal));
    return Utils::CheckPlanarDistance(m.Me()->transform()->position(), goal, 0.35f);
  }, 5, "the far side of the block"));
  EXPECT_EQ(brain.WalkTo(goal), eng::Vector2());
}

TEST(Autopilot, FindsTheNearestGemOnScreen) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  const std::string gemTemplate = Core::GameSettings->Prefabs.pointPrefabs.front();
  Core::CreatePool(gemTemplate, 4);
  EXPECT_FALSE(AutopilotBrain::NearestGemOnScreen({}).has_value());
  eng::GameObject* near = Core::GetFromPool(gemTemplate);
  eng::GameObject* far = Core::GetFromPool(gemTemplate);
  ASSERT_TRUE(near && far);
  near->transform()->SetPosition({2, 0, 1});
  far->transform()->SetPosition({-3, 0, -1});
  m.RunFrames(1);
  auto gem = AutopilotBrain::NearestGemOnScreen({0, 0, 0});
  ASSERT_TRUE(gem.has_value());
  EXPECT_EQ(*gem, Vector3(2, 0, 1));
  Core::ReturnToPool(near);
  gem = AutopilotBrain::NearestGemOnScreen({0, 0, 0});
  ASSERT_TRUE(gem.has_value());
  EXPECT_EQ(*gem, Vector3(-3, 0, -1));
  // Out of the camera's view it is not on screen.
  far->transform()->SetPosition({-30, 0, 40});
  m.RunFrames(1);
  EXPECT_FALSE(AutopilotBrain::NearestGemOnScreen({0, 0, 0}).has_value());
}
