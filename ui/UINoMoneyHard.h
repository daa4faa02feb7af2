#pragma once
// The "not enough gems" popup with three gem packs of the store; closed by its close control.
#include <array>

#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

class UINoMoneyHard : public UIBase {
 public:
  static constexpr int kPacks = 3;
  // The store products behind the three packs, smallest first.
  static constexpr std::array<const char*, kPacks> kPackProducts = {"gems_small", "gems_medium", "gems_big"};

  // The three gem packs of the store (their purchase comes with the store buttons).
  eng::Ref<eng::Button> hard1Btn, hard2Btn, hard3Btn;
  // The gems each pack grants, written from its store product whenever the popup opens.
  std::array<eng::Ref<eng::Text>, kPacks> valueFields;

  // Opens the popup; the kind of shortage is not used.
  void Show(int /*type*/) { Show(); }
  void Show() override;

  // The hard money a store product grants (0 for an unknown product).
  static int64_t GemsOf(const char* productId);
};

}  // namespace Kelvane
