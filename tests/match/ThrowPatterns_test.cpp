// The throw patterns as a table: how many projectiles leave, from where and which way, with
// which damage factor, by the thrower's ExtraBullet, FiremodeSides and FiremodeBack perks.
#include <gtest/gtest.h>

#include <cmath>

#include "match/ThrowPatterns.h"

using namespace Kelvane;
using eng::Vector3;

namespace {
struct Expected {
  float side;
  Vector3 dir;  // (along R, 0, along F), before normalising
};
struct Case {
  VolleyPerks perks;
  float factor;  // of the main volley
  std::vector<Expected> shots;
};
Vector3 Fan(float r) { return Vector3{r, 0, 1}.normalized(); }
}  // namespace

TEST(ThrowPatterns, CountsStartPointsDirectionsAndFactorsByPerk) {
  const Vector3 F{0, 0, 1};
  const Case cases[] = {
      {{0}, 1, {{0, F}}},
      {{1}, 1, {{0.35f, F}, {-0.35f, F}}},
      {{2}, 2, {{0, F}, {0.4f, Fan(0.2f)}, {-0.4f, Fan(-0.2f)}}},
      {{3}, 3, {{0.17f, F}, {-0.17f, F}, {0.4f, Fan(0.2f)}, {-0.4f, Fan(-0.2f)}}},
      {{5}, 5, {{0.17f, F}, {-0.17f, F}, {0.4f, Fan(0.2f)}, {-0.4f, Fan(-0.2f)}}},
      // Sides and back add their own, with their perk values as factors.
      {{3, 1, 1.5f, 1, 0.75f},
       3,
       {{0.17f, F}, {-0.17f, F}, {0.4f, Fan(0.2f)}, {-0.4f, Fan(-0.2f)}, {0, {1, 0, 0}}, {0, {-1, 0, 0}}, {0, {0, 0, -1}}}},
      {{0, 0, 1, 1, 2}, 1, {{0, F}, {0, {0, 0, -1}}}},
  };
  for (const Case& c : cases) {
    const Volley v = ThrowPattern(c.perks);
    SCOPED_TRACE("ExtraBullet " + std::to_string(c.perks.extraBullet) + ", sides " +
                 std::to_string(c.perks.sidesLevel) + ", back " + std::to_string(c.perks.backLevel));
    ASSERT_EQ(v.count, static_cast<int>(c.shots.size()));
    for (int i = 0; i < v.count; ++i) {
      const ThrowShot& s = v.shots[static_cast<size_t>(i)];
      const Expected& e = c.shots[static_cast<size_t>(i)];
      EXPECT_FLOAT_EQ(s.side, e.side) << i;
      EXPECT_NEAR((s.direction - e.dir).magnitude(), 0, 1e-6f) << i;
      EXPECT_NEAR(s.direction.magnitude(), 1, 1e-6f) << i;
      const bool extra = (c.perks.sidesLevel >= 1 && (e.dir.x == 1 || e.dir.x == -1) && e.dir.z == 0);
      const bool back = e.dir.z == -1;
      const float factor = back ? c.perks.backFactor : extra ? c.perks.sidesFactor : c.factor;
      EXPECT_FLOAT_EQ(s.damageFactor, factor) << i;
    }
  }
  // The fanned ones point about 11.3 degrees off the facing.
  EXPECT_NEAR(std::atan2(Fan(0.2f).x, Fan(0.2f).z) * 180 / 3.14159265f, 11.31f, 0.01f);
}

TEST(ThrowPatterns, GiftsLeaveAlongTheWorldAxesInOrder) {
  const auto& d = GiftDirections();
  EXPECT_EQ(d[0], Vector3(1, 0, 0));
  EXPECT_EQ(d[1], Vector3(-1, 0, 0));
  EXPECT_EQ(d[2], Vector3(0, 0, 1));
  EXPECT_EQ(d[3], Vector3(0, 0, -1));
}
