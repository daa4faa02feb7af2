#pragma once
// The shop (states BankSoft, BankHard, BankFreeItems, BankEnergy and Bank): one horizontally
// scrolled strip of chest buttons, offer buttons and free-currency buttons; the state decides
// only where the strip starts (0.1 s after the shop opens: BankSoft and BankEnergy at the right
// end, BankHard at 0.7, Bank at the left end, also at once; BankFreeItems where it was).
//
// It also runs the chest step of the equip tutorial: while the tutorial runs, the player holds a
// key of the first kind and has never opened such a chest, the shop darkens everything but that
// chest (drawn above the overlay on its own canvas) and hides the back button and the money
// bar until the chest is clicked.
#include <functional>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

struct AppStoreProduct;
struct OfferData;

class UIBank : public UIBase {
 public:
  // Strip starts by state, and the delay before they apply (seconds).
  static constexpr float kSoftStart = 1, kHardStart = 0.7f, kEnergyStart = 1, kBankStart = 0;
  static constexpr float kStartDelay = 0.1f;
  // The tutorial chest's canvas order while the overlay is up.
  static constexpr int kTutorialSortingOrder = 10;
  static constexpr const char* kWinterPackProduct = "winterpack";
  static constexpr const char* kStarterPackProduct = "starterpack1";

  eng::Ref<eng::ScrollRect> scrollRect;
  eng::Ref<eng::GameObject> tutorialOverlay, chestHandTutorial;
  eng::Ref<eng::Canvas> chestCnvForTutorial;
  // One offer button per offer of the settings, made at Init by `makeOfferButton` under
  // `offersParent` (nothing is made while no maker is set), hidden until the shop shows.
  std::function<eng::GameObject*(eng::GameObject* parent, const OfferData& offer)> makeOfferButton;
  eng::Ref<eng::GameObject> offersParent;
  struct OfferEntry {
    int offerId = 0;
    eng::Ref<eng::GameObject> button;
  };
  std::vector<OfferEntry> allOffers;
  eng::Ref<eng::Button> winterPackBtn;
  eng::Ref<eng::GameObject> starterPackContainer;
  eng::Ref<eng::GameObject> offersContainer;  // read by no code

  // ---- hooks of other screens (empty: nothing happens) ----
  // UIOffer.Show(offerId): the winter pack's popup.
  static inline std::function<void(int offerId)> ShowOffer;
  // EquipTutorial.TriggerLobbyAfterChestTutorial(): the tutorial's next step once the shop closes.
  static inline std::function<void()> AfterChestTutorial;

  void Init() override;
  void Show() override;
  void Hide() override;
  void SetActiveTutorial(bool active);
  // The store's purchase answer (nothing calls it: there is no store).
  void onPurchasedProduct(const AppStoreProduct& product);

 private:
  void showWinterPack();
};

}  // namespace Kelvane
