/*
 * Fills an offer popup from `offerData` and keeps its countdown going. Opening runs OnEnable,
 * which clears `bought`, writes the fields through Display and sets the timer text; Update then
 * refreshes that text about once a second. The `bought` flag links onProductPurchased to Hide: it
 * tells a close after a purchase from a plain close, which respawns the lobby hero.
 */
#include "ui/UIGeneralOffer.h"

#include "core/Core.h"
#include "core/Localization.h"
#include "data/GameData.h"
#include "platform/prefs/PlayerPrefs.h"
#include "ui/LobbyCharacterManager.h"
#include "ui/Timer.h"
#include "ui/UICore.h"
#include "ui/UIEquipItem.h"
#include "ui/UILobby.h"
#include "ui/UISkinInfo.h"

namespace Kelvane {
namespace {
void setSprite(const eng::Ref<eng::Image>& img, const std::string& sprite) {
  if (img) img->SetSprite(sprite);
}
}  // namespace

void UIGeneralOffer::Init() {
  UIBase::Init();
  if (purchaseBtn) purchaseBtn->onClick.Add(this, &UIGeneralOffer::purchase);
  if (skinInfoBtn) skinInfoBtn->onClick.Add(this, &UIGeneralOffer::showSkinInfo);
  if (weaponInfoBtn) weaponInfoBtn->onClick.Add(this, &UIGeneralOffer::showWeaponInfo);
  Localization::OnLanguageChanged.Add([this] {
    if (Active()) Display();
  }, this);
}

void UIGeneralOffer::Show(const OfferData& /*offer*/) {}

void UIGeneralOffer::Hide() {
  // Read before the base call closes the popup, so that hiding one that is already closed does not
  // respawn the hero.
  bool wasOpen = Active();
  UIBase::Hide();
  if (wasOpen && !bought) LobbyCharacterManager::SpawnCurrent();
}

void UIGeneralOffer::purchase() {
  // There is no store in this game: a purchase never starts, so onProductPurchased is not called.
  if (hasOffer) eng::Log::Info("UIGeneralOffer: there is no store for the product " + offerData.productId);
}

void UIGeneralOffer::showSkinInfo() {
  for (const Reward& r : offerData.rewards)
    if (r.type == RewardType::SkinUnlock && Core::UI && Core::UI->skinInfo) Core::UI->skinInfo->Show(r.valueInt);
}

void UIGeneralOffer::showWeaponInfo() {
  for (const Reward& r : offerData.rewards)
    if (r.type == RewardType::WeaponUnlock && Core::UI && Core::UI->equipItem)
      Core::UI->equipItem->ShowWeaponInfo(r.valueInt);
}

void UIGeneralOffer::onProductPurchased(const AppStoreProduct& product) {
  if (hasOffer && product.id == offerData.productId) {
    // Set before Hide, which would otherwise treat this as a close without a purchase and respawn
    // the hero.
    bought = true;
    Hide();
    // The purchase pays: every reward is granted (each shows itself in the reward popup).
    for (const Reward& r : offerData.rewards) r.Take(true, "offer");
  }
  eng::PlayerPrefs::SetInt(kNewComerKey, 1);
  if (newComer) newComer->gameObject()->SetActive(false);
}

void UIGeneralOffer::Display() {
  // Without an offer the fields keep what they showed before.
  if (!hasOffer) return;
  if (titleField) titleField->SetText(Localization::Get("offer_title_" + std::to_string(offerData.id)));
  if (priceField) priceField->SetText("-");
  // `first` is true for the first reward of the list, whatever its type; `skin` and `weapon`
  // decide the info buttons below.
  bool first = true, skin = false, weapon = false;
  for (const Reward& r : offerData.rewards) {
    std::string back = Core::GameSettings ? Core::GameSettings->Icons.GetBackgroundByQuality(r.Quality()) : "";
    switch (r.type) {
      case RewardType::MoneyHard:
        if (r3number) r3number->SetText(std::to_string(r.number));
        break;
      case RewardType::SkinUnlock:
        setSprite(r1content, r.icon());
        setSprite(r1quality, back);
        skin = true;
        break;
      case RewardType::WeaponUnlock:
        setSprite(r2content, r.icon());
        setSprite(r2quality, back);
        weapon = true;
        break;
      // Catalogue items have no fixed slot: the first reward of the offer goes to slot 1, a later
      // one to slot 2. Two items fill both slots; hard money followed by an item puts the item in
      // slot 2.
      case RewardType::EquipItem:
        setSprite(first ? r1content : r2content, r.icon());
        setSprite(first ? r1quality : r2quality, back);
        break;
      default: break;
    }
    first = false;
  }
  // Catalogue items do not set these flags, so an offer of two items shows neither info button.
  if (skinInfoBtn) skinInfoBtn->gameObject()->SetActive(skin);
  if (weaponInfoBtn) weaponInfoBtn->gameObject()->SetActive(weapon);
}

void UIGeneralOffer::OnEnable() {
  bought = false;
  Display();
  // The text is written at once as well, so the first second does not show an old countdown.
  timeBeforeTimerUpdate = 1;
  updateTimer();
}

void UIGeneralOffer::Update() {
  if (!Active()) return;
  timeBeforeTimerUpdate -= eng::Time::deltaTime();
  if (timeBeforeTimerUpdate > 0) return;
  // The overshoot is dropped, so an interval can run slightly over a second. The countdown does
  // not drift from it, since updateTimer asks the offer for the time left on each call.
  timeBeforeTimerUpdate = 1;
  updateTimer();
}

void UIGeneralOffer::updateTimer() {
  if (!timerField) return;
  // Stays false without an offer, without a lobby, when the offer may not be shown or when no time
  // is left; the text is then switched off.
  bool running = false;
  if (hasOffer && Core::UI && Core::UI->lobby && offerData.CanBeShown()) {
    int64_t left = offerData.GetTimeLeft(true);
    if (left > 0) {
      timerField->SetText(OfferCountdownText(left));
      running = true;
    }
  }
  timerField->SetEnabled(running);
}

}  // namespace Kelvane
