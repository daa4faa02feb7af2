#pragma once
// The general offer popup: an offer's title, its rewards (a skin or catalogue item, a weapon or
// second item, an amount of hard money), its price and the time left.
//
// Show(offer) does nothing in this build (there is no store, so offers are never put on
// screen); the popup fills itself from `offerData` whenever it is opened, and its countdown
// runs once a second while it is open (the text is switched off once the time is over). A
// purchase of the offer's product, reported by the store through onProductPurchased, grants
// every reward of the offer (with the reward popup), marks the newcomer package as taken and
// closes the popup. Closing the popup without a purchase puts the worn skin and weapon back on
// the lobby hero.
#include "data/GameSettings.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

struct AppStoreProduct;

class UIGeneralOffer : public UIBase {
 public:
  static constexpr const char* kNewComerKey = "newComerPackage";

  eng::Ref<eng::Text> titleField, priceField, oldPriceField, timerField, r3number;
  eng::Ref<eng::Button> purchaseBtn, skinInfoBtn, weaponInfoBtn, newComer;
  eng::Ref<eng::Image> r1quality, r1content, r2quality, r2content, equipOfferImage;
  eng::Ref<eng::RawImage> skinWeaponOfferImage;
  OfferData offerData;
  bool hasOffer = false;
  float timeBeforeTimerUpdate = 0;
  bool bought = false;

  void Init() override;
  using UIBase::Show;
  // Does nothing (see above).
  void Show(const OfferData& offer);
  void Hide() override;
  void AdBtn() {}
  void onProductPurchased(const AppStoreProduct& product);
  // Writes the offer into the popup's fields.
  void Display();
  void updateTimer();

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void purchase();
  void showSkinInfo();
  void showWeaponInfo();
};

}  // namespace Kelvane
