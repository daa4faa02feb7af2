#pragma once
// A character's equipped weapon: which weapon it is (its record and look), how long a reload
// takes and how far the reload has run, the damage of one hit and how far a throw flies before
// perks. CharWeapon makes a new one at every SetWeapon; the throw patterns and the bot brains
// read it.
#include <cmath>
#include <optional>

#include "data/WeaponsData.h"
#include "match/PerksProgress.h"

namespace Kelvane {

// A perk's value for the weapon's sums: the table's value at the character's level, or the
// value the perk has without any level (NeutralPerkValue) when the table does not hold it, so
// a missing entry never turns a speed, a delay or a damage into 0.
inline float PerkValueOrNeutral(const PerksProgress* progress, PerkType type) {
  if (!progress || !progress->progress.count(type)) return NeutralPerkValue(type);
  return progress->GetPerkValue(type);
}
// The same for a perk's value factor (1 when the table does not hold the perk).
inline float PerkFactorOrNeutral(const PerksProgress* progress, PerkType type) {
  if (!progress || !progress->progress.count(type)) return 1.0f;
  return progress->GetPerkValueFactor(type);
}
inline int PerkLevel(const PerksProgress* progress, PerkType type) {
  return progress ? progress->GetPerkLevel(type) : 0;
}

struct WeaponInSlot {
  // Copies of the weapon's record and look; both absent for an empty slot (weapon id 0 or
  // below). An id the catalogue lacks gives its empty records (id 0, no models).
  std::optional<WeaponData> data;
  std::optional<WeaponView> view;
  float shotDelay = 0;         // seconds between throws without perks: 1 / shots per second
  float shotDelayCounter = 0;  // seconds until the next throw; 0 or below: reloaded
  float damage = 0;            // one hit before perks
  float distance = 0;          // travel of a throw before perks, world units
  // A throw that could not leave was reported for this slot (one error line per slot).
  bool volleyErrorLogged = false;

  bool empty() const { return !data.has_value(); }
  // The weapon is back in the hand: the bots throw only then.
  bool hasWeaponInHands() const { return shotDelayCounter <= 0; }
  // The reload with the ReloadSpeed perk (a progress without that perk reloads in shotDelay).
  float GetShotDelayWithPerk(const PerksProgress* progress) const {
    if (!progress || !progress->progress.count(PerkType::ReloadSpeed)) return shotDelay;
    return shotDelay * progress->shotDelayWithPerk();
  }
  // How much of the reload has run, for the reload bar: 1 - counter / delay with perk (a hair
  // above 1 once reloaded). Without a usable delay (0, or endless) it reads 1 when reloaded and
  // 0 while not: never a division by zero.
  float ReloadFraction(const PerksProgress* progress) const {
    const float delay = GetShotDelayWithPerk(progress);
    if (!(delay > 0) || !std::isfinite(delay)) return shotDelayCounter <= 0 ? 1.0f : 0.0f;
    return 1.0f - shotDelayCounter / delay;
  }
};

}  // namespace Kelvane
