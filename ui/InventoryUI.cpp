/*
 * Lays the player's unworn equipment into a pool of reusable cells. Init builds the pool once;
 * update then empties it and refills it from the front, adding cells through addItem when the
 * inventory list is longer than the pool. Cells are emptied and used again, never removed.
 */
#include "ui/InventoryUI.h"

#include "core/Core.h"
#include "profile/PlayerData.h"
#include "ui/InventoryItemUI.h"
#include "ui/UICore.h"
#include "ui/UIEquip.h"
#include "ui/UIEquipShared.h"
#include "ui/UIEquipUpgrade.h"

namespace Kelvane {

void InventoryUI::Init() {
  if (inited_) return;
  inited_ = true;
  sr = GetComponent<eng::ScrollRect>();
  for (int i = 0; i < kStartCells; ++i) addItem();
  equipui::SetShown(itemTemplate.get(), false);
}

InventoryItemUI* InventoryUI::addItem() {
  InventoryItemUI* tmpl = itemTemplate.get();
  if (!tmpl || !makeCell) return nullptr;
  InventoryItemUI* cell = makeCell(tmpl->gameObject()->parentObject());
  if (!cell) return nullptr;
  cell->gameObject()->SetActive(true);
  cell->grid = this;
  cell->SetContent(std::nullopt);
  cell->AddType(PlayerEquipmentItemType::a);
  cell->AddType(PlayerEquipmentItemType::r);
  cell->AddType(PlayerEquipmentItemType::w);
  items.emplace_back(cell);
  // Cells added later pass here too, so the equipment screen learns of them just like the first
  // ones.
  if (Core::UI && Core::UI->equip) Core::UI->equip->RegisterCell(cell);
  return cell;
}

void InventoryUI::Clear() {
  for (auto& cell : items)
    if (cell) cell->SetContent(std::nullopt);
}

int InventoryUI::update(const std::optional<PlayerEquipmentItem>& upgradedItem) {
  Clear();
  const PlayerEquipment* eq = Core::Player.Equipment ? &*Core::Player.Equipment : nullptr;
  // The cells are already empty at this point, so a player without equipment sees no stale items.
  if (!eq) return 0;
  UIEquipUpgrade* forge = Core::UI ? Core::UI->equipUpgrade.get() : nullptr;
  const bool forgeOpen = forge && forge->Active();
  size_t placed = 0;
  for (int j = 0; j < eq->Count(); ++j) {
    // Growth follows the list index, worn entries included. With 20 cells and 25 entries the pool
    // grows to 24 at j = 20 and to 28 at j = 24, however few are placed. As placed never exceeds
    // j, it stays inside the pool.
    while (static_cast<size_t>(j) >= items.size())
      for (int k = 0; k < kGrowStep; ++k)
        if (!addItem()) return static_cast<int>(placed);  // no template: the grid cannot grow
    std::optional<PlayerEquipmentItem> item = eq->GetItemByIndex(j);
    if (!item || item->IsItemEquiped()) continue;
    if (upgradedItem && (item->t != upgradedItem->t || item->i == upgradedItem->i)) continue;
    if (forgeOpen && forge->HasItem(*item)) continue;
    if (placed < items.size() && items[placed]) items[placed]->SetContent(item);
    ++placed;
  }
  return static_cast<int>(placed);
}

void InventoryUI::SetScrollLock(bool isLocked) {
  eng::ScrollRect* scroll = sr.get();
  if (!scroll) return;
  // Stopped when unlocking as well, so the grid starts from rest.
  scroll->StopMovement();
  scroll->vertical = !isLocked;
  scroll->SetEnabled(!isLocked);
}

void InventoryUI::ShowTutorialForItem() {
  if (items.empty() || !items.front()) return;
  InventoryItemUI* first = items.front().get();
  first->addCnv();
  equipui::SetShown(first->tutorialHand.get(), true);
}

void InventoryUI::HideTutorialForItems() {
  for (auto& cell : items) {
    if (!cell) continue;
    equipui::SetShown(cell->tutorialHand.get(), false);
    cell->resetContainer();
  }
}

}  // namespace Kelvane
