// Math helpers, clocks, random sources and JSON records.
#include <gtest/gtest.h>

#include "harness/GameHarness.h"
#include "platform/engine/Json.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"

using namespace eng;

// Half-even rounding sends a tie to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -3.5 gives
// -4, where truncation gives -3. The value 1e19 is above INT64_MAX, about 9.22e18, so both
// functions must clamp it.
TEST(Rounding, HalfEvenAndTruncation) {
  struct Case {
    double v;
    int64_t even, trunc;
  };
  for (Case c : {Case{2.5, 2, 2}, Case{3.5, 4, 3}, Case{-2.5, -2, -2}, Case{-3.5, -4, -3}, Case{2.4999, 2, 2},
                 Case{2.9, 3, 2}, Case{-2.9, -3, -2}, Case{0.5, 0, 0}, Case{1.5, 2, 1}, Case{1e19, INT64_MAX, INT64_MAX}}) {
    EXPECT_EQ(RoundHalfEven(c.v), c.even) << c.v;
    EXPECT_EQ(TruncateToward0(c.v), c.trunc) << c.v;
  }
  // Converting NaN to an integer is undefined in C++, so it needs a defined result of its own.
  EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
}

TEST(QuaternionMath, EulerLookRotationAndRotateTowards) {
  Quaternion yaw = Quaternion::Euler(0, 90, 0);
  Vector3 f = yaw * Vector3::forward();
  EXPECT_NEAR(f.x, 1, 1e-5);
  EXPECT_NEAR(f.z, 0, 1e-5);
  for (Vector3 e : {Vector3{10, 20, 30}, Vector3{0, 270, 0}, Vector3{45, 0, 0}}) {
    // Different Euler triples can describe one rotation, so the test compares the angle between
    // the two rotations and not the three numbers.
    Vector3 back = Quaternion::Euler(e).eulerAngles();
    EXPECT_LT(Quaternion::Angle(Quaternion::Euler(back), Quaternion::Euler(e)), 0.05f) << e;
  }
  Quaternion look = Quaternion::LookRotation({-1, 0, 0});
  Vector3 lf = look * Vector3::forward();
  EXPECT_NEAR(lf.x, -1, 1e-5);
  Quaternion step = Quaternion::RotateTowards(Quaternion::identity(), yaw, 30);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), step), 30, 0.01);
  // The rotations are 90 degrees apart, so a limit of 200 must stop at the target and not
  // overshoot.
  EXPECT_EQ(Quaternion::RotateTowards(Quaternion::identity(), yaw, 200), yaw);
  // The dot product with the normal is -1, so subtracting twice that along the normal turns z from
  // -1 into 1.
  Vector3 r = Vector3::Reflect({1, 0, -1}, {0, 0, 1});
  EXPECT_EQ(r, (Vector3{1, 0, 1}));
}

TEST(QuaternionMath, SignFlippedRotationsAreEqualAndRotateTowardsLandsOnTheTarget) {
  Quaternion q = Quaternion::Euler(0, 20, 0);
  // Negating all four components gives the same rotation, so equality has to accept both signs.
  Quaternion neg{-q.x, -q.y, -q.z, -q.w};
  EXPECT_EQ(q, neg);
  EXPECT_NE(q, Quaternion::Euler(0, 21, 0));
  // Once the step covers the remaining angle the very target comes back, also when it is the
  // sign-flipped form of the nearer rotation.
  for (Quaternion target : {q, neg}) {
    // The remaining angle is 10 degrees. A limit of 10.01 just covers it, with a little room for
    // float error.
    for (float maxDeg : {10.01f, 360.0f}) {
      Quaternion r = Quaternion::RotateTowards(Quaternion::Euler(0, 10, 0), target, maxDeg);
      EXPECT_EQ(r.x, target.x);
      EXPECT_EQ(r.y, target.y);
      EXPECT_EQ(r.z, target.z);
      EXPECT_EQ(r.w, target.w) << maxDeg;
    }
    // Four of the 10 degrees are used, so the yaw ends at 14 for either sign of the target.
    Quaternion half = Quaternion::RotateTowards(Quaternion::Euler(0, 10, 0), target, 4);
    EXPECT_NEAR(half.eulerAngles().y, 14, 1e-3);
  }
}

TEST(ColorMath, HexRoundTrip) {
  auto c = Color::FromHex("#FF8000");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->ToHexRGB(), "FF8000");
  EXPECT_FALSE(Color::FromHex("#GG0000"));
  EXPECT_FALSE(Color::FromHex("#FFF"));
}

TEST(ClockTicks, CivilConversions) {
  struct Case {
    int y, m, d, hh, mm, ss;
    int64_t ticks;
    int dow;
  };
  // Ticks count from the first day of year 1, and dayOfWeek counts from Sunday as 0, so that
  // Monday gives 1. The last row is a leap day in a century year, which exists because 2000 is
  // divisible by 400.
  for (Case c : {Case{1, 1, 1, 0, 0, 0, 0, 1}, Case{1970, 1, 1, 0, 0, 0, Clock::UnixEpochTicks, 4},
                 Case{2000, 2, 29, 12, 0, 0, 630874224000000000, 2}}) {
    EXPECT_EQ(Clock::FromCivil(c.y, c.m, c.d, c.hh, c.mm, c.ss), c.ticks);
    auto civ = Clock::ToCivil(c.ticks);
    EXPECT_EQ(civ.year, c.y);
    EXPECT_EQ(civ.month, c.m);
    EXPECT_EQ(civ.day, c.d);
    EXPECT_EQ(civ.hour, c.hh);
    EXPECT_EQ(civ.dayOfWeek, c.dow);
  }
}

TEST(ClockTicks, ManualClockFollowsFramesAndLocalOffset) {
  kvtest::EngineHarness h;
  int64_t t0 = Clock::UtcNowTicks();
  h.RunFrames(60);
  // Sixty frames add up to one second. The tolerance of 10 ticks allows for rounding in the frame
  // steps.
  EXPECT_NEAR(static_cast<double>(Clock::UtcNowTicks() - t0), 1.0 * Clock::TicksPerSecond, 10.0);
  Clock::SetLocalOffsetMinutes(180);
  // Exact equality works because the manual clock does not move between the two reads.
  EXPECT_EQ(Clock::LocalNowTicks() - Clock::UtcNowTicks(), 180LL * 60 * Clock::TicksPerSecond);
}

TEST(RandomSource, SeededAndBounded) {
  Rng a(7), b(7);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.NextU32(), b.NextU32());
  Rng r(3);
  bool sawLow = false;
  for (int i = 0; i < 2000; ++i) {
    // The integer form excludes its upper bound, while the float form below may return it.
    int v = r.Range(0, 3);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 3);
    sawLow |= v == 0;
    float f = r.Range(-1.0f, 1.0f);
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 1.0f);
  }
  EXPECT_TRUE(sawLow);
  EXPECT_EQ(r.Range(5, 5), 5);
  // A reversed range is treated like an empty one and gives the first argument.
  EXPECT_EQ(r.Range(5, 2), 5);
  // The cosmetic stream does not move the main one.
  Random::InitState(11);
  // The same seed is used twice. Cosmetic draws are made only before the second value, so equal
  // results show that they left the main stream alone.
  int first = Random::Range(0, 1000000);
  Random::InitState(11);
  for (int i = 0; i < 10; ++i) Random::Cosmetic().NextU32();
  EXPECT_EQ(Random::Range(0, 1000000), first);
}

namespace {
enum class Kind { A = 0, B = 1, C = 2 };
struct Inner {
  int x = 1;
  std::string s = "d";
  KV_JSON(Inner, x, s)
};
// Most defaults differ from zero, so a test can tell a kept default from a value that was merely
// cleared.
struct Record {
  int64_t money = 5;
  int small = 3;
  float f = 0.5f;
  bool flag = false;
  Kind kind = Kind::A;
  std::vector<int> list{1};
  std::vector<Inner> inners;
  std::unique_ptr<Inner> part;
  std::optional<Inner> maybe;
  std::map<std::string, int> dict;
  KV_JSON(Record, money, small, f, flag, kind, list, inners, part, maybe, dict)
};
}  // namespace

TEST(JsonRecords, AbsentNullUnknownAndExactInt64) {
  Record r;
  std::string err;
  ASSERT_TRUE(JsonTryReadText(
      R"({"money":9007199254740993,"kind":2,"list":null,"inners":[{"x":4},{}],"part":{"s":"p"},"maybe":null,"unknown":[1,2],"flag":1})",
      r, &err))
      << err;
  // This is 2^53 + 1, which a double cannot hold. Parsing through double would give a value ending
  // in 992.
  EXPECT_EQ(r.money, 9007199254740993LL);
  EXPECT_EQ(r.small, 3);  // absent: default
  EXPECT_EQ(r.kind, Kind::C);
  EXPECT_EQ(r.list, (std::vector<int>{1}));  // null: default kept
  ASSERT_EQ(r.inners.size(), 2u);
  EXPECT_EQ(r.inners[0].x, 4);
  // An empty object still adds an element, built from the defaults of Inner.
  EXPECT_EQ(r.inners[1].s, "d");
  ASSERT_TRUE(r.part);
  EXPECT_EQ(r.part->s, "p");
  EXPECT_FALSE(r.maybe);
  // The number 1 is accepted for a bool field.
  EXPECT_TRUE(r.flag);

  std::string text = ToJsonText(r);
  EXPECT_NE(text.find("\"money\":9007199254740993"), std::string::npos);
  EXPECT_NE(text.find("\"maybe\":null"), std::string::npos);
  EXPECT_LT(text.find("\"money\""), text.find("\"small\""));  // field order kept
  Record back;
  ASSERT_TRUE(JsonTryReadText(text, back));
  EXPECT_EQ(back.money, r.money);

  Record bad;
  EXPECT_FALSE(JsonTryReadText(R"({"small":"seven"})", bad, &err));
  // The error text must name the field that failed.
  EXPECT_NE(err.find("small"), std::string::npos);
  EXPECT_FALSE(JsonTryReadText("{not json", bad, &err));
}
