/*
 * Stateless float helpers that the vector, colour and rotation code builds on, plus conversions
 * from double to integers that saturate instead of overflowing. The angle functions work in
 * degrees and rest on Repeat, which brings a difference into one turn before the shorter direction
 * is picked.
 */
#pragma once
// Scalar helpers: clamping, interpolation, angles, and the two float-to-integer conversions
// the game uses (round half to even, truncate toward zero).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace eng {

struct Mathf {
  static constexpr float PI = 3.14159265358979323846f;
  static constexpr float Deg2Rad = PI / 180.0f;
  static constexpr float Rad2Deg = 180.0f / PI;
  // The smallest normal float, not the rounding step near 1, so it is far too small to serve as a
  // general comparison tolerance.
  static constexpr float Epsilon = 1.17549435e-38f;

  static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
  static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  static float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
  static float MoveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
  }
  // Signed shortest difference between two angles in degrees, in [-180, 180].
  static float DeltaAngle(float a, float b) {
    // From 350 to 10 the raw difference is -340, which Repeat turns into 20. From 10 to 350 it is
    // 340, which becomes -20 below.
    float d = Repeat(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
  }
  // Floor makes negative input wrap upwards: -30 with length 360 gives 330. The clamp absorbs
  // rounding error at either end.
  static float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
  static float MoveTowardsAngle(float cur, float target, float maxDelta) {
    float d = DeltaAngle(cur, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // Aims at cur + d, not target, so the step takes the short way. The result is not wrapped: 350
    // towards 10 by 15 gives 365.
    return MoveTowards(cur, cur + d, maxDelta);
  }
  static bool Approximately(float a, float b) {
    // The tolerance scales with the larger value, about 0.001 at 1000. The tiny floor lets 0 match
    // 0 under the strict comparison.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
  }
  static float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
};

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
inline int64_t RoundHalfEven(double v) {
  if (!std::isfinite(v)) return 0;
  double r = std::nearbyint(v);  // default rounding mode is to-nearest-even
  // Casting a double beyond the int64 range is undefined, so values from just under 2^63 saturate
  // first. Infinities never get here; they return 0 like NaN.
  if (r >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (r <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}
inline int RoundHalfEvenToInt(double v) {
  int64_t r = RoundHalfEven(v);
  return static_cast<int>(std::clamp<int64_t>(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Truncation toward zero (2.9 -> 2, -2.9 -> -2), saturating at the int64 range.
inline int64_t TruncateToward0(double v) {
  if (!std::isfinite(v)) return 0;
  if (v >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (v <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}
inline int TruncateToInt(double v) {
  int64_t r = TruncateToward0(v);
  return static_cast<int>(std::clamp<int64_t>(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace eng
