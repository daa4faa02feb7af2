/*
 * Keeps one number, scale, and derives both the transform's x and y scale and the radius of the
 * tests from it, so the two shrink together. Init must run first: it sets the centre and the
 * transform reference without which Update returns at once.
 */
#include "match/BattleRoyaleRing.h"

#include <algorithm>

#include "core/Utils.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "match/GameStates.h"

namespace Kelvane {

void BattleRoyaleRing::Init() {
  t_ = transform();
  const int n = static_cast<int>(spawnPoints.size());
  // No draw without entries: the centre stays at the origin.
  randomCenter = {};
  if (n > 0) {
    // With 4 present entries and start 2 the walk visits 2, 3, 0, 1, so entry 1 becomes the
    // centre.
    const int start = eng::Random::Range(0, n);
    // The walk does not stop early: the last present entry visited wins.
    for (int i = 0; i < n; ++i)
      if (eng::Transform* p = spawnPoints[static_cast<size_t>((start + i) % n)].get()) randomCenter = p->position();
  }
  scale = startScale;
  transform()->SetPosition(randomCenter);
  const eng::Vector3 s = transform()->localScale();
  transform()->SetLocalScale({scale, scale, s.z});
  startScaling = false;
}

bool BattleRoyaleRing::IsOutside(eng::Vector3 p) const { return !Utils::CheckPlanarDistance(p, randomCenter, radius()); }

// A missing transform counts as outside.
bool BattleRoyaleRing::IsOutside(const eng::Transform* p) const { return !p || IsOutside(p->position()); }

bool BattleRoyaleRing::IsNotCloserThan(const eng::Transform* p, float percentage) const {
  return !p || !Utils::CheckPlanarDistance(p->position(), randomCenter, radius() * percentage);
}

void BattleRoyaleRing::Update() {
  if (!t_ || !GameCore::States || GameCore::States->state != GameState::Game) return;
  if (!GameCore::Me || GameCore::Me->isCharOnIsland) return;
  // Once set, the flag stays until the next Init, so a later change of the character count cannot
  // stop the shrinking.
  if (!startScaling) {
    if (GameCore::TargetGameMode == Kelvane::GameMode::BattleRoyale)
      startScaling = true;
    else if (GameCore::TargetGameMode == Kelvane::GameMode::Arena && GameCore::GameMode &&
             GameCore::GameMode->LeftPlayers < 13)
      startScaling = true;
    if (!startScaling) return;
  }
  // With the default values the scale falls from 200 to 40 in 160 seconds, and the radius from 26
  // to 5.2.
  scale = std::max(minScale, scale - eng::Time::deltaTime() * scaleSpeed);
  const eng::Vector3 s = transform()->localScale();
  transform()->SetLocalScale({scale, scale, s.z});
}

}  // namespace Kelvane
