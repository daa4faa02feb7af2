/*
 * Runs the buttons that give energy, hard money or soft money for watching an ad. The energy
 * button simply pays after the ad, while the two money buttons share a state machine that works
 * out from the stored time and count of pickups whether the button is free or counting down. A
 * click works that state out again, shows the ad, and checks once more when the reward arrives.
 * Only then is the pickup recorded and the money paid, in that order. Since the state comes from
 * the player's record, buttons on one record stay in step through its change notification.
 */
#include "ui/FreeCurrencyButtons.h"

#include "bridge/Ek_ENENT.h"
#include "bridge/NudSDKManager.h"
#include "core/Core.h"
#include "core/Saturating.h"
#include "core/Localization.h"
#include "core/TimeManager.h"
#include "core/Utils.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "profile/PlayerData.h"
#include "ui/UIAdsLoading.h"

namespace Kelvane {
namespace {

// In ticks, like the stored pickup times it is compared with. The local clock stands in until the
// time manager exists.
int64_t serverNow() { return Core::Time ? Core::Time->serverTime() : eng::Clock::LocalNowTicks(); }

void setShown(eng::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

PlayerTimers& timers() { return Core::Player.NewBalance().Timers(); }

}  // namespace

// Cuts ticks down to whole seconds, with zero or less shown as zero. For example 3725 seconds give
// 1 hour, 3725 / 60 % 60 = 2 minutes and 5 seconds. Below one hour the hours part is passed empty;
// from 100 hours on it is written without the padding cache.
std::string FreeButtonCountdownText(int64_t remainingTicks) {
  int64_t total = remainingTicks > 0 ? remainingTicks / eng::Clock::TicksPerSecond : 0;
  int64_t h = total / 3600;
  // Copies: the padded-number cache hands out one shared buffer for numbers of two digits.
  std::string m = StringsCache::GetNumberWithZero(static_cast<int>(total / 60 % 60));
  std::string s = StringsCache::GetNumberWithZero(static_cast<int>(total % 60));
  if (h <= 0) return Localization::Duration("", m, s);
  std::string hh = h < 100 ? StringsCache::GetNumberWithZero(static_cast<int>(h)) : std::to_string(h);
  return Localization::Duration(hh, m, s);
}

// ---- free energy -----------------------------------------------------------------------------

void FreeEnergyButton::Awake() {
  if (btn) btn->onClick.Add(this, &FreeEnergyButton::OnClick);
}

void FreeEnergyButton::OnEnable() {
  // With energy switched off in the settings the button hides itself each time it is enabled.
  if (Core::GameSettings && !Core::GameSettings->Energy.EnableEnergy) gameObject()->SetActive(false);
}

void FreeEnergyButton::Start() {
  if (valueField && Core::GameSettings)
    valueField->SetText(StringsCache::GetNumber(static_cast<int64_t>(Core::GameSettings->Energy.AdsReward.number)));
}

void FreeEnergyButton::OnClick() {
  UIAdsLoading::ShowAds(AdsPlacement::rewarded, "free_energy", [] {
    // The payment comes half a second after the ad's answer. Neither callback captures the button,
    // so the reward does not depend on it still existing.
    Core::WaitBefore(0.5f, [] {
      if (Core::GameSettings) Core::GameSettings->Energy.AdsReward.Take(true, "free_energy");
    });
  });
}

// ---- the shared state machine ----------------------------------------------------------------

void FreeMoneyButton::updateState() {
  // Both waits run from the latest pickup. With a period of 60 s, a big period of 3600 s and a
  // number of 3, one pickup blocks the button through second 60 and then frees it. After the third
  // pickup it stays blocked through second 3600, and past that the count starts again from 0.
  Limits lim = limits();
  int64_t last = lastPickup();
  // The saturating subtraction keeps an extreme stored time from overflowing. A pickup time ahead
  // of the clock gives a negative elapsed time, which lands in the timer branch below.
  double elapsed = static_cast<double>(SaturatingSub(serverNow(), last)) / static_cast<double>(eng::Clock::TicksPerSecond);
  int n = pickups();
  if (valueField) valueField->SetText(valueText());
  if (elapsed > lim.bigPeriod) {
    // Only the count is cleared; the pickup time is written back unchanged, and nothing is written
    // when the count is already 0.
    if (n != 0) setPickup(last, 0);
    setState(ButtonState::Active);
  } else if (elapsed <= lim.period || n >= lim.number) {
    // A used-up count takes the long wait even while the short one is still running.
    double wait = n >= lim.number ? lim.bigPeriod : lim.period;
    timeTarget = SaturatingAdd(last, static_cast<int64_t>(wait * static_cast<double>(eng::Clock::TicksPerSecond)));
    setState(ButtonState::Timer);
  } else {
    setState(ButtonState::Active);
  }
}

void FreeMoneyButton::setState(ButtonState s) {
  state = s;
  setShown(freeField.get(), s == ButtonState::Active);
  setShown(timerField.get(), s == ButtonState::Timer);
  setShown(attentionImage.get(), s == ButtonState::Active);
  if (btn) btn->SetInteractable(s == ButtonState::Active);
  if (s == ButtonState::Timer) {
    // Draws the countdown at once; otherwise the old text would stay up until the first full
    // second had passed.
    timeFromLastTimerUpdate = 0;
    updateTimer();
  }
}

void FreeMoneyButton::updateTimer() {
  // Taken from the clock on every refresh, so uneven frames or a pause cannot make the countdown
  // drift. At zero the record decides the next state.
  int64_t remaining = timeTarget - serverNow();
  if (remaining <= 0) {
    updateState();
    return;
  }
  if (timerField) timerField->SetText(FreeButtonCountdownText(remaining));
}

void FreeMoneyButton::OnEnable() {
  // The object can be enabled many times, but the handler must be added once, or each change would
  // be handled repeatedly.
  if (!subscribed_) {
    subscribed_ = true;
    Core::Player.OnChanged.Add(this, &FreeMoneyButton::onPlayerChanged);
  }
  if (Core::Player.Initialized && Core::GameData) updateState();
}

void FreeMoneyButton::onPlayerChanged(PlayerDataField) {
  // A pickup by the other button of the same record ends this one's free state at once.
  if (isActiveAndEnabled() && Core::Player.Initialized && Core::GameData) updateState();
}

// Works the state out again instead of relying on the one on screen, which is refreshed about once
// a second while counting. False until both the record and the game data are loaded.
bool FreeMoneyButton::freeNow() {
  if (!Core::Player.Initialized || !Core::GameData) return false;
  updateState();
  return isActive();
}

void FreeMoneyButton::Update() {
  // A button enabled before the record was loaded takes its state as soon as it is.
  if (state == ButtonState::Disabled && Core::Player.Initialized && Core::GameData) updateState();
  if (state != ButtonState::Timer) return;
  timeFromLastTimerUpdate += eng::Time::deltaTime();
  if (timeFromLastTimerUpdate < 1) return;
  timeFromLastTimerUpdate = 0;
  updateTimer();
}

// ---- free hard money -------------------------------------------------------------------------

void FreeHardButton::Awake() {
  if (btn) btn->onClick.Add(this, &FreeHardButton::OnClick);
}

void FreeHardButton::OnEnable() {
  // The base call does the subscription and the first state, so it must stay in this override.
  FreeMoneyButton::OnEnable();
  adsIsRequested = false;
}

FreeMoneyButton::Limits FreeHardButton::limits() const {
  // Needs the game data loaded, since it is read here without a test.
  const CaseSettings& c = Core::GameData->CaseSettings;
  return {c.advHardPeriod, c.advHardBigPeriod, c.advHardNumber};
}
int64_t FreeHardButton::lastPickup() const { return timers().freeHardPickup(); }
int FreeHardButton::pickups() const { return timers().numberOfHardPickups(); }
void FreeHardButton::setPickup(int64_t ticks, int count) {
  timers().setFreeHardPickup(ticks);
  timers().setNumberOfHardPickups(count);
}
std::string FreeHardButton::valueText() const {
  return Utils::NumberWithSpacec(Core::GameData->CaseSettings.advHardReward.FinalNumber());
}

void FreeHardButton::RecordPickup() {
  timers().setFreeHardPickup(serverNow());
  timers().setNumberOfHardPickups(timers().numberOfHardPickups() + 1);
}

void FreeHardButton::OnClick() {
  if (!freeNow()) return;
  // The button may be destroyed while the ad plays. The callback then skips the button's own
  // checks, but still records and pays.
  eng::Ref<FreeHardButton> self = this;
  UIAdsLoading::ShowAds(AdsPlacement::rewarded, Ek_ENENT::GoldCOINS, [self] {
    if (!Core::GameData) return;
    // The limits hold at the answer too (another way may have taken the pickup meanwhile).
    if (self && !self->freeNow()) return;
    // The pickup is stored first so that the payment's notification saves both.
    RecordPickup();
    Core::GameData->CaseSettings.advHardReward.Take(true, "free_hard");
    // The pickup just stored makes the elapsed time about zero, so the button turns to its
    // countdown right away.
    if (self) self->updateState();
  });
}

// ---- free soft money -------------------------------------------------------------------------

void FreeSoftButton::Awake() {
  if (btn) btn->onClick.Add(this, &FreeSoftButton::OnClick);
  if (valueField) valueField->SetText(valueText());
}

FreeMoneyButton::Limits FreeSoftButton::limits() const {
  const CaseSettings& c = Core::GameData->CaseSettings;
  return {c.advSoftPeriod, c.advSoftBigPeriod, c.advSoftNumber};
}
int64_t FreeSoftButton::lastPickup() const { return timers().freeSoftPickup(); }
int FreeSoftButton::pickups() const { return timers().numberOfSoftPickups(); }
void FreeSoftButton::setPickup(int64_t ticks, int count) {
  timers().setFreeSoftPickup(ticks);
  timers().setNumberOfSoftPickups(count);
}
// The label and the payment in OnClick both come from paidAmount, so the player is paid what the
// button shows.
std::string FreeSoftButton::valueText() const { return StringsCache::GetNumber(paidAmount()); }

void FreeSoftButton::RecordPickup() {
  timers().setFreeSoftPickup(serverNow());
  timers().setNumberOfSoftPickups(timers().numberOfSoftPickups() + 1);
}

void FreeSoftButton::OnClick() {
  if (ButtonType != 1 && ButtonType != 2) return;
  // Both types share one pickup record: the state is worked out again from it now.
  if (!freeNow()) return;
  if (!NudSDKManager::Instance) {
    eng::Log::Warning("FreeSoftButton: there is no publisher bridge");
    return;
  }
  if (ButtonType == 2) eng::Log::Info("\xe9\x92\xbb\xe7\x9f\xb3");  // "diamonds"
  const std::string& position = ButtonType == 1 ? Ek_ENENT::GoldCOINS : Ek_ENENT::Diamond;
  eng::Ref<FreeSoftButton> self = this;
  // Type and amount are fixed before the ad starts, so the callback can pay them without the
  // button.
  MoneyType type = paidType();
  int64_t amount = paidAmount();
  NudSDKManager::Instance->ShowReward(position, [self, type, amount] {
    // Checked again because the other button type may have used the shared record during the ad;
    // in that case nothing is recorded or paid.
    if (self && !self->freeNow()) return;
    RecordPickup();
    Core::Player.AddMoney(type, amount);
    if (self && Core::GameData) self->updateState();
  });
}

}  // namespace Kelvane
