#pragma once
// A perk cell: the perk's icon on its background with its level; a tap opens the perk info popup
// (when the cell holds a perk). The cell holds exactly one of three kinds of target: a bare perk
// record, a skin's perk (perk and level) or an item's perk (perk and level).
#include <optional>
#include <vector>

#include "data/Equipment.h"
#include "data/GameData.h"
#include "platform/ui/Widgets.h"

namespace Kelvane {

class PerkItemUI : public eng::Behaviour {
 public:
  eng::Ref<eng::Image> iconImg;
  eng::Ref<eng::Image> bgImg;
  eng::Ref<eng::Text> titleFld;  // may be absent
  eng::Ref<eng::Button> btn;
  eng::Ref<eng::Text> perkLevelField;

  std::optional<PerkData> targetPerk;
  std::optional<SkinPerk> targetSkinPerk;
  std::optional<EquipPerk> targetEquipPerk;

  // Each sets its kind of target and clears the other two.
  void SetPerk(const PerkData& perk);
  void SetPerk(const SkinPerk& perk);
  void SetPerk(const EquipPerk& perk);
  // The skin perk's level, else the item perk's level, else 0.
  int GetPerkLevel() const;
  // The skin perk's perk, else the item perk's perk, else the bare perk; null when empty.
  const PerkData* GetPerkData() const;

  // Icon, background, title and level text of `perk` at `level`.
  void ShowLook(const PerkData& perk, int level);
  // Opens the perk info popup for this cell's perk (nothing without one).
  void OpenInfo();

  // The cells show the skin's perks (cells beyond them are hidden); `noPerks` shows while the
  // skin has none.
  static void FillSkinPerks(const std::vector<eng::Ref<PerkItemUI>>& cells, const std::vector<SkinPerk>& perks,
                            eng::GameObject* noPerks);
  // The same with an item's perks (none for a missing list).
  static void FillItemPerks(const std::vector<eng::Ref<PerkItemUI>>& cells,
                            const std::optional<std::vector<EquipPerk>>& perks, eng::GameObject* noPerks);

 protected:
  void Awake() override;
};

}  // namespace Kelvane
