/*
 * Computes item stats and upgrade levels and serves the equipment catalogue. Perk references in
 * the records are first swapped for full perk records, then Init copies the items into lookups by
 * quality and by kind. That order matters, because the lookups hold copies and would keep
 * unresolved perks otherwise. StatsContainer changes in place: callers add, scale and append
 * perks, then call updateData to refresh the display rows. The upgrade functions are pure
 * arithmetic over two tables indexed by quality.
 */
#include "data/Equipment.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>

#include "data/DataAssets.h"
#include "data/GameData.h"
#include "platform/engine/Log.h"
#include "platform/math/Mathf.h"

namespace Kelvane {

// A non-zero id decides alone: if the table lacks it, the lookup fails even when a type is given.
// With id 0 the type is used, and with neither set the reference means the perk whose id is 0. On
// failure `ref` is untouched, so callers can still print its id.
bool ResolvePerkRef(PerkData& ref, const PerksData& perks) {
  const PerkData* found = ref.id != 0 ? perks.GetPerk(ref.id) : nullptr;
  if (!found && ref.id == 0 && ref.type != PerkType::None) found = perks.GetPerk(ref.type);
  if (!found && ref.id == 0 && ref.type == PerkType::None) found = perks.GetPerk(0);
  if (!found) return false;
  ref = *found;
  return true;
}

// ---- stats

void StatsContainer::Add(const StatsContainer& other) {
  damage += other.damage;
  shotsPerSecond += other.shotsPerSecond;
  health += other.health;
  moveSpeed += other.moveSpeed;
  // The list is created even when `other` has none, so after Add ToString always prints a perk
  // count, possibly 0.
  if (!perks) perks.emplace();
  if (other.perks) perks->insert(perks->end(), other.perks->begin(), other.perks->end());
}

// Scales in place, so a second call compounds the first; start from level 0 stats each time.
// Health 100 on armour at level 2 gives 100 x 1.05^2 = 110.25, stored as 110. A kind absent from
// upgradePercent gets factor 1 and keeps its values.
void StatsContainer::ApplyLevel(int level, PlayerEquipmentItemType kind) {
  auto it = upgradePercent.find(kind);
  const float factor = it == upgradePercent.end() ? 1.0f : it->second;
  // Single precision on purpose: the screens and the match must show the same numbers.
  const float scale = std::pow(factor, static_cast<float>(level));
  const float d = scale * static_cast<float>(damage);
  const float h = scale * static_cast<float>(health);
  damage = eng::TruncateToward0(d);
  health = eng::TruncateToward0(h);
}

void StatsContainer::AddSkinPerks(const std::vector<SkinPerk>* skinPerks) {
  if (!skinPerks) return;
  if (!perks) perks.emplace();
  for (const SkinPerk& sp : *skinPerks) perks->push_back(EquipPerk{sp.perk, sp.level});
}

// Levels of repeated perks add up: two entries of one type at levels 1 and 2 give 3. With no match
// the level is 0, but the perk type is still filled in.
EquipPerk StatsContainer::GetTotalPerkLevel(PerkType type, const PerksData* table) const {
  EquipPerk total;
  const PerkData* record = table ? table->GetPerk(type) : nullptr;
  if (record) total.perk = *record;
  else total.perk.type = type;
  if (perks)
    for (const EquipPerk& p : *perks)
      if (p.perk.type == type) total.level += p.level;
  return total;
}

namespace {
// A float as the shortest usual decimal text ("150", "3.3").
std::string FloatText(float v) {
  char buf[32];
  // Seven significant digits hide the float's binary tail: 3.3f widens to about 3.29999995 but
  // prints as "3.3".
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  return buf;
}
}  // namespace

void StatsContainer::updateData() {
  // All rows are cleared first, so a stat that has dropped to zero leaves no stale row behind;
  // rows from statsNumber onward stay blank.
  statsNames.assign(kMaxStatsRows, std::string());
  statsValues.assign(kMaxStatsRows, std::string());
  statsNumbers.assign(kMaxStatsRows, 0.0f);
  statsUpgradable.assign(kMaxStatsRows, false);
  statsNumber = 0;
  // Writes at index statsNumber without a bounds check. The four calls below match kMaxStatsRows,
  // so a fifth stat needs that constant raised too.
  auto row = [&](const char* name, std::string value, float number, bool upgradable) {
    const auto k = static_cast<size_t>(statsNumber);
    statsNames[k] = name;
    statsValues[k] = std::move(value);
    statsNumbers[k] = number;
    statsUpgradable[k] = upgradable;
    ++statsNumber;
  };
  if (damage > 0) row("stats_damage", std::to_string(damage), static_cast<float>(damage), true);
  if (shotsPerSecond > 0) {
    // Shown as a percentage: 1.5 shots per second reads "150". The text is rounded, while
    // statsNumbers keeps the unrounded value.
    const float n = shotsPerSecond * 100.0f;
    row("stats_reload_speed", std::to_string(eng::RoundHalfEven(n)), n, false);
  }
  if (health > 0) row("stats_health", std::to_string(health), static_cast<float>(health), true);
  if (moveSpeed > 0) {
    const float n = moveSpeed * 100.0f;
    row("stats_move_speed", FloatText(n), n, false);
  }
}

std::string StatsContainer::ToString() const {
  std::string s = "Stats: dmg-" + std::to_string(damage) + "; sps-" + FloatText(shotsPerSecond) + "; health-" +
                  std::to_string(health) + "; ms-" + FloatText(moveSpeed);
  if (perks) s += "; perks-" + std::to_string(perks->size());
  return s;
}

// ---- upgrade tables

namespace {
constexpr int kPointsPerLevel[] = {12, 25, 50, 100, 200};
constexpr int kDestroyPointsPerLevel[] = {10, 20, 40, 80, 160};
int qualityIndex(Quality q) { return static_cast<int>(q); }
int clampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

int EquipUpgradeData::getPointsToUpgrade(Quality q) {
  const int i = qualityIndex(q);
  // The fallback of 1 also keeps the divisor in getLevelFromUpgradePoints from being zero.
  return i >= 0 && i < 5 ? kPointsPerLevel[i] : 1;
}

int EquipUpgradeData::getPointsFromDestroy(Quality q) {
  const int i = qualityIndex(q);
  return i >= 0 && i < 5 ? kDestroyPointsPerLevel[i] : 1;
}

int EquipUpgradeData::getPointToUpgrade(Quality q, int level) {
  // Multiplied in 64 bits and then clamped, so extreme levels saturate instead of overflowing int.
  return clampToInt(static_cast<int64_t>(level) * getPointsToUpgrade(q));
}

int EquipUpgradeData::getPointToUpgradeForMaxLevel(Quality q, int currentPoints, int maxLevel) {
  return clampToInt(static_cast<int64_t>(maxLevel) * getPointsToUpgrade(q) - currentPoints);
}

// Integer division drops the part-filled level: a q1 item with 30 points has 30 / 12 = level 2.
// Negative points or a maxLevel of zero or less give level 0.
int EquipUpgradeData::getLevelFromUpgradePoints(Quality q, int points, int maxLevel) {
  if (points < 0 || maxLevel <= 0) return 0;
  const int level = points / getPointsToUpgrade(q);
  return std::min(level, maxLevel);
}

int EquipUpgradeData::getPointFromDestroy(Quality q, int points, int maxLevel) {
  // The + 1 makes even a level 0 item worth one step. A q1 item with 30 points is level 2, so it
  // gives 10 x 3 = 30.
  return clampToInt(static_cast<int64_t>(getPointsFromDestroy(q)) * (getLevelFromUpgradePoints(q, points, maxLevel) + 1));
}

// ---- catalogue

std::string EquipItemData::itemName() const {
  switch (type) {
    case PlayerEquipmentItemType::r: return "equip_ring_name_" + std::to_string(id);
    case PlayerEquipmentItemType::a: return "equip_armor_name_" + std::to_string(id);
    default: return "equip_item_name_" + std::to_string(id);
  }
}

void EquipmentSettings::Init() {
  std::map<Quality, std::vector<EquipItemData>> byQuality;
  std::map<PlayerEquipmentItemType, std::map<Quality, std::vector<EquipItemData>>> byTypeAndQuality;
  // Each quality from q1 to q5 gets an entry even without items, so readers of itemsByQuality find
  // an empty list rather than no key.
  for (int q = 0; q <= static_cast<int>(Quality::q5); ++q) byQuality[static_cast<Quality>(q)];
  for (auto kind : {PlayerEquipmentItemType::a, PlayerEquipmentItemType::w, PlayerEquipmentItemType::r})
    byTypeAndQuality[kind];
  for (const EquipItemData& item : items) {
    // Checked before the item is filed; the lookups are replaced only after the whole list has
    // passed.
    if (!QualityInRange(item.quality, Quality::q5))
      eng::Log::Fatal("EquipmentSettings: item " + std::to_string(item.id) + " has quality " +
                      QualityName(item.quality) + " outside q1..q5");
    byQuality[item.quality].push_back(item);
    byTypeAndQuality[item.type][item.quality].push_back(item);
  }
  itemsByQuality = std::move(byQuality);
  itemsByTypeAndQuality = std::move(byTypeAndQuality);
}

// Both id and kind must match, so a ring and an armour may share an id. The pointer goes into
// `items` and dies when ResolvePerks replaces that vector.
const EquipItemData* EquipmentSettings::GetItem(int id, PlayerEquipmentItemType type) const {
  for (const EquipItemData& item : items)
    if (item.id == id && item.type == type) return &item;
  return nullptr;
}

// The pointer goes into the lookup's copy, not into `items`, and lasts until Init runs again.
const EquipItemData* EquipmentSettings::GetRandomItemByQuality(PlayerEquipmentItemType type, Quality quality,
                                                               const RandomIndex& random) const {
  auto byType = itemsByTypeAndQuality.find(type);
  if (byType != itemsByTypeAndQuality.end()) {
    auto list = byType->second.find(quality);
    if (list != byType->second.end() && !list->second.empty()) {
      const int n = static_cast<int>(list->second.size());
      // The clamp keeps a replaced random source from indexing outside the list; an empty source
      // picks the first record.
      const int k = random ? std::clamp(random(n), 0, n - 1) : 0;
      return &list->second[static_cast<size_t>(k)];
    }
  }
  eng::Log::Error("no equipment items of kind " + std::to_string(static_cast<int>(type)) + " and quality " +
                  QualityName(quality));
  return nullptr;
}

namespace {
void resolveStats(StatsContainer& stats, const PerksData& perks, const std::string& owner) {
  if (!stats.perks) return;
  for (EquipPerk& p : *stats.perks)
    if (!ResolvePerkRef(p.perk, perks))
      eng::Log::Fatal(owner + " refers to unknown perk " + std::to_string(p.perk.id));
}
}  // namespace

void EquipmentSettings::ResolvePerks(const PerksData& perks) {
  // Resolved on copies first, so a broken reference leaves the catalogue as it was.
  std::vector<EquipItemData> resolved = items;
  EquipItemData armor = defaultArmor;
  for (EquipItemData& item : resolved) resolveStats(item.bonusStats, perks, "Equipment item " + std::to_string(item.id));
  resolveStats(armor.bonusStats, perks, "Default armour");
  // Only the list and the default armour are replaced here. The lookups still hold the earlier
  // copies until Init is run.
  items = std::move(resolved);
  defaultArmor = std::move(armor);
}

void ResolveStatsPerks(StatsContainer& stats, const PerksData& perks, const std::string& owner) {
  resolveStats(stats, perks, owner);
}

std::shared_ptr<EquipmentData> EquipmentData::Load() { return LoadDataAsset<EquipmentData>("Data/EquipmentData"); }

}  // namespace Kelvane
