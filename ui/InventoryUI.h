#pragma once
// The inventory grid of the equipment screen and of the forge: cells made from a template
// (20 at start-up, 4 more whenever the inventory outgrows them; never fewer), filled in the
// order of the inventory list with every entry that is not worn.
#include <functional>
#include <optional>
#include <vector>

#include "data/Equipment.h"
#include "platform/ui/Widgets.h"

namespace Kelvane {

class InventoryItemUI;

class InventoryUI : public eng::Behaviour {
 public:
  static constexpr int kStartCells = 20;
  static constexpr int kGrowStep = 4;

  // The template cell (hidden once the grid is built) and how a copy of it is made under a
  // parent (the widget tree supplies it).
  eng::Ref<InventoryItemUI> itemTemplate;
  std::function<InventoryItemUI*(eng::GameObject* parent)> makeCell;
  // The cells made, in the order made.
  std::vector<eng::Ref<InventoryItemUI>> items;
  // The scroll view on the grid's own object.
  eng::Ref<eng::ScrollRect> sr;

  // Builds the grid (once): finds the scroll view, makes the first cells, hides the template.
  void Init();
  // Empties every cell and fills them from the first, in inventory order, with each entry that
  // is not worn; with `upgradedItem` only entries of its kind other than itself, and never one
  // the open forge has chosen. Returns how many were placed.
  int update(const std::optional<PlayerEquipmentItem>& upgradedItem);
  // Empties every cell.
  void Clear();
  // Stops and locks the scrolling (true) or frees it.
  void SetScrollLock(bool isLocked);
  // The equip tutorial: the first cell gets its own drawing layer and shows its hand.
  void ShowTutorialForItem();
  // Every cell hides its hand and is reset.
  void HideTutorialForItems();

 private:
  InventoryItemUI* addItem();
  bool inited_ = false;
};

}  // namespace Kelvane
