#pragma once
// The quit popup of the back key: yes ends the application, no closes the popup.
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

class UIPopupQuit : public UIBase {
 public:
  eng::Ref<eng::Button> btnYes, btnNo;

 protected:
  void Awake() override;

 private:
  void onYes();
  void onNo() { Hide(); }
};

}  // namespace Kelvane
