/*
 * Fills perk cells and opens the info popup for the perk a cell holds. The static fillers pair a
 * row of cells with a list by index, draw each used cell with ShowLook, then store its target
 * through SetPerk. The click handler bound in Awake later reads that target back through
 * GetPerkData and GetPerkLevel, so what was drawn and what the popup receives come from the same
 * list entry. ShowLook alone changes only the picture and leaves the target as it was.
 */
#include "ui/PerkItemUI.h"

#include "core/Core.h"
#include "core/Utils.h"
#include "ui/UICore.h"
#include "ui/UIEquipShared.h"
#include "ui/UIPerkInfo.h"

namespace Kelvane {

void PerkItemUI::Awake() {
  if (btn) btn->onClick.Add(this, &PerkItemUI::OpenInfo);
}

void PerkItemUI::SetPerk(const PerkData& perk) {
  targetPerk = perk;
  targetSkinPerk.reset();
  targetEquipPerk.reset();
}

void PerkItemUI::SetPerk(const SkinPerk& perk) {
  targetSkinPerk = perk;
  targetPerk.reset();
  targetEquipPerk.reset();
}

void PerkItemUI::SetPerk(const EquipPerk& perk) {
  targetEquipPerk = perk;
  targetPerk.reset();
  targetSkinPerk.reset();
}

int PerkItemUI::GetPerkLevel() const {
  if (targetSkinPerk) return targetSkinPerk->level;
  if (targetEquipPerk) return targetEquipPerk->level;
  // A bare perk record carries no level, so it ends here with 0, as an empty cell does.
  return 0;
}

// The pointer leads into the cell's own optional, so it must not be kept past the next SetPerk
// call.
const PerkData* PerkItemUI::GetPerkData() const {
  if (targetSkinPerk) return &targetSkinPerk->perk;
  if (targetEquipPerk) return &targetEquipPerk->perk;
  if (targetPerk) return &*targetPerk;
  return nullptr;
}

void PerkItemUI::ShowLook(const PerkData& perk, int level) {
  if (iconImg) iconImg->SetSprite(perk.icon);
  if (bgImg) bgImg->SetSprite(perk.bg);
  if (titleFld) titleFld->SetText(equipui::Tr(perk.title));
  if (perkLevelField) perkLevelField->SetText(StringsCache::GetNumber(static_cast<int64_t>(level)));
}

void PerkItemUI::OpenInfo() {
  const PerkData* perk = GetPerkData();
  if (!perk || !Core::UI || !Core::UI->perkInfo) return;
  Core::UI->perkInfo->Show(*perk, GetPerkLevel());
}

namespace {

// Cell i shows perk i; cells beyond the list are hidden; `noPerks` shows for an empty list.
template <typename P>
void fillCells(const std::vector<eng::Ref<PerkItemUI>>& cells, const std::vector<P>& perks, eng::GameObject* noPerks) {
  for (size_t i = 0; i < cells.size(); ++i) {
    PerkItemUI* cell = cells[i].get();
    // An empty slot still uses up its index: with slot 1 null, perk 1 is not drawn and perk 2
    // stays in cell 2.
    if (!cell) continue;
    const bool used = i < perks.size();
    cell->gameObject()->SetActive(used);
    if (!used) continue;
    cell->ShowLook(perks[i].perk, perks[i].level);
    cell->SetPerk(perks[i]);
  }
  equipui::SetShown(noPerks, perks.empty());
}

}  // namespace

void PerkItemUI::FillSkinPerks(const std::vector<eng::Ref<PerkItemUI>>& cells, const std::vector<SkinPerk>& perks,
                               eng::GameObject* noPerks) {
  fillCells(cells, perks, noPerks);
}

void PerkItemUI::FillItemPerks(const std::vector<eng::Ref<PerkItemUI>>& cells,
                               const std::optional<std::vector<EquipPerk>>& perks, eng::GameObject* noPerks) {
  static const std::vector<EquipPerk> kNone;
  // Both choices are const lvalues of one type, so the list reaches fillCells without a copy.
  fillCells(cells, perks ? *perks : kNone, noPerks);
}

}  // namespace Kelvane
