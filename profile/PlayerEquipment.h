#pragma once
// The player's inventory and the four worn slots (JSON key "Equipment" of the record and of the
// backend copy). Each inventory entry is [instance id, content id, kind, upgrade points]; the
// slots hold instance ids (0 = empty). The slot, upgrade and repair rules build on this record.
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
  // Index of the first entry with that instance id, or -1 (also when there is no list).
  int GetItemIndex(int instanceId) const;
  // A copy of entry `index` (changing it changes nothing here); nullopt when the list is missing,
  // the index is outside it or the entry is too short.
  std::optional<PlayerEquipmentItem> GetItemByIndex(int index) const;
  // The content id of the item with that instance id, or nullopt.
  std::optional<int> GetContentId(int instanceId) const;

  // Start-up repairs (legacy list conversion, id repair, slot check). Hooks until the
  // inventory rules are in; each is safe to run any number of times.
  void OptimizeItems() {}
  void OptimizeIds() {}
  void CheckCurrentEquip() {}

  KV_JSON(PlayerEquipment, wep, arm, r1, r2, nextiid, items, itemsData)
};

}  // namespace Kelvane
