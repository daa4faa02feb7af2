#pragma once
// Placed beside a screen: the popup sounds when the screen opens and closes (only while the
// sound service exists). On an object without a screen it logs "no ui component".
#include "platform/engine/Engine.h"

namespace Kelvane {

class PopupSound : public eng::Behaviour {
 protected:
  void Awake() override;

 private:
  void onShow();
  void onHide();
};

}  // namespace Kelvane
