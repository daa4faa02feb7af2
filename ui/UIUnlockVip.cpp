/*
 * Unlocks VIP by elapsed time or by hard money, with both ways ending in the same grant. Each
 * button handler checks its own condition, disables its button and waits for the asynchronous date
 * check, whose callback either enables the button again or goes on to the grant. Init also starts
 * the countdown, which shares the first-start time with the free unlock.
 */
#include "ui/UIUnlockVip.h"

#include "bridge/Ek_ENENT.h"
#include "bridge/NudSDKManager.h"
#include "bridge/PelkTimeUtils.h"
#include "core/AudioManager.h"
#include "core/Core.h"
#include "core/Localization.h"
#include "data/GameData.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/PlayerData.h"
#include "ui/UICore.h"
#include "ui/UINoMoneyHard.h"

namespace Kelvane {
namespace {

int firstStart() { return eng::PlayerPrefs::GetInt(UIUnlockVip::kFirstStartKey, 0); }

void setInteractable(const eng::Ref<eng::Button>& b, bool on) {
  if (b) b->SetInteractable(on);
}

void showNoMoneyHard() {
  if (Core::UI && Core::UI->noMoneyHard) Core::UI->noMoneyHard->Show();
}

// The countdown, once a second, until it reports the unlock open.
eng::Routine repeatUpdateTxt(eng::Ref<UIUnlockVip> self) {
  while (self && !self->UpdateTxt()) co_await eng::WaitSeconds(1);
}

}  // namespace

void UIUnlockVip::Init() {
  if (unlockByTimeBtn) unlockByTimeBtn->onClick.Add(this, &UIUnlockVip::UnlockByTime);
  // The first UpdateTxt runs at once, so the text is right from the start and no routine is
  // launched when the wait is already over.
  if (unlockByMoneyHardBtn) unlockByMoneyHardBtn->onClick.Add(this, &UIUnlockVip::UnlockByMoneyHard);
  // The popup is closed most of the time, so the repetition runs on Core.
  if (!UpdateTxt()) Core::StartCoroutineGlobal(repeatUpdateTxt(this));
}

bool UIUnlockVip::UpdateTxt() {
  const int t = firstStart();
  if (PelkTimeUtils::PassedThreeDay(t)) {
    if (timeTxt) timeTxt->SetText(Localization::Get(kUnlockedKey));
    setInteractable(unlockByTimeBtn, true);
    return true;
  }
  setInteractable(unlockByTimeBtn, false);
  if (timeTxt) timeTxt->SetText(PelkTimeUtils::CounterFomat(t + 3 * PelkTimeUtils::DAY));
  return false;
}

// Looked up anew in the date callbacks rather than carrying the pointer across the wait.
const AppStoreProduct* UIUnlockVip::vipProduct() {
  const AppStoreProduct* p = Core::GameData ? Core::GameData->GetAppStoreProductById(kProductId) : nullptr;
  if (!p) eng::Log::Error(std::string("UIUnlockVip: there is no store product ") + kProductId + "; VIP is not unlocked");
  return p;
}

void UIUnlockVip::UnlockByTime() {
  // Disabled before the asynchronous check, so a second tap cannot start another one meanwhile.
  setInteractable(unlockByTimeBtn, false);
  if (!PelkTimeUtils::PassedThreeDay(firstStart()) || Core::Player.NewBalance().VipActive()) return;
  const AppStoreProduct* product = vipProduct();
  if (!product) {
    setInteractable(unlockByTimeBtn, true);
    return;
  }
  eng::Ref<UIUnlockVip> self = this;
  const std::string id = product->id;
  PelkTimeUtils::ServerCheck([self, id](bool sameDate) {
    // The answer can arrive after the popup is gone, so the reference is tested before use.
    if (!self) return;
    if (!sameDate) {
      setInteractable(self->unlockByTimeBtn, true);
      return;
    }
    if (const AppStoreProduct* p = vipProduct()) self->grant(*p);
  });
}

void UIUnlockVip::UnlockByMoneyHard() {
  if (!Core::Player.EnoughMoney(MoneyType::Hard, kHardPrice)) {
    showNoMoneyHard();
    return;
  }
  // Comes before the button is disabled, so this early return leaves it usable.
  if (!vipProduct()) return;
  setInteractable(unlockByMoneyHardBtn, false);
  eng::Ref<UIUnlockVip> self = this;
  PelkTimeUtils::ServerCheck([self](bool sameDate) {
    if (!self) return;
    if (!sameDate) {
      setInteractable(self->unlockByMoneyHardBtn, true);
      return;
    }
    const AppStoreProduct* p = vipProduct();
    if (!p) {
      setInteractable(self->unlockByMoneyHardBtn, true);
      return;
    }
    // The balance may have changed during the wait: with 70 at the tap and 60 now, the first check
    // passed but this spend of 66 is refused. Paying comes after the date and product checks, so
    // neither failure costs anything.
    if (!Core::Player.SpendMoney(MoneyType::Hard, kHardPrice, "unlockVip", "vip")) {
      setInteractable(self->unlockByMoneyHardBtn, true);
      showNoMoneyHard();
      return;
    }
    self->grant(*p);
  });
}

void UIUnlockVip::grant(const AppStoreProduct& product) {
  // Only a product with exactly one reward passes true to Take; with several, each reward gets
  // false.
  const bool popup = product.rewards.size() == 1;
  for (const Reward& r : product.rewards) r.Take(popup, "inapp");
  if (NudSDKManager::Instance) NudSDKManager::Instance->GameEvent(Ek_ENENT::SeniorWarMake);
  Hide();
  if (Core::Audio) Core::Audio->PlayUI(AudioManager::UISoundType::Reward);
}

}  // namespace Kelvane
