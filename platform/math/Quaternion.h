#pragma once
// Rotations. Left-handed, Y up, Z forward; Euler angles in degrees applied Z, then X, then Y
// (so a yaw-only rotation is Euler(0, yaw, 0) and turns +Z towards +X for positive yaw).
#include <cmath>

#include "platform/math/Vector.h"

namespace eng {

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

  static Quaternion AngleAxis(float degrees, Vector3 axis);
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
  // Rotation whose forward (+Z) looks along `forward` with `up` as close to up as possible.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  // Turns `from` toward `to` by at most maxDegrees; gives `to` itself once it is reached.
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
  static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Angle in degrees between two rotations.
  static float Angle(Quaternion a, Quaternion b);

  Quaternion normalized() const;
  // Euler angles in degrees, each in [0, 360).
  Vector3 eulerAngles() const;

  Quaternion operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vector3 operator*(Vector3 v) const;
  // q and -q are the same rotation: they compare equal.
  bool operator==(const Quaternion& o) const { return std::fabs(Dot(*this, o)) > 0.999999f; }
  bool operator!=(const Quaternion& o) const { return !(*this == o); }
};

}  // namespace eng
