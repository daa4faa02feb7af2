// The item-view rules of inventory entries and the level tables against the loaded catalogue.
#include <string>

#include "core/Core.h"
#include "data/Equipment.h"
#include "data/GameData.h"
#include "data/WeaponsData.h"
#include "profile/PlayerData.h"

namespace Kelvane {

namespace {

// The highest item level of the loaded catalogue; 0 while none is loaded.
int loadedMaxLevel() { return Core::GameData ? Core::GameData->Equip.maxEquipLevel : 0; }

// Null only while no weapon table is loaded. GetWeapon returns a reference, so an unknown id does
// not show up here as null.
const WeaponData* weaponRecord(int id) { return Core::WeaponsData ? &Core::WeaponsData->GetWeapon(id) : nullptr; }

const EquipItemData* catalogueRecord(int id, PlayerEquipmentItemType kind) {
  return Core::GameData ? Core::GameData->Equip.GetItem(id, kind) : nullptr;
}

}  // namespace

// These three overloads supply the loaded catalogue's highest level as the cap; without a
// catalogue the cap passed on is 0.
int EquipUpgradeData::getPointToUpgradeForMaxLevel(Quality q, int currentPoints) {
  return getPointToUpgradeForMaxLevel(q, currentPoints, loadedMaxLevel());
}
int EquipUpgradeData::getLevelFromUpgradePoints(Quality q, int points) {
  return getLevelFromUpgradePoints(q, points, loadedMaxLevel());
}
int EquipUpgradeData::getPointFromDestroy(Quality q, int points) {
  return getPointFromDestroy(q, points, loadedMaxLevel());
}

// The kind selects the table and `c` is the id looked up in it. A kind not listed, or a lookup
// without a record, falls through to the placeholder name.
std::string PlayerEquipmentItem::GetItemName() const {
  switch (t) {
    case PlayerEquipmentItemType::w:
      if (const WeaponData* w = weaponRecord(c)) return w->itemName();
      break;
    case PlayerEquipmentItemType::r:
    case PlayerEquipmentItemType::a:
      if (const EquipItemData* e = catalogueRecord(c, t)) return e->itemName();
      break;
  }
  return "Item";
}

// The q1 fallback looks the same as a real q1 item, so callers that must know whether a record
// exists test GetUpgradeData instead.
Quality PlayerEquipmentItem::GetQuality() const {
  switch (t) {
    case PlayerEquipmentItemType::w:
      if (const WeaponData* w = weaponRecord(c)) return w->quality;
      break;
    case PlayerEquipmentItemType::r:
    case PlayerEquipmentItemType::a:
      if (const EquipItemData* e = catalogueRecord(c, t)) return e->quality;
      break;
  }
  return Quality::q1;
}

// The pointer leads into the record itself, not to a copy, so it must not be kept longer than the
// loaded tables.
const EquipUpgradeData* PlayerEquipmentItem::GetUpgradeData() const {
  switch (t) {
    case PlayerEquipmentItemType::w:
      if (const WeaponData* w = weaponRecord(c)) return &w->equipUpgrades;
      break;
    case PlayerEquipmentItemType::r:
    case PlayerEquipmentItemType::a:
      if (const EquipItemData* e = catalogueRecord(c, t)) return &e->upgrades;
      break;
  }
  return nullptr;
}

// The upgrade data serves only as a test that a record exists; the level comes from quality,
// points and the level cap.
int PlayerEquipmentItem::GetLevel() const {
  if (!GetUpgradeData()) return 0;
  return EquipUpgradeData::getLevelFromUpgradePoints(GetQuality(), p, loadedMaxLevel());
}

// Bonuses are added before ApplyLevel, since the level can only act on stats already in the
// container. Without a record, the container is still empty when level 0 is applied.
StatsContainer PlayerEquipmentItem::GetStats() const {
  StatsContainer stats;
  switch (t) {
    case PlayerEquipmentItemType::w:
      if (const WeaponData* w = weaponRecord(c)) stats.Add(w->bonusStats);
      break;
    case PlayerEquipmentItemType::r:
    case PlayerEquipmentItemType::a:
      if (const EquipItemData* e = catalogueRecord(c, t)) stats.Add(e->bonusStats);
      break;
  }
  stats.ApplyLevel(GetLevel(), t);
  return stats;
}

// Weapon icons come from the view table, not from the weapon record, so this case does not use
// weaponRecord.
std::string PlayerEquipmentItem::GetIcon() const {
  switch (t) {
    case PlayerEquipmentItemType::w:
      if (Core::WeaponsData) return Core::WeaponsData->GetView(c).icon;
      break;
    case PlayerEquipmentItemType::r:
    case PlayerEquipmentItemType::a:
      if (const EquipItemData* e = catalogueRecord(c, t)) return e->icon;
      break;
  }
  return {};
}

bool PlayerEquipmentItem::IsItemEquiped() const {
  return Core::Player.Equipment && Core::Player.Equipment->IsEquipped(i);
}

// Uses the same points and level cap as GetLevel. For an entry without a record, the quality
// passed on is q1.
int PlayerEquipmentItem::GetDismantlePoints() const {
  return EquipUpgradeData::getPointFromDestroy(GetQuality(), p, loadedMaxLevel());
}

}  // namespace Kelvane
