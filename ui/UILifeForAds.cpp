/*
 * Runs the revive popup from offer to answer. The match opens and closes it through the two hooks
 * filled during Init. Show prices and numbers an offer, then a button or an ad's reward leads to
 * answer(), which hides the popup and informs the character. The hidden flag is the shared gate
 * for the ad, payment and close handlers, while offer_ tells a late reward whether its own offer
 * is still the open one.
 */
#include "ui/UILifeForAds.h"

#include <cmath>
#include <limits>

#include "bridge/Ek_ENENT.h"
#include "bridge/NudSDKManager.h"
#include "core/Core.h"
#include "core/Utils.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "profile/PlayerData.h"

namespace Kelvane {

int UILifeForAds::HardPrice(int paidRevives) {
  // Counts of 0, 1 and 2 give 5, 10 and 20, and a negative count is priced as 0. Working in double
  // lets large counts reach the cap below instead of overflowing: 29 gives 2,684,354,560, which is
  // returned as the largest int.
  const double price = std::nearbyint(5.0 * std::pow(2.0, std::max(0, paidRevives)));
  constexpr double kMax = std::numeric_limits<int>::max();
  return price >= kMax ? std::numeric_limits<int>::max() : static_cast<int>(price);
}

void UILifeForAds::Init() {
  if (adsBtn) adsBtn->onClick.Add(this, &UILifeForAds::onAds);
  if (hardBtn) hardBtn->onClick.Add(this, &UILifeForAds::onHard);
  if (closeBtn) closeBtn->onClick.Add(this, &UILifeForAds::onClose);
  if (inappBtn) inappBtn->onClick.Add(this, &UILifeForAds::onInapp);
  BindMatchHooks();
}

void UILifeForAds::Show(Character* who, PopupType popupType, int restoreIndex) {
  const bool ads = popupType == PopupType::Ads;
  if (adsBtn) adsBtn->gameObject()->SetActive(ads);
  if (hardBtn) hardBtn->gameObject()->SetActive(!ads);
  hardPrice = HardPrice(restoreIndex);
  if (priceField) priceField->SetText(std::to_string(hardPrice));
  if (inappBtn) inappBtn->gameObject()->SetActive(false);
  const bool enough = Core::Player.EnoughMoney(MoneyType::Hard, hardPrice);
  if (hardBtn) hardBtn->SetInteractable(enough);
  if (noMoneyField) noMoneyField->SetActive(!ads && !enough);
  target = who;
  requestedInapp = false;
  requestedAds = false;
  ++offer_;
  UIBase::Show();
  startTime = eng::Time::time();
  hidden = false;
  if (timerField) timerField->SetText("");
}

void UILifeForAds::answer(bool revive) {
  // Closed before the character is told, so a click or reward arriving during AdsForLife finds the
  // offer already answered.
  hidden = true;
  Hide();
  if (GameCore::IsHere() && target) target->AdsForLife(revive);
}

void UILifeForAds::onAds() {
  if (hidden) return;
  requestedAds = true;
  if (!NudSDKManager::Instance) return;
  const eng::Ref<UILifeForAds> self(this);
  // Copied at request time: an ad asked for in offer 3 that pays during offer 4 no longer matches.
  const int offer = offer_;
  NudSDKManager::Instance->ShowReward(Ek_ENENT::TheResurrection, [self, offer] {
    // Only the offer this ad was asked for, and only while nobody answered it.
    if (!self || self->hidden || self->offer_ != offer) return;
    self->answer(true);
  });
}

void UILifeForAds::onHard() {
  if (hidden) return;
  // The button's state was computed once in Show and the balance may have changed since, so the
  // payment itself decides. A refusal leaves the offer open.
  if (!Core::Player.SpendMoney(MoneyType::Hard, hardPrice, kSpendSource, kSpendSource)) return;
  answer(true);
}

void UILifeForAds::onClose() {
  if (hidden) return;
  eng::Time::SetTimeScale(1);
  answer(false);
}

void UILifeForAds::onInapp() {
  GameCore::respawnInAppRequested = true;
  requestedInapp = true;
}

void UILifeForAds::Close() {
  hidden = true;
  Hide();
}

void UILifeForAds::Update() {
  if (Active() && !GameCore::IsHere()) Close();
}

void UILifeForAds::BindMatchHooks() {
  const eng::Ref<UILifeForAds> self(this);
  hooks_.Fill(MatchUI::ShowLifeForAds, [self](Character* who, MatchUI::LifeForAdsType type, int restoreIndex) {
    if (self) self->Show(who, type, restoreIndex);
  });
  hooks_.Fill(MatchUI::HideLifeForAds, [self] {
    if (self) self->Close();
  });
}

}  // namespace Kelvane
