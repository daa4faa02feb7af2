#pragma once
// The on-screen back button: a tap runs the UI root's back action 0.1 s later; taps while one
// is pending are ignored, so a double tap goes back once.
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

class UIBack : public UIBase {
 public:
  static constexpr float kBackDelay = 0.1f;  // seconds
  eng::Ref<eng::Button> btnBack;
  // A delayed back action is pending.
  bool blocked = false;

 protected:
  void Awake() override;

 private:
  void onBack();
};

}  // namespace Kelvane
