/*
 * Fills the popup from one skin's record: Show stores the id, and updateUI uses it to look the
 * record up.
 */
#include "ui/UISkinInfo.h"

#include "core/Core.h"
#include "data/GameData.h"
#include "ui/PerkItemUI.h"
#include "ui/UIEquipShared.h"

namespace Kelvane {

void UISkinInfo::Show(int skinId) {
  UIBase::Show();
  chosenSkinId = skinId;
  updateUI(false);
}

// The flag is ignored, as there is no list to sort. Without game data the fields keep their
// earlier content.
void UISkinInfo::updateUI(bool) {
  if (!Core::GameData) return;
  const SkinData& skin = Core::GameData->GetSkin(chosenSkinId);
  PerkItemUI::FillSkinPerks(heroPerksUI, skin.perks, noPerks.get());
  if (icon) icon->SetSprite(skin.icon);
  if (bg) bg->SetSprite(equipui::QualityBackground(skin.quality));
  if (heroNameField) heroNameField->SetText(skin.skinName(equipui::Tr));
  if (heroQualityField) {
    heroQualityField->SetText(equipui::QualityText(skin.quality));
    heroQualityField->color = equipui::QualityColor(skin.quality);
  }
}

}  // namespace Kelvane
