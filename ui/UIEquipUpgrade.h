#pragma once
// The forge: upgrades one item (the target) by melting down up to eight other items of its kind.
// Their dismantle points go to the target, capped at what it still needs to reach the highest
// level, for 75 soft money a point. The preview shows the level reached, the progress towards
// the next one and each stat's gain. Confirming pays, adds the points and removes the melted
// items as one change of the player record; the forge stays open on the same target.
//
// Neither the target nor a worn item is ever chosen or melted down.
#include <cstdint>
#include <optional>
#include <vector>

#include "data/Equipment.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

class InventoryItemUI;
class InventoryUI;

class UIEquipUpgrade : public UIBase {
 public:
  static constexpr int kMaxChosen = 8;
  static constexpr int kPricePerPoint = 75;

  eng::Ref<InventoryUI> inventory;  // the candidates
  eng::Ref<eng::Text> itemNameField, levelField;
  eng::Ref<eng::Image> iconImg, bgImg;
  std::vector<eng::Ref<eng::GameObject>> statsContainers;
  std::vector<eng::Ref<eng::Text>> statsFields;
  // The 8 cells of the chosen items.
  std::vector<eng::Ref<InventoryItemUI>> upgradeCells;
  eng::Ref<eng::Text> itemCurrentLevelField, itemUpgradeLevelField;
  eng::Ref<eng::Image> itemUpgradeProgressImage;  // filled 0..1
  eng::Ref<eng::Button> upgradeBtn;
  eng::Ref<eng::Text> upgradePriceField;
  eng::Ref<eng::GameObject> noItemsToUseMessage;
  eng::Ref<eng::GameObject> maxLevel;  // shown when the preview reaches the highest level

  int64_t upgradePrice = 0;   // soft money for the current choice
  int upgradePoints = 0;      // points of the current choice, after the cap
  bool itemHasMaxLevel = false;
  std::vector<PlayerEquipmentItem> itemsForUpgrade;  // in the order chosen
  std::optional<PlayerEquipmentItem> targetItem;

  void Init() override;
  // Opens the forge on the target set before (the choice starts empty; without a target it
  // lists nothing).
  void Show() override;
  // Sets the target, then opens the forge.
  void Show(const PlayerEquipmentItem& item);
  void Hide() override;

  // Chooses the cell's item (at most 8; none once the preview reaches the highest level; never
  // the target or a worn item).
  void forgeItem(InventoryItemUI* cell);
  // Unchooses the cell's item.
  void unforgeItem(InventoryItemUI* cell);
  bool HasItem(const PlayerEquipmentItem& item) const;

  // Recomputes the chosen cells, the points, the price and the preview.
  void updateUpgradeCells();

 private:
  void onUpgrade();
  void refreshTarget();
  void updateStats(int levelBase, int levelCurrent);
  void clearChoice();
};

}  // namespace Kelvane
