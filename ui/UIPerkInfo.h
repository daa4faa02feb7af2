#pragma once
// The perk info popup: a perk's name, level, icon and description. A description with "{0}"
// gets the perk's value at that level, written by the perk's type (percentages, plain numbers).
#include <functional>
#include <string>

#include "data/PerksData.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

class UIPerkInfo : public UIBase {
 public:
  eng::Ref<eng::Button> okBtn;
  eng::Ref<eng::Text> titleField;
  eng::Ref<eng::Text> levelField;
  eng::Ref<eng::Image> iconImg;
  eng::Ref<eng::Image> bgImg;
  eng::Ref<eng::Text> perkDescriptionField;

  void Init() override;
  using UIBase::Show;
  // Fills the popup with `perk` at `level` and opens it.
  void Show(const PerkData& perk, int level);

  // The text put in place of "{0}" for `perk` at `level` (see the table in the .cpp).
  static std::string ValueText(const PerkData& perk, int level);
  // The description `text` with its "{0}" filled for `perk` at `level`; unchanged without one.
  static std::string Describe(const std::string& text, const PerkData& perk, int level);
};

}  // namespace Kelvane
