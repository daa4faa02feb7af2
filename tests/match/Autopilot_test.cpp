// The local player's autopilot: it drives the player through InputManager's stick and fire
// button only, walks the navigation mesh around blocks, and finds the grid's gems on screen.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Core.h"
#include "core/InputManager.h"
#include "core/Utils.h"
#include "data/GameSettings.h"
#include "harness/MatchFixture.h"
#include "match/Autopilot.h"
#include "match/CharWeapon.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/MatchPieces.h"
#include "platform/input/Input.h"
#include "tests/match/PickupsSupport.h"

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
  BonusesSpawner* grid = GameCore::Bonuses.get();
  ASSERT_NE(grid, nullptr);
  // The grid is full once the match runs: the nearest gem is within a cell or two.
  auto gem = AutopilotBrain::NearestGemOnScreen({0, 0, 0});
  ASSERT_TRUE(gem.has_value());
  EXPECT_LT(Utils::GetPlanarDistance(*gem, {}), 3.0f);
  pickups_test::ClearGems(grid);
  EXPECT_FALSE(AutopilotBrain::NearestGemOnScreen({}).has_value());
  eng::GameObject* near = pickups_test::PutGem(grid, 2, 0);
  eng::GameObject* far = pickups_test::PutGem(grid, -4, -2);
  ASSERT_TRUE(near && far);
  m.RunFrames(1);
  gem = AutopilotBrain::NearestGemOnScreen({0, 0, 0});
  ASSERT_TRUE(gem.has_value());
  EXPECT_EQ(*gem, Vector3(2, 0, 0));
  // A gem taken is no goal any more.
  ASSERT_TRUE(grid->TryToGetPoint(2, 0));
  gem = AutopilotBrain::NearestGemOnScreen({0, 0, 0});
  ASSERT_TRUE(gem.has_value());
  EXPECT_EQ(*gem, Vector3(-4, 0, -2));
  // Out of the camera's view it is not on screen.
  far->transform()->SetPosition({-30, 0, 40});
  m.RunFrames(1);
  EXPECT_FALSE(AutopilotBrain::NearestGemOnScreen({0, 0, 0}).has_value());
}

// A bot walking to and fro across the player's front: the autopilot leads its throws (aimed
// ahead of the bot, where it is when they arrive, not where it stands), and they meet it.
TEST(Autopilot, ThrowsHitABotWalkingAcrossItsAim) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  std::vector<Character*> bots = m.Bots();
  Character* walker = bots[0];
  for (size_t i = 0; i < bots.size(); ++i) {
    m.Puppet(bots[i]);
    pickups_test::Sturdy(bots[i]);
    if (i > 0) bots[i]->PlaceAt({-9.5f + 1.5f * static_cast<float>(i), 0, 10});  // far away, north
  }
  Character* me = m.Me();
  pickups_test::Sturdy(me);
  me->PlaceAt({0, 0, -8});
  walker->PlaceAt({-6, 0, 1});
  int throws = 0;  // (the slot is also announced at a spawn, and nobody spawns here)
  me->weapon->onSlotsUpdated.Add([&](WeaponInSlot&) { ++throws; });
  const int64_t full = walker->perksProgress->health;
  AutopilotOn pilot;
  float east = 1;
  int moving = 0, ahead = 0;  // frames the walker moves; of those, frames the aim leads it
  m.RunUntil([&] {
    const float x = walker->transform()->position().x;
    if (x > 6) east = -1;
    if (x < -6) east = 1;
    walker->bot->Move = {east, 0};
    if (AutopilotBrain* brain = Autopilot::Brain(); brain && std::abs(walker->velocity.x) > 1) {
      ++moving;
      const float lead = brain->aimPoint(*walker).x - x;
      if (lead * walker->velocity.x > 0 && std::abs(lead) > 0.2f) ++ahead;
    }
    return false;
  }, 12, "");
  ASSERT_GT(moving, 100);
  EXPECT_GE(ahead, moving * 9 / 10) << "aimed ahead of the walker, not where it stands";
  const int hits = GameCore::MinePlayerStats->Hits;
  EXPECT_GE(throws, 4);
  EXPECT_GE(hits, 2);
  EXPECT_GE(2 * hits, throws) << "half of the throws meet the walker at least";
  EXPECT_LT(walker->perksProgress->health, full);
}
