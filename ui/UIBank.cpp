/*
 * Runs the shop screen: it builds the offer buttons once, then on each opening scrolls the strip
 * to the section named by the UI state, decides on the chest tutorial and reveals the offers that
 * may be shown. Delayed steps hold references that are checked before use, since the screen may be
 * gone by then. Closing an open shop during the equip tutorial moves that tutorial on.
 */
#include "ui/UIBank.h"

#include "core/Core.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "profile/PlayerData.h"
#include "ui/EquipTutorial.h"
#include "ui/OffersContainer.h"
#include "ui/UIBack.h"
#include "ui/UICore.h"
#include "ui/UIMoneyButtons.h"
#include "ui/UIOffer.h"
#include "ui/Unavailable.h"

namespace Kelvane {
namespace {

bool tutorialRunning() {
  UICore* ui = Core::UI.get();
  return ui && ui->EquipTutorial && ui->EquipTutorial->IsActive;
}

}  // namespace

void UIBank::Init() {
  allOffers.clear();
  if (makeOfferButton && offersParent && Core::GameSettings)
    for (const OfferData& offer : Core::GameSettings->Offers.all)
      if (OfferButton* b = makeOfferButton(offersParent.get())) {
        // Buttons start hidden; Show reveals those whose offer can be shown at that moment.
        b->Init(offer);
        b->gameObject()->SetActive(false);
        allOffers.emplace_back(b);
      }
  if (winterPackBtn)
    winterPackBtn->onClick.Add([] {
      if (Core::UI && Core::UI->offer) Core::UI->offer->Show(kWinterOfferId);
      // There is no store in this version: the pack cannot be bought, and the player is told so.
      ToastNoPurchases();
    }, this);
}

void UIBank::Show() {
  // Calling Show on an open shop refreshes just the winter pack button, so the player's scroll
  // position and the tutorial state are left alone.
  if (Active()) {
    showWinterPack();
    return;
  }
  UICore* ui = Core::UI.get();
  const UIState state = ui ? ui->state : UIState::Bank;
  // A negative value means no scrolling; the section positions are applied when start is zero or
  // more.
  float start = -1;
  switch (state) {
    case UIState::BankSoft: start = kSoftStart; break;
    case UIState::BankHard: start = kHardStart; break;
    case UIState::BankEnergy: start = kEnergyStart; break;
    case UIState::Bank:
      start = kBankStart;
      if (scrollRect) scrollRect->SetHorizontalNormalizedPosition(kBankStart);
      break;
    default: break;  // BankFreeItems keeps the strip where it was
  }
  if (start >= 0) {
    eng::Ref<eng::ScrollRect> strip = scrollRect;
    Core::WaitBefore(kStartDelay, std::function<void()>([strip, start] {
      if (strip) strip->SetHorizontalNormalizedPosition(start);
    }));
  }
  // Clears what an earlier opening left behind and brings back the back and money buttons before
  // the tutorial is decided anew.
  SetActiveTutorial(false);
  PlayerData& p = Core::Player;
  const bool hasKey1 = p.EnoughMoney(MoneyType::Key1, 1);
  const int64_t opened1 = p.NewBalance().Stats().Chest1Opened();
  if (tutorialRunning() && hasKey1 && opened1 == 0) {
    eng::Ref<UIBank> self = this;
    Core::WaitFrameBefore(1, [self] {
      if (self) self->SetActiveTutorial(true);
    });
  } else if (hasKey1 && opened1 <= 2 && !tutorialRunning() && chestHandTutorial) {
    chestHandTutorial->SetActive(true);
  }
  for (const eng::Ref<OfferButton>& b : allOffers)
    if (b && b->hasOffer && b->offer.CanBeShown()) b->gameObject()->SetActive(true);
  showWinterPack();
  UIBase::Show();
}

void UIBank::showWinterPack() {
  if (!winterPackBtn) return;
  const bool bought = Core::Player.NewBalance().Stats().IsProductPurchased(kWinterPackProduct);
  winterPackBtn->gameObject()->SetActive(!Core::FirstLaunch && !bought);
}

void UIBank::Hide() {
  // Read before the base class hides the screen, as afterwards the shop would no longer count as
  // open.
  const bool wasOpen = Active();
  UIBase::Hide();
  // Only a shop that was open leads the tutorial on (every state change hides the closed shop too).
  if (wasOpen && tutorialRunning()) Core::UI->EquipTutorial->TriggerLobbyAfterChestTutorial();
}

void UIBank::SetActiveTutorial(bool active) {
  if (tutorialOverlay) tutorialOverlay->SetActive(active);
  if (chestHandTutorial) chestHandTutorial->SetActive(active);
  if (chestCnvForTutorial) {
    chestCnvForTutorial->overrideSorting = active;
    chestCnvForTutorial->sortingOrder = active ? kTutorialSortingOrder : 0;
  }
  UICore* ui = Core::UI.get();
  if (!ui) return;
  if (ui->back) ui->back->SetActive(!active);
  if (ui->moneyButtons) ui->moneyButtons->SetActive(!active);
}

void UIBank::onPurchasedProduct(const AppStoreProduct& product) {
  if (product.id != kStarterPackProduct) return;
  if (starterPackContainer) starterPackContainer->SetActive(false);
  if (Active()) Show();
}

}  // namespace Kelvane
