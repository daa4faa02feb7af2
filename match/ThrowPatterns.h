#pragma once
// How many projectiles one throw sends, from where and which way, by the thrower's perks.
//
// Shots are given in the thrower's own frame: `side` is the start point's offset along its
// right (R), `direction` is (along R, 0, along its forward F), of length 1. The main volley has
// min(L + 1, 4) projectiles for an ExtraBullet level L, each with damage factor max(1, L):
//   L = 0:  (P, F)
//   L = 1:  (P + 0.35 R, F); (P - 0.35 R, F)
//   L = 2:  (P, F); (P + 0.4 R, F + 0.2 R); (P - 0.4 R, F - 0.2 R)
//   L >= 3: (P + 0.17 R, F); (P - 0.17 R, F); (P + 0.4 R, F + 0.2 R); (P - 0.4 R, F - 0.2 R)
// (the fanned ones normalised: about 11.3 degrees off F). FiremodeSides adds (P, R) and (P, -R)
// with its perk value as factor, FiremodeBack adds (P, -F) likewise.
#include <array>

#include "platform/math/Vector.h"

namespace Kelvane {

struct ThrowShot {
  float side = 0;          // start point: P + side x R
  eng::Vector3 direction;  // (R, 0, F) parts, unit length
  float damageFactor = 1;
};

struct Volley {
  static constexpr int kMaxShots = 7;
  std::array<ThrowShot, kMaxShots> shots{};
  int count = 0;
};

struct VolleyPerks {
  int extraBullet = 0;        // ExtraBullet level
  int sidesLevel = 0;         // FiremodeSides level
  float sidesFactor = 1;      // its value
  int backLevel = 0;          // FiremodeBack level
  float backFactor = 1;       // its value
};

Volley ThrowPattern(const VolleyPerks& perks);

// The four projectiles of a gift: along the world's +X, -X, +Z and -Z, in that order.
const std::array<eng::Vector3, 4>& GiftDirections();

}  // namespace Kelvane
