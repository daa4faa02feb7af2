#pragma once
// One character's growth inside a match: match experience and level, perk levels and the perk
// values they give, health and maximum health. A character is dead exactly when health is 0.
//
// Values are looked up in the perk table on every read; only the ReloadSpeed value is cached
// (shotDelayWithPerk, refreshed at construction, at every upgrade and at a copy).
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "data/PerksData.h"
#include "match/CharConfig.h"
#include "platform/engine/Event.h"

namespace Kelvane {

class Character;

class PerksProgress {
 public:
  // Raised by Upgrade and CopyFrom with the perk and its new level.
  eng::Event<PerkType, int> onUpgraded;
  // Level by perk: every type of the perk table, each at 0 at first.
  std::map<PerkType, int> progress;
  int totalLevel = 0;  // upgrades taken
  int64_t health = 0, maxHealth = 0;
  int gameExp = 0;    // toward the next level
  int gameLevel = 0;  // from 0
  bool adsRespawnTaken = false;
  int hardRespawnsTaken = 0;
  // The character's config (shared: the character sets its stats after making this record).
  std::shared_ptr<CharConfig> charConfig;

  // The perk table defaults to the game data's; tests may pass their own.
  explicit PerksProgress(std::shared_ptr<CharConfig> config, std::shared_ptr<const PerksData> table = {});

  float shotDelayWithPerk() const { return shotDelayWithPerk_; }
  const PerksData& table() const { return *table_; }

  int GetPerkLevel(PerkType t) const;
  // The value at the perk's level (the last entry beyond the table); 0 for a type not held.
  float GetPerkValue(PerkType t) const;
  // upgrades[0] x ... x upgrades[level] (indices held within the table); 0 for a type not held.
  float GetPerkValueFactor(PerkType t) const;
  // One level more of a held type (raises onUpgraded); a type not held changes nothing.
  void Upgrade(PerkType t);
  void AddRandomPerk();
  void levelUpWithRandomPerk();
  // Raises the match level to `level` (never lowers it), one random perk per level gained.
  void SetGameLevel(int level);
  // Experience from the current level to the next (at least 1).
  int targetExp() const;
  // Adds match experience (Arena matches only); returns the levels gained. Bots take a random
  // perk per level; the player chooses through the perk popup.
  int AddExp(int exp, bool isBot);
  // New maximum from the MaxHealth perk and the match level; the health fraction stays.
  void updateMaxHealth();
  void updateCachedValues() { shotDelayWithPerk_ = GetPerkValue(PerkType::ReloadSpeed); }
  // The run carried to the next arena: health, experience, level, revive counts and perk levels.
  void CopyFrom(const PerksProgress& from);
  // The value shown beside a perk in the perk choice ("" for perks without one).
  std::string GetValueForUI(PerkType perk, const Character* forChar) const;

 private:
  std::shared_ptr<const PerksData> table_;
  float shotDelayWithPerk_ = 0;
};

}  // namespace Kelvane
