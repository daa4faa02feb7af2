#pragma once
// The VIP screen: registered with the UI root and never shown; it has no behaviour of its own
// (its clock counts whole seconds that nothing reads).
#include "ui/UIBase.h"

namespace Kelvane {

struct AppStoreProduct;

class UIVip : public UIBase {
 public:
  float updateTimer = 0;  // seconds, restarts at 0 after each second

  void onProductPurchased(const AppStoreProduct&) {}
  void updateUI() {}

 protected:
  void Update() override;
};

}  // namespace Kelvane
