/*
 * Supplies the 2D and 3D vector arithmetic used by the rectangles, rotations and navigation code.
 * Operations return new values, apart from the compound assignments and Normalize, which change
 * the vector in place. Methods that need a direction or a ratio treat very short vectors as having
 * none and return zero or the input, so callers can test for that result instead of for NaN.
 * Angles are in degrees.
 */
#pragma once
// 2D and 3D vectors. The match is played on the X/Z ground plane; Y is up.
#include <cmath>
#include <ostream>

#include "platform/math/Mathf.h"

namespace eng {

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }
  static constexpr Vector2 up() { return {0, 1}; }
  static constexpr Vector2 right() { return {1, 0}; }

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  // There is no check for zero here: dividing by 0 gives infinities or NaN, so the methods below
  // test the length first.
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
  // Exact comparison, with no tolerance for rounding; compare a Distance with a small limit for
  // computed positions.
  constexpr bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
  constexpr bool operator!=(const Vector2& o) const { return !(*this == o); }

  float magnitude() const { return std::sqrt(x * x + y * y); }
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  Vector2 normalized() const {
    float m = magnitude();
    // Lengths up to 1e-5 give the zero vector, so the result has length 1 or exactly 0.
    return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
  }
  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) { t = Mathf::Clamp01(t); return a + (b - a) * t; }
  static Vector2 ClampMagnitude(Vector2 v, float maxLen) {
    float m = v.magnitude();
    // Scales the whole vector so its direction stays: (3, 4) limited to 2.5 becomes (1.5, 2). The
    // m > 0 test matters for a negative limit, where a zero vector would otherwise be divided by
    // its own length.
    return m > maxLen && m > 0 ? v * (maxLen / m) : v;
  }
  static Vector2 MoveTowards(Vector2 cur, Vector2 target, float maxDelta) {
    Vector2 d = target - cur;
    float m = d.magnitude();
    // Returning the target itself makes the last step land exactly, without overshoot or leftover
    // rounding. Otherwise (0, 0) towards (3, 4) by 1 gives (0.6, 0.8).
    if (m <= maxDelta || m == 0.0f) return target;
    return cur + d / m * maxDelta;
  }
  // Angle between two vectors in degrees (0..180).
  static float Angle(Vector2 a, Vector2 b) {
    float den = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (den < 1e-15f) return 0.0f;
    // Rounding can push the ratio of parallel vectors slightly past 1, where acos returns NaN,
    // hence the clamp.
    return std::acos(Mathf::Clamp(Dot(a, b) / den, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
};
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  // Implicit, and it keeps y as y. A Vector2 that holds ground coordinates, with world Z in its y
  // as in the navigation footprints, must be converted by hand.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
  constexpr bool operator!=(const Vector3& o) const { return !(*this == o); }
  // Drops z, and is explicit so that the loss has to be asked for.
  explicit operator Vector2() const { return {x, y}; }

  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  Vector3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
  }
  void Normalize() { *this = normalized(); }

  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Order matters, as swapping the arguments flips the sign. Up crossed with forward gives right,
  // which LookRotation depends on to build its axes.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { t = Mathf::Clamp01(t); return a + (b - a) * t; }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static Vector3 MoveTowards(Vector3 cur, Vector3 target, float maxDelta) {
    Vector3 d = target - cur;
    float m = d.magnitude();
    // The same exact landing as in the 2D version; the zero test keeps a negative maxDelta from
    // dividing by zero when already at the target.
    if (m <= maxDelta || m == 0.0f) return target;
    return cur + d / m * maxDelta;
  }
  // Reflects a direction off a plane with the given normal.
  static Vector3 Reflect(Vector3 dir, Vector3 normal) { return dir - normal * (2.0f * Dot(normal, dir)); }
  static Vector3 Project(Vector3 v, Vector3 onNormal) {
    float s = Dot(onNormal, onNormal);
    // Dividing by the squared length means onNormal need not be unit length: (3, 4, 0) onto (0, 2,
    // 0) gives 8 / 4 = 2, so (0, 4, 0).
    return s < 1e-15f ? Vector3{} : onNormal * (Dot(v, onNormal) / s);
  }
  // Takes away the part along the normal: (3, 4, 0) with normal (0, 2, 0) leaves (3, 0, 0). A zero
  // normal leaves v unchanged.
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 normal) { return v - Project(v, normal); }
  static Vector3 ClampMagnitude(Vector3 v, float maxLen) {
    float m = v.magnitude();
    return m > maxLen && m > 0 ? v * (maxLen / m) : v;
  }
  // Angle between two vectors in degrees (0..180).
  static float Angle(Vector3 a, Vector3 b) {
    float den = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (den < 1e-15f) return 0.0f;
    return std::acos(Mathf::Clamp(Dot(a, b) / den, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
  // Signed angle from a to b around `axis`, in degrees (-180..180).
  static float SignedAngle(Vector3 a, Vector3 b, Vector3 axis) {
    float ang = Angle(a, b);
    // Only the sign of the dot product counts, so axis can have any length. Forward to right about
    // up gives +90, matching positive yaw; parallel and opposite vectors come out as 0 and +180.
    return Dot(axis, Cross(a, b)) < 0 ? -ang : ang;
  }
  // Works per component, so the result may equal neither input: (1, 5, 0) and (3, 2, 0) give (1,
  // 2, 0). When one component is NaN, fmin picks the other.
  static Vector3 Min(Vector3 a, Vector3 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)}; }
  static Vector3 Max(Vector3 a, Vector3 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)}; }
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

inline std::ostream& operator<<(std::ostream& os, Vector2 v) { return os << "(" << v.x << ", " << v.y << ")"; }
inline std::ostream& operator<<(std::ostream& os, Vector3 v) {
  return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

}  // namespace eng
