#pragma once
// The winter offer popup (offer 1, store product "winterpack"): its title, rewards and price.
// Show(offerId) does nothing in this build (there is no store); a purchase of the winter pack,
// reported by the store through onProductPurchased, grants the product's rewards (with the
// reward popup) and closes the popup.
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

struct AppStoreProduct;

class UIOffer : public UIBase {
 public:
  eng::Ref<eng::Text> titleField, priceField;
  eng::Ref<eng::Button> purchaseBtn;
  // The product's reward pictures and numbers, in reward order.
  std::vector<eng::Ref<eng::Image>> rewardImages;
  std::vector<eng::Ref<eng::Text>> rewardNumbers;

  void Init() override;
  using UIBase::Show;
  void Show(int offerId);
  void onProductPurchased(const AppStoreProduct& product);
  void Display();

 protected:
  void OnEnable() override;
};

}  // namespace Kelvane
