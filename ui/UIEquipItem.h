#pragma once
// The item details of the equipment screen: one item's name, quality, level, stats and perks,
// with the equip button (for an item not worn) and the upgrade button that opens the forge on
// it. It also previews a weapon that is not owned, with neither button.
#include <optional>
#include <vector>

#include "data/Equipment.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

class PerkItemUI;

class UIEquipItem : public UIBase {
 public:
  eng::Ref<eng::Button> upgradeBtn, equipBtn, closeBtn;
  eng::Ref<eng::Text> titleField, levelField;
  eng::Ref<eng::Text> qualityField;  // the quality's name in its colour
  eng::Ref<eng::Image> iconImg, bgImg;
  // One row per shown stat: row objects and their texts, paired by index.
  std::vector<eng::Ref<eng::GameObject>> statsContainers;
  std::vector<eng::Ref<eng::Text>> statsFields;
  std::vector<eng::Ref<PerkItemUI>> perkItems;  // 3 perk cells
  eng::Ref<eng::GameObject> noPerks;
  eng::Ref<eng::GameObject> tutorialHandEquip;  // the equip tutorial's hand over the equip button
  std::optional<PlayerEquipmentItem> targetItem;

  void Init() override;
  using UIBase::Show;
  // Opens the details of an owned item.
  void Show(const PlayerEquipmentItem& item, bool withUpgradeButton);
  // Opens the preview of weapon `weaponId` (not owned: level 1, stats as stored, no buttons).
  void ShowWeaponInfo(int weaponId);

 private:
  void onUpgrade();
  void onEquip();
  void fill(const std::string& nameKey, int shownLevel, const std::string& iconSprite, Quality quality,
            const StatsContainer& stats);
};

}  // namespace Kelvane
