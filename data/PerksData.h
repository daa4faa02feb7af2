#pragma once
// The perk table ("Data/PerksData"): one record per perk kind with its value by perk level.
#include <map>
#include <string>
#include <vector>

#include "data/DataCommon.h"

namespace Kelvane {

class PerksProgress;

// The perks a character gains in a match (values are stored in data and saves).
enum class PerkType : int {
  None = 0,
  ThrowDistance = 1,
  BulletSpeed = 2,
  ReloadSpeed = 3,
  BulletSize = 4,
  MoveSpeed = 5,
  Removed1 = 6,
  BulletPlayersPenetration = 7,
  BulletObstaclesPenetration = 8,
  BulletPlayerRebound = 9,
  BulletObstaclesRebound = 10,
  ExtraBullet = 11,
  FiremodeSides = 12,
  FiremodeBack = 13,
  BulletWithAimAssist = 14,
  BulletPoison = 15,
  BulletElectric = 16,
  MaxHealth = 17,
  Damage = 18,
  CritChance = 19,
  Punch = 20,
  RotatingWeapon1 = 21,
  Explosion = 22,
  BonusGold = 23,
  BonusExp = 24,
  BonusInGameExp = 25,
  HealOverTime = 26,
  LowerDamageFromWeapons = 27,
  LowerDamageFromPunches = 28,
  LowerDamageFromTraps = 29,
  LowerDamageFromPoison = 30,
  CandyPoison = 31,
  GiftForEveryone = 32,
};
inline constexpr int kPerkTypeCount = 33;

// The value a perk must have at level 0 (without the perk): 1 for the perks whose value
// multiplies something (distance, speed, delay, size, damage, blast, experience, the end-of-match
// coins and experience, damage taken),
// 0 for those whose value is added or only switches a behaviour on.
float NeutralPerkValue(PerkType type);

// One perk kind.
struct PerkData {
  int id = 0;
  PerkType type = PerkType::None;
  std::string icon;   // sprite name
  std::string bg;     // sprite name
  std::string title;  // localization key of the name
  std::vector<float> upgrades;  // value by perk level; entry 0 is the value without the perk
  int minLevel = 0;             // match level from which it may be offered
  int weight = 0;               // weight of the random choice
  bool availableInGame = false;

  std::string description() const { return "desc_" + title; }
  int GetWeight() const { return weight; }
  // upgrades[index] with the index held within the table; 0 for an empty table.
  float ValueByUpgradeFloat(int upgradeIndex) const;

  KV_JSON(PerkData, id, type, icon, bg, title, upgrades, minLevel, weight, availableInGame)
};

// The perk table. Init builds the lookups; every type and every id occurs once.
struct PerksData {
  std::vector<PerkData> Perks;
  PerkData DefaultPerk;  // the answer when nothing can be offered

  // Built by Init.
  std::map<PerkType, PerkData> PerksDic;
  std::map<int, PerkData> PerksIdsDic;
  // Working lists of the last random choice (empty until a choice is made).
  mutable std::vector<PerkData> availablePerks;
  mutable std::vector<PerkData> exceptedPerks;

  // Rebuilds both lookups from Perks. A repeated type or id stops start-up.
  void Init();
  // nullptr when the table has no such perk.
  const PerkData* GetPerk(int id) const;
  const PerkData* GetPerk(PerkType type) const;

  // The perk a character at `progress` may take next, drawn by weight from the game's random
  // source: in-game perks from their minimum level on, not fully upgraded, not excluded by an
  // exclusive partner that has a level. Perks of the same type as a present entry of
  // `exceptPerks` are drawn only when nothing else is left; with nothing at all, DefaultPerk.
  PerkData GetRandomPerk(const PerksProgress& progress, const std::vector<const PerkData*>& exceptPerks) const;
  // True when no present entry of `exceptPerks` has the perk's type.
  static bool exceptPerksOkay(const PerkData& perk, const std::vector<const PerkData*>& exceptPerks);

  KV_JSON(PerksData, Perks, DefaultPerk)
};

}  // namespace Kelvane
