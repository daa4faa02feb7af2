#include "data/Equipment.h"

#include "data/DataAssets.h"
#include "platform/engine/Log.h"

namespace Kelvane {

bool ResolvePerkRef(PerkData& ref, const PerksData& perks) {
  const PerkData* found = ref.id != 0 ? perks.GetPerk(ref.id) : nullptr;
  if (!found && ref.id == 0 && ref.type != PerkType::None) found = perks.GetPerk(ref.type);
  if (!found && ref.id == 0 && ref.type == PerkType::None) found = perks.GetPerk(0);
  if (!found) return false;
  ref = *found;
  return true;
}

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
  for (int q = 0; q <= static_cast<int>(Quality::q5); ++q) byQuality[static_cast<Quality>(q)];
  for (auto kind : {PlayerEquipmentItemType::a, PlayerEquipmentItemType::w, PlayerEquipmentItemType::r})
    byTypeAndQuality[kind];
  for (const EquipItemData& item : items) {
    if (!QualityInRange(item.quality, Quality::q5))
      eng::Log::Fatal("EquipmentSettings: item " + std::to_string(item.id) + " has quality " +
                      QualityName(item.quality) + " outside q1..q5");
    byQuality[item.quality].push_back(item);
    byTypeAndQuality[item.type][item.quality].push_back(item);
  }
  itemsByQuality = std::move(byQuality);
  itemsByTypeAndQuality = std::move(byTypeAndQuality);
}

const EquipItemData* EquipmentSettings::GetItem(int id, PlayerEquipmentItemType type) const {
  for (const EquipItemData& item : items)
    if (item.id == id && item.type == type) return &item;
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
  items = std::move(resolved);
  defaultArmor = std::move(armor);
}

void ResolveStatsPerks(StatsContainer& stats, const PerksData& perks, const std::string& owner) {
  resolveStats(stats, perks, owner);
}

std::shared_ptr<EquipmentData> EquipmentData::Load() { return LoadDataAsset<EquipmentData>("Data/EquipmentData"); }

}  // namespace Kelvane
