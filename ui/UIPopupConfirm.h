#pragma once
// The shared yes/no popup: the caller gives the message and what to do on each answer.
// A tap on the dimmed background counts as "no". The popup closes before the answer's action
// runs, so that action may open the popup again.
#include <functional>
#include <string>

#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

class UIPopupConfirm : public UIBase {
 public:
  using OnConfirm = std::function<void()>;
  eng::Ref<eng::Text> messageField;
  eng::Ref<eng::Button> btnYes, btnNo, btnBackground;
  OnConfirm callbackYes, callbackNo;

  // Writes the message, keeps both actions (either may be empty) and opens the popup.
  void Confirm(const std::string& message, OnConfirm yes, OnConfirm no);

 protected:
  void Awake() override;

 private:
  void onYes();
  void onNo();
};

}  // namespace Kelvane
