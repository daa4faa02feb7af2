#pragma once
// The "not enough gems" popup with three store buttons; closed by its close control.
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

class UINoMoneyHard : public UIBase {
 public:
  // The three gem packs of the store (their purchase comes with the store buttons).
  eng::Ref<eng::Button> hard1Btn, hard2Btn, hard3Btn;
  using UIBase::Show;
  // Opens the popup; the kind of shortage is not used.
  void Show(int /*type*/) { Show(); }
};

}  // namespace Kelvane
