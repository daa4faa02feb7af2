#pragma once
// Small helpers of the pickup and contact tests (World1_Arena0 unless said otherwise: a 22 x 22
// floor around the origin, a trap at the origin, power-up stands at (-7, 0) and (7, 0), the end
// island north of z = 15).
#include <string>
#include <vector>

#include "core/Core.h"
#include "core/PoolController.h"
#include "core/Utils.h"
#include "harness/MatchFixture.h"
#include "match/Character.h"
#include "match/CharacterRotatingWeapon.h"
#include "match/GameCore.h"
#include "match/MatchPieces.h"

namespace pickups_test {

using namespace Kelvane;

// The bots stand still (puppets that neither walk nor throw) out of the way on the west rim.
inline void ParkBots(kvtest::MatchHarness& m) {
  int i = 0;
  for (Character* b : m.Bots()) {
    m.Puppet(b);
    b->PlaceAt({-9.5f, 0, -9.0f + 3.0f * static_cast<float>(i++)});
  }
}

// Lots of health, so that a test's hits do not kill.
inline void Sturdy(Character* c, int64_t health = 10000) { c->perksProgress->maxHealth = c->perksProgress->health = health; }

inline void Upgrade(Character* c, PerkType perk, int levels) {
  for (int i = 0; i < levels; ++i) c->perksProgress->Upgrade(perk);
}

// No gems anywhere and no refill: a test places the gems it needs.
inline void ClearGems(BonusesSpawner* b) {
  b->isEnabled = false;
  for (int x = b->minx; x <= b->maxx; ++x)
    for (int z = b->minz; z <= b->maxz; ++z) b->TryToGetPoint(x, z);
}

// A gem of the first template right on cell (x, z).
inline eng::GameObject* PutGem(BonusesSpawner* b, int x, int z) {
  eng::GameObject* gem = Core::GetFromPool(b->pointPrefabs.front());
  if (!gem) return nullptr;
  gem->transform()->SetPosition({static_cast<float>(x), BonusesSpawner::kHeight, static_cast<float>(z)});
  b->points[Utils::Pairing(x, z)] = gem;
  b->pointsNumber += 1;
  return gem;
}

inline PoolController* PoolOf(const std::string& templ) {
  auto it = Core::Instance->pools.find(templ);
  return it == Core::Instance->pools.end() ? nullptr : it->second.get();
}

// Every instance of the pool exists and is back in it (free and switched off).
inline ::testing::AssertionResult AllBack(const std::string& templ) {
  PoolController* pool = PoolOf(templ);
  if (!pool) return ::testing::AssertionFailure() << "no pool " << templ;
  for (size_t i = 0; i < pool->instanses.size(); ++i) {
    if (!pool->instanses[i]) return ::testing::AssertionFailure() << templ << " " << i << " was destroyed";
    if (!pool->isFree[i] || pool->instanses[i]->activeSelf())
      return ::testing::AssertionFailure() << templ << " " << i << " is still out";
  }
  return ::testing::AssertionSuccess();
}

inline HealthItem* OnlyItem() {
  auto& items = GameCore::Healths->healthOnBoard;
  return items.size() == 1 ? items.front().get() : nullptr;
}

}  // namespace pickups_test
