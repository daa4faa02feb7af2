/*
 * Fills one popup either from an owned item or from a weapon's definition, with both ways ending
 * in fill. The shared targetItem separates them: Show sets it, ShowWeaponInfo clears it, and the
 * button handlers do nothing without it. A handler copies the item, closes the popup and only then
 * passes the copy to the forge or to the player's equipment.
 */
#include "ui/UIEquipItem.h"

#include "core/Core.h"
#include "core/Utils.h"
#include "data/WeaponsData.h"
#include "profile/PlayerData.h"
#include "ui/EquipTutorial.h"
#include "ui/PerkItemUI.h"
#include "ui/UICore.h"
#include "ui/UIEquipShared.h"
#include "ui/UIEquipUpgrade.h"

namespace Kelvane {
namespace {
bool tutorialRunning() { return Core::UI && Core::UI->EquipTutorial && Core::UI->EquipTutorial->IsActive; }
}  // namespace

void UIEquipItem::Init() {
  if (upgradeBtn) upgradeBtn->onClick.Add(this, &UIEquipItem::onUpgrade);
  if (equipBtn) equipBtn->onClick.Add(this, &UIEquipItem::onEquip);
  if (closeBtn) closeBtn->onClick.Add(static_cast<UIBase*>(this), &UIBase::Hide);
}

void UIEquipItem::onUpgrade() {
  if (!targetItem) return;
  // Copied before Hide, so the forge gets this item whatever closing does to targetItem.
  const PlayerEquipmentItem item = *targetItem;
  Hide();
  if (Core::UI && Core::UI->equipUpgrade) Core::UI->equipUpgrade->Show(item);
}

void UIEquipItem::onEquip() {
  if (!targetItem) return;
  const PlayerEquipmentItem item = *targetItem;
  Hide();
  // Only an item that is still in the inventory and not worn is put on.
  if (Core::Player.Equipment && Core::Player.Equipment->GetItem(item.i) && !item.IsItemEquiped())
    Core::Player.Equipment->EquipItem(item);
  // Pressing equip ends the tutorial even when the item could not be put on.
  if (Core::UI && Core::UI->EquipTutorial) Core::UI->EquipTutorial->IsActive = false;
}

void UIEquipItem::Show(const PlayerEquipmentItem& item, bool withUpgradeButton) {
  targetItem = item;
  const bool tutorial = tutorialRunning();
  equipui::SetShown(tutorialHandEquip.get(), tutorial);
  equipui::SetShown(upgradeBtn.get(), withUpgradeButton);
  equipui::SetShown(equipBtn.get(), !item.IsItemEquiped());
  // While the tutorial runs the popup cannot be closed by its own button, which steers the player
  // to the equip button.
  equipui::SetShown(closeBtn.get(), !tutorial);
  StatsContainer stats = item.GetStats();
  // Levels are stored from 0 and shown from 1: an item at level 0 gets the stats of level 0 and
  // the text "1".
  stats.ApplyLevel(item.GetLevel(), item.t);
  fill(item.GetItemName(), item.GetLevel() + 1, item.GetIcon(), item.GetQuality(), stats);
  UIBase::Show();
}

void UIEquipItem::ShowWeaponInfo(int weaponId) {
  // Clearing the target also disarms the handlers, so an item shown earlier cannot be equipped or
  // upgraded from a preview.
  targetItem.reset();
  equipui::SetShown(equipBtn.get(), false);
  equipui::SetShown(upgradeBtn.get(), false);
  equipui::SetShown(tutorialHandEquip.get(), false);
  equipui::SetShown(closeBtn.get(), true);
  // Without weapon data there is nothing to fill in, so the popup is not opened.
  if (!Core::WeaponsData) return;
  const WeaponData& weapon = Core::WeaponsData->GetWeapon(weaponId);
  fill(weapon.itemName(), 1, Core::WeaponsData->GetView(weaponId).icon, weapon.quality, weapon.bonusStats);
  UIBase::Show();
}

void UIEquipItem::fill(const std::string& nameKey, int shownLevel, const std::string& iconSprite, Quality quality,
                       const StatsContainer& stats) {
  if (titleField) titleField->SetText(equipui::Tr(nameKey));
  if (levelField) levelField->SetText(StringsCache::GetNumber(static_cast<int64_t>(shownLevel)));
  if (qualityField) {
    qualityField->SetText(equipui::QualityText(quality));
    qualityField->color = equipui::QualityColor(quality);
  }
  if (iconImg) iconImg->SetSprite(iconSprite);
  if (bgImg) bgImg->SetSprite(equipui::QualityBackground(quality));
  // updateData prepares the text rows inside the container, so it runs on a copy and the caller's
  // stats stay untouched. It must come before the rows are shown.
  StatsContainer shown = stats;
  shown.updateData();
  equipui::StatRows{statsContainers, statsFields}.Show(shown);
  PerkItemUI::FillItemPerks(perkItems, shown.perks, noPerks.get());
}

}  // namespace Kelvane
