/*
 * Builds the list of shots for one throw from the perk levels alone, and holds the four fixed gift
 * directions. The main fan is laid first, then the side pair, then the back shot, so a shot's
 * place in the volley follows that order. No state is kept between throws.
 */
#include "match/ThrowPatterns.h"

#include <algorithm>

namespace Kelvane {

namespace {
constexpr eng::Vector3 kAhead{0, 0, 1};
// normalise(F + 0.2 R) and normalise(F - 0.2 R).
eng::Vector3 fanned(float towardRight) { return eng::Vector3{towardRight * 0.2f, 0, 1}.normalized(); }
}  // namespace

Volley ThrowPattern(const VolleyPerks& perks) {
  Volley v;
  const int level = std::max(0, perks.extraBullet);
  // Taken from the level before the switch caps it at 3: level 5 still sends four shots, each with
  // factor 5.
  const float factor = static_cast<float>(std::max(1, level));
  // Writes without a bounds check. The fullest volley is 4 + 2 + 1 = 7 shots, exactly kMaxShots,
  // so another shot needs a larger array.
  auto add = [&v](float side, eng::Vector3 dir, float f) { v.shots[static_cast<size_t>(v.count++)] = {side, dir, f}; };
  switch (std::min(level, 3)) {
    case 0:
      add(0, kAhead, factor);
      break;
    case 1:
      add(0.35f, kAhead, factor);
      add(-0.35f, kAhead, factor);
      break;
    case 2:
      add(0, kAhead, factor);
      add(0.4f, fanned(1), factor);
      add(-0.4f, fanned(-1), factor);
      break;
    default:
      add(0.17f, kAhead, factor);
      add(-0.17f, kAhead, factor);
      add(0.4f, fanned(1), factor);
      add(-0.4f, fanned(-1), factor);
      break;
  }
  if (perks.sidesLevel >= 1) {
    add(0, {1, 0, 0}, perks.sidesFactor);
    add(0, {-1, 0, 0}, perks.sidesFactor);
  }
  if (perks.backLevel >= 1) add(0, {0, 0, -1}, perks.backFactor);
  return v;
}

const std::array<eng::Vector3, 4>& GiftDirections() {
  static const std::array<eng::Vector3, 4> dirs{eng::Vector3{1, 0, 0}, eng::Vector3{-1, 0, 0}, eng::Vector3{0, 0, 1},
                                                eng::Vector3{0, 0, -1}};
  return dirs;
}

}  // namespace Kelvane
