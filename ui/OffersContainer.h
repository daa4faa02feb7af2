#pragma once
// The lobby's offer carousel and its offer buttons (the buttons also stand in the shop).
//
// The carousel shows one entry at a time, in this fixed order: the no-ads panel, the winter
// offer's button, then one button per offer of GameSettings.Offers. An entry is offered when it
// may be shown (no-ads and winter: not on the first launch, and not bought; an offer: its own
// rules); next / previous step over the others, wrapping at both ends. With more than one
// showable entry the switchers are shown and the carousel moves on by itself every 10 s of game
// time (every change restarts the 10 s).
//
// First-show offers: at most once per offer (a mark in the preferences) and not more often than
// every 120 s of game time, the lobby raises the last showable offer that was not raised yet,
// else (once) the winter offer. Offers grant nothing by themselves: there is no store.
#include <cstdint>
#include <functional>
#include <vector>

#include "data/GameSettings.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"

namespace Kelvane {

struct AppStoreProduct;

class OfferButton : public eng::Behaviour {
 public:
  static constexpr float kFillDelay = 0.5f;  // seconds before the pictures are filled

  eng::Ref<eng::Button> btn;
  eng::Ref<eng::Image> reward1Image, reward1BackImage, reward1QualityImage;  // back, quality may be missing
  eng::Ref<eng::Image> reward2Image, reward2BackImage, reward2QualityImage;
  eng::Ref<eng::Text> reward3Field, priceField, oldPriceField, timerField;
  eng::Ref<eng::Text> titleField;  // may be missing
  OfferData offer;
  bool hasOffer = false;
  float timeBeforeTimerUpdate = 0;

  bool IsInited() const { return inited_; }
  // Keeps the offer, writes "-" as the price and 0.5 s later (on Core) fills the title and
  // the reward pictures when the offer's store product exists; the button opens the offer popup.
  void Init(const OfferData& offerData);
  // The countdown step: the time left, or the button hides itself once the offer may no
  // longer be shown.
  void updateTimer();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  friend eng::Routine fillOfferButton(eng::Ref<OfferButton> self);
  void fill();
  void onClick();
  bool inited_ = false;
  bool clickBound_ = false;
};

class OffersContainer : public eng::Behaviour {
 public:
  static constexpr float kAdvanceSeconds = 10;
  static constexpr float kFirstShowGapSeconds = 120;
  static constexpr const char* kWinterShownKey = "offer_agressive_winter";
  static constexpr const char* kWinterProduct = "winterpack";

  eng::Ref<OfferButton> btnTemplate;
  // Builds one copy of the template's tree under `parent` (the template's parent).
  std::function<OfferButton*(eng::GameObject* parent)> makeOfferButton;
  eng::Ref<eng::Button> winterOfferBtn;
  eng::Ref<eng::GameObject> offerNoAds;
  eng::Ref<eng::Button> nextOfferBtn, prevOfferBtn;

  std::vector<eng::Ref<eng::GameObject>> allOffers;
  float showOfferPopupTime = -10000;
  bool hasMultipleOffers = false;
  int currentOfferIndex = 0;
  float updateTimer = 0;

  // Once at start-up (from the lobby's Init).
  void Init();
  // One frame after each lobby show: true when an offer was raised (the lobby then skips the
  // daily bonus on that show).
  bool TriggerFirstShow();
  // The lobby's newcomer button: the offer walk only; false within the 120 s, else true.
  bool TriggerFirstShowOne();
  void ShowNext(int direction, int tryNumber);
  void updateOffersSwitchers();
  // Whether entry `index` of allOffers may be shown now.
  bool CanShowEntry(int index) const;
  // The entry shown now, or -1.
  int ShownEntry() const;
  void onProductPurchased(const AppStoreProduct& product);

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  // Steps 1 and 2 of the first-show walk; true when an offer was raised.
  bool raiseLastOffer();
  void setScrollTo(int index);
  void hideAll();
  bool inited_ = false;
};

}  // namespace Kelvane
