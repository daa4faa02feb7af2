#pragma once
// The player's inventory and the four worn slots (JSON key "Equipment" of the record and of the
// backend copy). Each inventory entry is [instance id, content id, kind, upgrade points]; the
// slots hold instance ids (0 = empty). Instance ids come only from AddItem (nextiid + 1) and are
// never reused, except by OptimizeIds, which renumbers the whole inventory.
#include <optional>
#include <vector>

#include "data/Equipment.h"
#include "platform/engine/Json.h"

namespace Kelvane {

struct PlayerEquipment {
  int wep = 0;      // instance id of the worn weapon; 0 = none
  int arm = 0;      // instance id of the worn armour; 0 = none
  int r1 = 0;       // first ring; 0 = empty
  int r2 = 0;       // second ring; 0 = empty
  int nextiid = 0;  // the last instance id issued; the next item gets nextiid + 1
  // Legacy inventory of old saves (objects with "t", "c", "i", "p"); converted at start-up.
  std::optional<std::vector<PlayerEquipmentItem>> items;
  // The inventory in display order: [instance id, content id, kind, upgrade points] per item.
  std::optional<std::vector<std::vector<int>>> itemsData;

  // Creates the empty inventory list when it is missing.
  void Init() {
    if (!itemsData) itemsData.emplace();
  }
  // An entry of at least four numbers; a shorter one is malformed and counts as absent
  // everywhere (no item, not found by its id; a slot holding its id falls back as for a
  // missing item).
  static bool IsWellFormed(const std::vector<int>& entry) { return entry.size() >= 4; }
  // Index of the first well-formed entry with that instance id, or -1 (also without a list).
  int GetItemIndex(int instanceId) const;
  // A copy of entry `index` (changing it changes nothing here); nullopt when the list is missing,
  // the index is outside it or the entry is too short.
  std::optional<PlayerEquipmentItem> GetItemByIndex(int index) const;
  // A copy of the entry with that instance id; nullopt without list or such id.
  std::optional<PlayerEquipmentItem> GetItemByInstanceId(int instanceId) const;
  std::optional<PlayerEquipmentItem> GetItem(int instanceId) const { return GetItemByInstanceId(instanceId); }
  // The content id of the item with that instance id, or nullopt.
  std::optional<int> GetContentId(int instanceId) const;
  int Count() const { return itemsData ? static_cast<int>(itemsData->size()) : 0; }

  // Below, "notify" means CallOnChanged(Equip) on the one player record (Core::Player).

  // Issues the next instance id into `item.i`, appends the entry, notifies. The item is not worn.
  void AddItem(PlayerEquipmentItem& item);
  // A new item of that catalogue record (0 points); returns its view.
  PlayerEquipmentItem AddItem(const EquipItemData& data);
  // A new weapon item (0 points, not worn); returns its view.
  PlayerEquipmentItem AddWeapon(int weaponId);
  // Removes the first entry with item.i when there is one; notifies in every case. Slots stay.
  void RemoveItem(const PlayerEquipmentItem& item);
  // Exchanges the places of two entries and notifies; false (no change) when either is absent.
  bool SwapItems(const PlayerEquipmentItem& a, const PlayerEquipmentItem& b);
  // Adds upgrade points to an entry and notifies; false (no change) when it is absent.
  bool AddItemUpgradePoints(int instanceId, int points);
  // Puts the item into its slot (rings: the first empty ring slot, else over the ring of lower
  // quality, r1 on a tie; nothing when a worn ring is missing); notifies in every case. A ring
  // already worn is first taken out of its slot, so it moves rather than filling both.
  void EquipItem(const PlayerEquipmentItem& item);
  // The worn total: armour, weapon, ring 1, ring 2; each item's level-scaled stats are scaled
  // by its level once more before they are added (the screens show the same numbers).
  StatsContainer GetStats() const;
  // Whether the instance id is worn in any slot.
  bool IsEquipped(int instanceId) const {
    return instanceId != 0 && (instanceId == wep || instanceId == arm || instanceId == r1 || instanceId == r2);
  }

  // Start-up repairs, in this order; each does nothing while there is no inventory list and is
  // safe to run any number of times.
  // Converts a non-empty legacy list into the inventory (replacing it) and notifies.
  void OptimizeItems();
  // Removes malformed entries (fewer than four numbers) with a warning, empties the slots that
  // wore them, and notifies when it removed any.
  void DropMalformedItems();
  // Renumbers the inventory 1..n in list order with the slots remapped; nextiid = n + 2;
  // notifies. An inventory already numbered 1..n is left alone without a notification.
  void OptimizeIds();
  // Makes sure a weapon and an armour are worn: the first of that kind in the inventory, or
  // a new default item when there is none.
  void CheckCurrentEquip();

  KV_JSON(PlayerEquipment, wep, arm, r1, r2, nextiid, items, itemsData)
};

}  // namespace Kelvane
