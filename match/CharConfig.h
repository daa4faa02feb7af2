#pragma once
// A character's base stats for one life (fresh at creation, at every first spawn and at every
// spawn of a bot): the defaults below, then the worn equipment's stats through setStats.
#include <cstdint>
#include <vector>

#include "data/Equipment.h"

namespace Kelvane {

struct CharConfig {
  int64_t baseHealth = 100;  // maximum health before perks and match levels
  float shotsPerSecond = 1;  // weapon delay
  int64_t baseDamage = 100;  // weapon damage
  float moveSpeed = 4;       // units per second
  float bulletSpeed = 6.5f;
  float bulletDistance = 10;
  float critChance = 0.1f;
  float critFactor = 1.5f;
  int punchDamage = 0;
  int healFromBottle = 100;
  std::vector<EquipPerk> perks;  // the equipment's perks (none by default)

  // Back to the defaults above.
  void SetBaseValues() { *this = CharConfig{}; }
  // Health, move speed, shots per second, damage and perks from the equipment's stats.
  void setStats(const StatsContainer& stats) {
    baseHealth = stats.health;
    moveSpeed = stats.moveSpeed;
    shotsPerSecond = stats.shotsPerSecond;
    baseDamage = stats.damage;
    perks = stats.perks ? *stats.perks : std::vector<EquipPerk>{};
  }
};

}  // namespace Kelvane
