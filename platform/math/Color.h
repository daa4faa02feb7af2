/*
 * Provides plain value types: a float colour, a 2D rectangle stored as minimum corner plus size,
 * and a 3D box stored as centre plus half size. Values are stored as given, and colour channels
 * are clamped only when they are turned into bytes. The two shapes treat their borders
 * differently, since the rectangle leaves out its maximum edges while the box includes its own.
 */
#pragma once
// RGBA colour with float channels in 0..1, and rectangles.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/math/Vector.h"

namespace eng {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  // Transparent black, so a Lerp from here to white passes through half-transparent grey.
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  static Color Lerp(Color x, Color y, float t) {
    t = Mathf::Clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // Exact float comparison: two colours that give the same bytes can still compare unequal.
  constexpr bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  constexpr bool operator!=(const Color& o) const { return !(*this == o); }
  // Adding 0.5 turns the truncating cast into rounding: 0.5 gives 127.5 + 0.5 = 128. The clamp
  // comes first so that a channel such as 1.2 gives 255 instead of overflowing the byte.
  uint8_t R8() const { return static_cast<uint8_t>(Mathf::Clamp01(r) * 255.0f + 0.5f); }
  uint8_t G8() const { return static_cast<uint8_t>(Mathf::Clamp01(g) * 255.0f + 0.5f); }
  uint8_t B8() const { return static_cast<uint8_t>(Mathf::Clamp01(b) * 255.0f + 0.5f); }
  uint8_t A8() const { return static_cast<uint8_t>(Mathf::Clamp01(a) * 255.0f + 0.5f); }
  // "#RRGGBB" or "#RRGGBBAA" (the '#' optional); nullopt when malformed.
  static std::optional<Color> FromHex(std::string_view hex);
  // "RRGGBB" upper case, as colour markup expects.
  std::string ToHexRGB() const;
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
  constexpr Vector2 min() const { return {x, y}; }
  constexpr Vector2 max() const { return {x + width, y + height}; }
  constexpr Vector2 size() const { return {width, height}; }
  // Half-open, so a point on the border shared by two adjacent rectangles belongs to just one: (0,
  // 0, 10, 10) contains x = 0 but not x = 10. Zero or negative sizes contain nothing.
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  constexpr bool Overlaps(const Rect& o) const {
    // Strict comparisons, so rectangles that merely touch along an edge do not overlap.
    return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
  }
  constexpr bool operator==(const Rect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

// Axis-aligned box in world space.
struct Bounds {
  // Extents are half sizes: centre y = 1 with extent 1 spans 0 to 2.
  Vector3 center, extents;
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.0f; }
  bool Contains(Vector3 p) const {
    Vector3 a = min(), b = max();
    return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
  }
};

}  // namespace eng
