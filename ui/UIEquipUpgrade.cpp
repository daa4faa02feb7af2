/*
 * Drives a forge in which chosen inventory items are melted into upgrade points for one target
 * item, for a price. Show sets up the target and an empty choice; forgeItem and unforgeItem change
 * the choice. updateUpgradeCells then derives points, price, level preview and the maximum-level
 * flag from it, so it has to run after each change of the choice or the target. onUpgrade compares
 * the choice with the player's equipment again before it pays with those derived values.
 */
#include "ui/UIEquipUpgrade.h"

#include <algorithm>

#include "core/Core.h"
#include "core/Utils.h"
#include "data/GameData.h"
#include "profile/PlayerData.h"
#include "profile/Purchases.h"
#include "ui/LobbyCharacterManager.h"
#include "ui/InventoryItemUI.h"
#include "ui/InventoryUI.h"
#include "ui/UICore.h"
#include "ui/UIEquipShared.h"
#include "ui/UINoMoney.h"

namespace Kelvane {
namespace {

// Level texts are held within this.
constexpr int kMaxShownLevel = 999;

int highestLevel() { return Core::GameData ? Core::GameData->Equip.maxEquipLevel : 0; }

// Items are compared by i alone, so an older copy with different points still matches.
bool sameItem(const PlayerEquipmentItem& a, const PlayerEquipmentItem& b) { return a.i == b.i; }

}  // namespace

void UIEquipUpgrade::Init() {
  if (upgradeBtn) upgradeBtn->onClick.Add(this, &UIEquipUpgrade::onUpgrade);
  for (auto& cell : upgradeCells) {
    if (!cell) continue;
    cell->isForUpgrades = true;
    cell->SetContent(std::nullopt);
  }
  if (inventory) inventory->Init();
  updateUpgradeCells();
}

void UIEquipUpgrade::clearChoice() {
  // Points and price are cleared together with the items they were computed from, so no old price
  // outlives its choice.
  itemsForUpgrade.clear();
  upgradePoints = 0;
  upgradePrice = 0;
}

void UIEquipUpgrade::Show(const PlayerEquipmentItem& item) {
  // Stored first, because the Show below reads the target.
  targetItem = item;
  Show();
}

void UIEquipUpgrade::Show() {
  UIBase::Show();
  clearChoice();
  LobbyCharacterManager::SetActiveSkinsCamera(true);
  if (targetItem) {
    refreshTarget();
    for (auto& cell : upgradeCells)
      if (cell) cell->AddType(targetItem->t);
  } else if (inventory) {
    inventory->Clear();  // no target, no candidates
  }
  // Comes last because it replaces the neutral stats drawn by refreshTarget with the real preview.
  updateUpgradeCells();
}

void UIEquipUpgrade::Hide() { UIBase::Hide(); }

void UIEquipUpgrade::refreshTarget() {
  // If the record no longer holds the item, the previous copy stays as the target; onUpgrade tests
  // for that case itself.
  if (!targetItem) return;
  // The target as the record holds it now (its points change with every upgrade).
  if (Core::Player.Equipment)
    if (auto now = Core::Player.Equipment->GetItem(targetItem->i)) targetItem = now;
  const PlayerEquipmentItem& t = *targetItem;
  const int shown = inventory ? inventory->update(t) : 0;
  // Without candidates the message stands where the grid was (never over its empty cells).
  equipui::SetShown(noItemsToUseMessage.get(), shown == 0);
  equipui::SetShown(inventory.get(), shown != 0);
  // GetLevel counts from 0, the text from 1.
  if (levelField) levelField->SetText(StringsCache::GetNumber(static_cast<int64_t>(t.GetLevel() + 1)));
  if (iconImg) iconImg->SetSprite(t.GetIcon());
  if (bgImg) bgImg->SetSprite(equipui::QualityBackground(t.GetQuality()));
  // Equal levels show no gain. The callers run updateUpgradeCells next, which fills in the real
  // levels.
  updateStats(0, 0);
}

bool UIEquipUpgrade::HasItem(const PlayerEquipmentItem& item) const {
  return std::any_of(itemsForUpgrade.begin(), itemsForUpgrade.end(),
                     [&](const PlayerEquipmentItem& x) { return sameItem(x, item); });
}

void UIEquipUpgrade::forgeItem(InventoryItemUI* cell) {
  if (!cell || !cell->targetItem || !targetItem) return;
  const PlayerEquipmentItem& item = *cell->targetItem;
  // Neither the target nor a worn item is ever melted down.
  if (sameItem(item, *targetItem) || item.IsItemEquiped()) return;
  // itemHasMaxLevel includes the points already chosen, so further items are refused once the
  // choice reaches the highest level.
  if (HasItem(item) || static_cast<int>(itemsForUpgrade.size()) >= kMaxChosen || itemHasMaxLevel) return;
  itemsForUpgrade.push_back(item);
  // Refreshes itemHasMaxLevel before the next item can be added.
  updateUpgradeCells();
  if (inventory) inventory->update(*targetItem);
}

void UIEquipUpgrade::unforgeItem(InventoryItemUI* cell) {
  if (!cell || !cell->targetItem) return;
  const PlayerEquipmentItem item = *cell->targetItem;
  std::erase_if(itemsForUpgrade, [&](const PlayerEquipmentItem& x) { return sameItem(x, item); });
  updateUpgradeCells();
  if (inventory && targetItem) inventory->update(*targetItem);
}

void UIEquipUpgrade::updateUpgradeCells() {
  const size_t chosen = itemsForUpgrade.size();
  for (size_t i = 0; i < upgradeCells.size(); ++i) {
    InventoryItemUI* cell = upgradeCells[i].get();
    if (!cell) continue;
    // Shows the filled cells and one free cell after them: with 2 items chosen, cells 0 and 1 are
    // filled, cell 2 is empty and the rest are hidden.
    cell->gameObject()->SetActive(i <= chosen);
    cell->SetContent(i < chosen ? std::optional<PlayerEquipmentItem>(itemsForUpgrade[i]) : std::nullopt);
  }
  if (upgradeBtn) upgradeBtn->SetInteractable(chosen > 0);
  if (!targetItem) return;

  const PlayerEquipmentItem& t = *targetItem;
  const Quality q = t.GetQuality();
  const int p = t.p;
  const int top = highestLevel();
  const int L = EquipUpgradeData::getLevelFromUpgradePoints(q, p, top);

  int points = 0;
  for (const PlayerEquipmentItem& item : itemsForUpgrade) points += item.GetDismantlePoints();
  // What the target still needs for the highest level (nothing for an item already beyond it).
  const int needed = std::max(0, EquipUpgradeData::getPointToUpgradeForMaxLevel(q, p, top));
  // Points beyond the need are neither added nor charged: items worth 120 points for a target that
  // needs 80 give 80. A target without upgrade data gets 0.
  upgradePoints = t.GetUpgradeData() ? std::min(points, needed) : 0;

  // L is the level now and N the level after the upgrade, both counted from 0. Below the top, L =
  // 4 and N = 6 give f = 7: the fields show 7 and 8, and the stats compare level 4 with level 6.
  const int N = EquipUpgradeData::getLevelFromUpgradePoints(q, p + upgradePoints, top);
  const int d = EquipUpgradeData::getPointToUpgrade(q, N);
  const int g = EquipUpgradeData::getPointToUpgrade(q, N + 1);
  int f = N + 1;
  itemHasMaxLevel = N >= top || !t.GetUpgradeData();
  if (itemHasMaxLevel) f = top;
  equipui::SetShown(maxLevel.get(), itemHasMaxLevel);

  // The price follows the capped points; the cast drops any fraction.
  upgradePrice = static_cast<int64_t>(static_cast<int32_t>(upgradePoints * kPricePerPoint));
  if (itemCurrentLevelField)
    itemCurrentLevelField->SetText(StringsCache::GetNumber(static_cast<int64_t>(std::clamp(f, L + 1, kMaxShownLevel))));
  if (itemUpgradeLevelField) itemUpgradeLevelField->SetText(StringsCache::GetNumber(static_cast<int64_t>(f + 1)));
  // The bar shows the way from level N (d) to level N + 1 (g). With d = 100, g = 300, p = 120 and
  // 80 new points it is (200 - 100) / 200 = 0.5. Equal bounds leave it empty instead of dividing
  // by zero.
  if (itemUpgradeProgressImage)
    itemUpgradeProgressImage->SetFillAmount(g != d ? static_cast<float>(p + upgradePoints - d) / static_cast<float>(g - d)
                                                   : 0.0f);
  if (upgradePriceField) upgradePriceField->SetText(Utils::NumberWithSpacec(upgradePrice));
  if (itemNameField) itemNameField->SetText(equipui::Tr(t.GetItemName()));
  updateStats(L, std::clamp(f - 1, L, kMaxShownLevel));
}

void UIEquipUpgrade::updateStats(int levelBase, int levelCurrent) {
  if (!targetItem) return;
  // Both sides start from their own GetStats result, so one level is not applied on top of the
  // other. updateData has to follow ApplyLevel, since ShowPreview reads the rows it prepares.
  StatsContainer a = targetItem->GetStats();
  a.ApplyLevel(levelBase, targetItem->t);
  a.updateData();
  StatsContainer b = targetItem->GetStats();
  b.ApplyLevel(levelCurrent, targetItem->t);
  b.updateData();
  equipui::StatRows{statsContainers, statsFields}.ShowPreview(a, b);
}

void UIEquipUpgrade::onUpgrade() {
  if (itemsForUpgrade.empty() || !targetItem || !Core::Player.Equipment) return;
  const PlayerEquipment& eq = *Core::Player.Equipment;
  // What is no longer in the inventory, is worn now or is the target leaves the choice; the
  // player then sees the new price before anything is paid.
  const size_t before = itemsForUpgrade.size();
  std::erase_if(itemsForUpgrade, [&](const PlayerEquipmentItem& x) {
    return sameItem(x, *targetItem) || eq.IsEquipped(x.i) || !eq.GetItem(x.i);
  });
  // upgradePoints and upgradePrice were computed for the old choice, so after any removal they
  // must be recomputed before a purchase. A target missing from the inventory stops the upgrade
  // here too.
  if (itemsForUpgrade.size() != before || !eq.GetItem(targetItem->i)) {
    refreshTarget();
    updateUpgradeCells();
    return;
  }
  std::vector<int> consumed;
  for (const PlayerEquipmentItem& x : itemsForUpgrade) consumed.push_back(x.i);
  switch (Purchases::BuyUpgrade(Core::Player, upgradePrice, targetItem->i, upgradePoints, consumed)) {
    case Purchases::Result::NotEnoughMoney:
      // The choice is kept, so the player can get money and press again.
      if (Core::UI && Core::UI->noMoney) Core::UI->noMoney->Show();
      return;
    case Purchases::Result::Refused:
      eng::Log::Error("UIEquipUpgrade: the upgrade was refused; nothing was paid");
      return;
    case Purchases::Result::Done: break;
  }
  // The chosen items are used up, so the choice is emptied first. refreshTarget then reads the
  // target's new points, from which updateUpgradeCells computes the next level.
  clearChoice();
  refreshTarget();
  updateUpgradeCells();
}

}  // namespace Kelvane
