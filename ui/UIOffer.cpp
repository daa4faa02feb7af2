/*
 * Fills and refreshes the winter offer popup from the game data. Display does all the drawing and
 * runs whenever the popup is enabled or the language changes while it is active; the purchase
 * button only writes a log line.
 */
#include "ui/UIOffer.h"

#include "core/Core.h"
#include "core/Localization.h"
#include "data/GameData.h"

namespace Kelvane {
namespace {
constexpr int kWinterOfferId = 1;
}

void UIOffer::Init() {
  UIBase::Init();
  if (purchaseBtn)
    purchaseBtn->onClick.Add([] {
      // There is no store in this game: a purchase never starts.
      eng::Log::Info("UIOffer: there is no store for the winter pack");
    }, this);
  // A hidden popup needs no refresh here, because OnEnable redraws it at the next opening.
  Localization::OnLanguageChanged.Add([this] {
    if (Active()) Display();
  }, this);
}

void UIOffer::Show(int /*offerId*/) {}

void UIOffer::onProductPurchased(const AppStoreProduct& product) {
  if (product.id != "winterpack") return;
  Hide();
  for (const Reward& r : product.rewards) r.Take(true, "offer");
}

void UIOffer::Display() {
  if (titleField) titleField->SetText(Localization::Get("offer_title_" + std::to_string(kWinterOfferId)));
  if (priceField) priceField->SetText("-");
  const AppStoreProduct* p = Core::GameData ? Core::GameData->AppStoreData.GetOffer(kWinterOfferId) : nullptr;
  for (size_t i = 0; i < rewardImages.size(); ++i) {
    // Without the offer's product `has` is false for each slot, so the pictures are switched off
    // and the numbers cleared; rewards beyond the number of pictures are not shown.
    bool has = p && i < p->rewards.size();
    if (rewardImages[i]) {
      rewardImages[i]->gameObject()->SetActive(has);
      if (has) rewardImages[i]->SetSprite(p->rewards[i].icon());
    }
    if (i < rewardNumbers.size() && rewardNumbers[i]) {
      int n = has ? p->rewards[i].number : 0;
      // A number only where the reward counts something (money, keys).
      rewardNumbers[i]->SetText(has && n > 1 ? std::to_string(n) : "");
    }
  }
}

void UIOffer::OnEnable() { Display(); }

}  // namespace Kelvane
