/*
 * Keeps the inventory list and the worn slots, and sends the Equip notification after edits to the
 * list. Lookups go from instance id to list index and from there to a copied item, so a returned
 * item is a snapshot and lasting edits must go into itemsData. An index holds only until the list
 * changes, which is why methods look it up afresh. The start-up repairs build on each other: the
 * legacy list is converted, malformed entries go, ids are renumbered, and last the weapon and
 * armour slots are checked against the result.
 */
#include "profile/PlayerEquipment.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "core/Core.h"
#include "data/GameData.h"
#include "data/WeaponsData.h"
#include "platform/engine/Log.h"
#include "profile/PlayerData.h"

namespace Kelvane {

namespace {

void notifyEquip() { Core::Player.CallOnChanged(PlayerDataField::Equip); }

// The order of the numbers must match what GetItemByIndex reads back, since the positions are the
// only labels an entry has.
std::vector<int> entryOf(const PlayerEquipmentItem& item) {
  return {item.i, item.c, static_cast<int>(item.t), item.p};
}

}  // namespace

int PlayerEquipment::GetItemIndex(int instanceId) const {
  if (!itemsData) return -1;
  for (size_t i = 0; i < itemsData->size(); ++i) {
    const auto& e = (*itemsData)[i];
    // The length test comes first because e[0] does not exist in an empty entry.
    if (IsWellFormed(e) && e[0] == instanceId) return static_cast<int>(i);
  }
  return -1;
}

std::optional<PlayerEquipmentItem> PlayerEquipment::GetItemByIndex(int index) const {
  if (!itemsData || index < 0 || index >= static_cast<int>(itemsData->size())) return std::nullopt;
  const auto& e = (*itemsData)[static_cast<size_t>(index)];
  if (!IsWellFormed(e)) return std::nullopt;
  PlayerEquipmentItem item;
  item.i = e[0];
  item.c = e[1];
  item.t = static_cast<PlayerEquipmentItemType>(e[2]);
  item.p = e[3];
  return item;
}

std::optional<PlayerEquipmentItem> PlayerEquipment::GetItemByInstanceId(int instanceId) const {
  // An unknown id arrives as index -1, which GetItemByIndex turns into nullopt, so no check is
  // needed here.
  return GetItemByIndex(GetItemIndex(instanceId));
}

std::optional<int> PlayerEquipment::GetContentId(int instanceId) const {
  int idx = GetItemIndex(instanceId);
  if (idx < 0) return std::nullopt;
  // A found index proves that the list exists and that the entry has at least four numbers.
  return (*itemsData)[static_cast<size_t>(idx)][1];
}

// ---- changes ------------------------------------------------------------------------------------

void PlayerEquipment::AddItem(PlayerEquipmentItem& item) {
  Init();
  // The id must be set before entryOf copies it into the list. With nextiid at 7 the item gets 8,
  // and nextiid stays at 8.
  nextiid += 1;
  item.i = nextiid;
  itemsData->push_back(entryOf(item));
  notifyEquip();
}

PlayerEquipmentItem PlayerEquipment::AddItem(const EquipItemData& data) {
  PlayerEquipmentItem item;
  item.t = data.type;
  item.c = data.id;
  item.p = 0;
  // AddItem writes the new id into the local item, so the returned copy can be used at once to
  // equip it.
  AddItem(item);
  return item;
}

PlayerEquipmentItem PlayerEquipment::AddWeapon(int weaponId) {
  PlayerEquipmentItem item;
  item.t = PlayerEquipmentItemType::w;
  item.c = weaponId;
  item.p = 0;
  AddItem(item);
  return item;
}

void PlayerEquipment::RemoveItem(const PlayerEquipmentItem& item) {
  const int idx = GetItemIndex(item.i);
  // A slot that still holds the removed id now resolves to no item: GetStats skips it, and
  // CheckCurrentEquip refills it if it is the weapon or armour slot.
  if (idx >= 0) itemsData->erase(itemsData->begin() + idx);
  notifyEquip();
}

bool PlayerEquipment::SwapItems(const PlayerEquipmentItem& a, const PlayerEquipmentItem& b) {
  const int ia = GetItemIndex(a.i), ib = GetItemIndex(b.i);
  if (ia < 0 || ib < 0) return false;
  // Whole entries trade places and keep their ids, so the worn slots need no update. The same item
  // given twice changes nothing but still returns true.
  std::swap((*itemsData)[static_cast<size_t>(ia)], (*itemsData)[static_cast<size_t>(ib)]);
  notifyEquip();
  return true;
}

bool PlayerEquipment::AddItemUpgradePoints(int instanceId, int points) {
  const int idx = GetItemIndex(instanceId);
  if (idx < 0) return false;
  auto& e = (*itemsData)[static_cast<size_t>(idx)];
  // The sum is made in 64 bits so that it cannot overflow before the clamp: 2147483647 plus 1
  // stays 2147483647. Negative points lower the value, and zero is not a floor.
  const int64_t sum = static_cast<int64_t>(e[3]) + points;
  e[3] = static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  notifyEquip();
  return true;
}

void PlayerEquipment::EquipItem(const PlayerEquipmentItem& item) {
  switch (item.t) {
    case PlayerEquipmentItemType::w: wep = item.i; break;
    case PlayerEquipmentItemType::a: arm = item.i; break;
    case PlayerEquipmentItemType::r: {
      // A ring worn in the other slot moves: it is never worn twice.
      if (item.i != 0) {
        // Clearing first also frees the slot for the choice below. With r1 = 5 and r2 = 7,
        // equipping 7 empties r2 and fills it again; with r1 = 0 and r2 = 7 the ring moves to r1.
        if (r1 == item.i) r1 = 0;
        if (r2 == item.i) r2 = 0;
      }
      if (r1 == 0) {
        r1 = item.i;
      } else if (r2 == 0) {
        r2 = item.i;
      } else {
        auto ring1 = GetItemByInstanceId(r1);
        auto ring2 = GetItemByInstanceId(r2);
        if (ring1 && ring2) {
          // The strict comparison decides ties: worn qualities 3 and 2 replace r2, while 2 and 2
          // replace r1.
          if (static_cast<int>(ring2->GetQuality()) < static_cast<int>(ring1->GetQuality())) r2 = item.i;
          else r1 = item.i;
        }
      }
      break;
    }
  }
  notifyEquip();
}

StatsContainer PlayerEquipment::GetStats() const {
  StatsContainer total;
  const std::pair<int, PlayerEquipmentItemType> slots[] = {{arm, PlayerEquipmentItemType::a},
                                                           {wep, PlayerEquipmentItemType::w},
                                                           {r1, PlayerEquipmentItemType::r},
                                                           {r2, PlayerEquipmentItemType::r}};
  for (const auto& [id, kind] : slots) {
    auto item = GetItemByInstanceId(id);
    // A slot whose id matches no well-formed entry adds nothing to the total.
    if (!item) continue;
    StatsContainer s = item->GetStats();
    // The kind comes from the slot that holds the id, not from the kind number stored in the
    // entry.
    s.ApplyLevel(item->GetLevel(), kind);
    total.Add(s);
  }
  return total;
}

// ---- start-up repairs ---------------------------------------------------------------------------

void PlayerEquipment::OptimizeItems() {
  // An empty legacy list must not get past this point, or it would replace a filled inventory with
  // nothing.
  if (!items || items->empty()) return;
  std::vector<std::vector<int>> converted;
  converted.reserve(items->size());
  for (const PlayerEquipmentItem& it : *items) converted.push_back(entryOf(it));
  // Ids are carried over unchanged, so the worn slots still match their items.
  itemsData = std::move(converted);
  items.reset();
  notifyEquip();
}

void PlayerEquipment::DropMalformedItems() {
  if (!itemsData) return;
  // Collected while erasing, because the entries are gone afterwards. A slot is emptied only if
  // its id is listed here and no well-formed entry still carries it; an id that matched no entry
  // at all stays.
  std::vector<int> droppedIds;
  const size_t before = itemsData->size();
  std::erase_if(*itemsData, [&](const std::vector<int>& e) {
    if (IsWellFormed(e)) return false;
    if (!e.empty()) droppedIds.push_back(e[0]);
    return true;
  });
  const size_t dropped = before - itemsData->size();
  if (dropped == 0) return;
  // A slot that wore a dropped entry is emptied, so that it falls back as for a missing item
  // (and cannot take over a renumbered id).
  for (int* slot : {&wep, &arm, &r1, &r2})
    if (*slot != 0 && GetItemIndex(*slot) < 0 &&
        std::find(droppedIds.begin(), droppedIds.end(), *slot) != droppedIds.end())
      *slot = 0;
  eng::Log::Warning("The inventory held " + std::to_string(dropped) +
                    " malformed entries (fewer than four numbers); they are dropped");
  notifyEquip();
}

void PlayerEquipment::OptimizeIds() {
  if (!itemsData) return;
  auto& list = *itemsData;
  bool numbered = true;
  for (size_t k = 0; k < list.size(); ++k)
    if (!IsWellFormed(list[k]) || list[k][0] != static_cast<int>(k) + 1) numbered = false;
  if (numbered) return;

  // Each slot is remapped at most once, by the first entry whose old id it holds.
  struct Slot {
    // Without the flag a new id could be mistaken for an old one. Take ids 5, 1 with wep = 5 and
    // arm = 1: the first entry sets wep to 1, and the second, whose old id is 1, must then skip
    // wep and set arm to 2.
    int* value;
    bool remapped;
  } slots[] = {{&wep, false}, {&r1, false}, {&r2, false}, {&arm, false}};
  for (size_t k = 0; k < list.size(); ++k) {
    if (list[k].empty()) list[k].push_back(0);  // (DropMalformedItems runs first at start-up)
    const int oldId = list[k][0];
    const int newId = static_cast<int>(k) + 1;
    for (Slot& s : slots) {
      if (!s.remapped && *s.value == oldId) {
        *s.value = newId;
        s.remapped = true;
        // One entry claims at most one slot, tried in the order weapon, first ring, second ring,
        // armour.
        break;
      }
    }
  }
  for (size_t k = 0; k < list.size(); ++k) list[k][0] = static_cast<int>(k) + 1;
  // Leaves a gap after the last number: with three items nextiid becomes 5, and the next AddItem
  // issues 6.
  nextiid = static_cast<int>(list.size()) + 2;
  notifyEquip();
}

namespace {

// The first entry of that kind, or 0.
int firstOfKind(const std::vector<std::vector<int>>& list, PlayerEquipmentItemType kind) {
  for (const auto& e : list)
    if (PlayerEquipment::IsWellFormed(e) && e[2] == static_cast<int>(kind)) return e[0];
  return 0;
}

}  // namespace

void PlayerEquipment::CheckCurrentEquip() {
  if (!itemsData) return;
  const GameData* data = Core::GameData.get();

  // The weapon only has to be present in the inventory; the armour below must also be found in the
  // game data.
  if (GetItemIndex(wep) < 0) {
    int id = firstOfKind(*itemsData, PlayerEquipmentItemType::w);
    if (id == 0) id = AddWeapon(data ? data->Equip.defaultWeaponId : 0).i;
    wep = id;
  } else if (auto content = GetContentId(wep); content && Core::WeaponsData) {
    Core::WeaponsData->GetWeapon(*content);  // logs an unknown weapon; the item stays worn
  }

  auto armourId = GetContentId(arm);
  const bool armourKnown = armourId && data && data->Equip.GetItem(*armourId, PlayerEquipmentItemType::a);
  if (!armourKnown) {
    int id = firstOfKind(*itemsData, PlayerEquipmentItemType::a);
    if (id == 0) {
      PlayerEquipmentItem item;
      item.t = PlayerEquipmentItemType::a;
      item.c = data ? data->Equip.defaultArmor.id : 0;
      AddItem(item);
      // AddItem has stored the issued id in the item, and the slot needs that id rather than the
      // content id.
      id = item.i;
    }
    arm = id;
  }
}

}  // namespace Kelvane
