#pragma once
// The skin info popup: one hero's name, quality, picture and perks (the offer screens preview a
// hero reward with it). Its perk cells open the perk info.
#include <vector>

#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

class PerkItemUI;

class UISkinInfo : public UIBase {
 public:
  std::vector<eng::Ref<PerkItemUI>> heroPerksUI;
  eng::Ref<eng::GameObject> noPerks;
  eng::Ref<eng::Text> heroNameField, heroQualityField;
  eng::Ref<eng::Image> icon, bg;
  int chosenSkinId = 0;

  using UIBase::Show;
  // Opens the popup on hero `skinId`.
  void Show(int skinId);
  // Refreshes the perks and the texts of the hero shown.
  void updateUI(bool sort);
};

}  // namespace Kelvane
