#pragma once
// Equipment records: item stats, the ring and armour catalogue of the game data, and the
// older equipment asset that start-up still loads. The inventory itself is the player's.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/DataCommon.h"
#include "data/PerksData.h"

namespace Kelvane {

// Item kind: weapon, ring, armour.
enum class PlayerEquipmentItemType : int { w = 0, r = 1, a = 2 };

// A perk granted by an item or a skin, with its level. In data the perk is named by id
// ("perk": {"id": 18}); after loading it is resolved into the full record of the perk table.
struct EquipPerk {
  PerkData perk;
  int level = 0;
  KV_JSON(EquipPerk, perk, level)
};

// Replaces a perk reference ({"id": n}, or {"type": t} when no id is given) with the table's
// record. False when the table has no such perk.
bool ResolvePerkRef(PerkData& ref, const PerksData& perks);

struct SkinPerk;

// The stats of an item, or of a whole equipment.
struct StatsContainer {
  int64_t damage = 0;
  float shotsPerSecond = 0;
  int64_t health = 0;
  float moveSpeed = 0;
  std::optional<std::vector<EquipPerk>> perks;  // may be absent

  // Per-level factor by item kind (runtime, not stored).
  std::map<PlayerEquipmentItemType, float> upgradePercent{
      {PlayerEquipmentItemType::w, 1.025f}, {PlayerEquipmentItemType::a, 1.05f}, {PlayerEquipmentItemType::r, 1.05f}};

  // Display rows filled by updateData (runtime, not stored): one row per stat above zero, in
  // the order damage, reload speed, health, move speed. Names are localization keys.
  static constexpr int kMaxStatsRows = 4;
  int statsNumber = 0;
  std::vector<std::string> statsNames;
  std::vector<std::string> statsValues;
  std::vector<float> statsNumbers;
  std::vector<bool> statsUpgradable;

  // Adds damage, shots per second, health and move speed; creates the perk list when missing
  // and appends the other's perks.
  void Add(const StatsContainer& other);
  // damage and health scaled by factor^level (factor by kind, single precision), truncated
  // toward zero; the other stats are unchanged. Level 0 changes nothing.
  void ApplyLevel(int level, PlayerEquipmentItemType kind);
  // Appends one EquipPerk per skin perk (nothing for a null list); creates the perk list.
  void AddSkinPerks(const std::vector<SkinPerk>* skinPerks);
  // The summed level of this container's perks of that type, with the record of that type
  // from `table` (a default record of that type when the table is missing or lacks it).
  EquipPerk GetTotalPerkLevel(PerkType type, const PerksData* table) const;
  // Rebuilds the display rows.
  void updateData();
  // "Stats: dmg-<d>; sps-<s>; health-<h>; ms-<m>" and "; perks-<n>" when there is a perk list.
  std::string ToString() const;

  KV_JSON(StatsContainer, damage, shotsPerSecond, health, moveSpeed, perks)
};

// Resolves every perk reference of a stats container; `owner` names the record in the message
// that stops start-up when a perk is unknown.
void ResolveStatsPerks(StatsContainer& stats, const PerksData& perks, const std::string& owner);

// The level tables of items; every record answers alike, so it has no fields of its own.
// Indexed by quality: points per level 12, 25, 50, 100, 200 for q1..q5 and dismantle points
// per level step 10, 20, 40, 80, 160; q6 and above (and any other value) 1 and 1.
struct EquipUpgradeData {
  static int getPointsToUpgrade(Quality q);
  static int getPointsFromDestroy(Quality q);
  // The points an item needs to stand at `level`: level x points per level.
  static int getPointToUpgrade(Quality q, int level);
  // maxLevel x points per level - currentPoints (zero or negative at the top).
  static int getPointToUpgradeForMaxLevel(Quality q, int currentPoints, int maxLevel);
  // The largest level L with points >= L x points per level, held within 0..maxLevel.
  static int getLevelFromUpgradePoints(Quality q, int points, int maxLevel);
  // What dismantling an item with these points gives another item: dismantle points x (level + 1).
  static int getPointFromDestroy(Quality q, int points, int maxLevel);
  // The same, with the highest level of the loaded catalogue (0 while none is loaded).
  static int getPointToUpgradeForMaxLevel(Quality q, int currentPoints);
  static int getLevelFromUpgradePoints(Quality q, int points);
  static int getPointFromDestroy(Quality q, int points);

  friend void to_json(eng::Json& j, const EquipUpgradeData&) { j = eng::Json::object(); }
  friend void from_json(const eng::Json&, EquipUpgradeData&) {}
};

// One ring or armour of the catalogue.
struct EquipItemData {
  int id = 0;
  PlayerEquipmentItemType type = PlayerEquipmentItemType::r;
  Quality quality = Quality::q1;
  std::string icon;  // sprite name
  std::string bg;    // sprite name
  std::string title;
  int weight = 0;  // weight of the weighted item choice
  EquipUpgradeData upgrades;
  StatsContainer bonusStats;  // stats at level 0

  int GetWeight() const { return weight; }
  // "equip_ring_name_<id>", "equip_armor_name_<id>", or "equip_item_name_<id>" for other kinds.
  std::string itemName() const;

  KV_JSON(EquipItemData, id, type, quality, icon, bg, title, weight, upgrades, bonusStats)
};

// The equipment catalogue inside the game data.
struct EquipmentSettings {
  int defaultWeaponId = 0;  // the weapon given when the player has none
  EquipItemData defaultArmor;
  int maxEquipLevel = 9;
  std::vector<EquipItemData> items;

  // Built by Init; lists keep the order of `items`.
  std::map<Quality, std::vector<EquipItemData>> itemsByQuality;
  std::map<PlayerEquipmentItemType, std::map<Quality, std::vector<EquipItemData>>> itemsByTypeAndQuality;

  // Rebuilds both lookups. A record outside q1..q5 stops start-up.
  void Init();
  // The first record with that id and kind, or nullptr.
  const EquipItemData* GetItem(int id, PlayerEquipmentItemType type) const;
  // A uniformly random record of that kind and quality. A pair without records is a caller's
  // error: logged, nullptr.
  const EquipItemData* GetRandomItemByQuality(PlayerEquipmentItemType type, Quality quality,
                                              const RandomIndex& random = GameRandom()) const;
  // Resolves the perk references of every record (and of the default armour).
  // A reference to a perk the table lacks stops start-up.
  void ResolvePerks(const PerksData& perks);

  KV_JSON(EquipmentSettings, defaultWeaponId, defaultArmor, maxEquipLevel, items)
};

// An inventory entry as a template: kind, content id, instance id, upgrade points (used by
// the fixed first chest items, which name only kind and content id).
//
// As a view of one inventory entry it is a copy: changing it changes nothing in the inventory.
// The view operations read the loaded static data and the player record (defined with the
// inventory rules in profile/EquipmentRules.cpp). A ring or armour whose catalogue record is
// missing reads as name "Item", quality q1, no upgrade table, level 0, empty stats, no icon.
struct PlayerEquipmentItem {
  PlayerEquipmentItemType t = PlayerEquipmentItemType::w;
  int c = 0;
  int i = 0;
  int p = 0;

  // Localization key of the name: the weapon's or catalogue record's itemName, else "Item".
  std::string GetItemName() const;
  Quality GetQuality() const;
  // The record's upgrade table; nullptr for another kind or a missing record.
  const EquipUpgradeData* GetUpgradeData() const;
  // Level from the points, within 0..maxEquipLevel; 0 without table or loaded catalogue.
  int GetLevel() const;
  // The record's bonus stats scaled to this item's level.
  StatsContainer GetStats() const;
  // Sprite name; empty for another kind or a missing record.
  std::string GetIcon() const;
  // Whether the instance id is worn in any slot of the player's equipment.
  bool IsItemEquiped() const;
  // What dismantling this item gives another item in the forge.
  int GetDismantlePoints() const;

  KV_JSON(PlayerEquipmentItem, t, c, i, p)
};

// The older equipment asset ("Data/EquipmentData"): loaded at start-up, read by nothing.
enum class EquipmentType : int { None = 0, Armor = 1, Weapon = 2, Ring = 3 };
enum class EquipmentQuality : int { None = 0, Common = 1, Rare = 2, Legendary = 3 };

struct EquipmentItem {
  int id = 0;
  EquipmentType type = EquipmentType::None;
  EquipmentQuality quality = EquipmentQuality::None;
  eng::Json charBonus;  // a character configuration, kept as it is
  int weaponId = 0;
  KV_JSON(EquipmentItem, id, type, quality, charBonus, weaponId)
};

struct EquipmentData {
  std::vector<EquipmentItem> items;

  static std::shared_ptr<EquipmentData> Load();  // "Data/EquipmentData"
  void Init() {}  // nothing to build

  KV_JSON(EquipmentData, items)
};

}  // namespace Kelvane
