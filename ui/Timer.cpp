/*
 * Formats the offers' countdown and runs a text timer that compares its target with the server's
 * clock, or the device's when there is no time service.
 */
#include "ui/Timer.h"

#include "core/Core.h"
#include "core/Localization.h"
#include "core/TimeManager.h"
#include "core/Utils.h"
#include "ui/FreeCurrencyButtons.h"

namespace Kelvane {

std::string OfferCountdownText(int64_t remainingTicks) {
  // 3725 seconds left give 1 hour, 02 minutes and 05 seconds.
  int64_t total = remainingTicks > 0 ? remainingTicks / eng::Clock::TicksPerSecond : 0;
  std::string m = StringsCache::GetNumberWithZero(static_cast<int>(total / 60 % 60));
  std::string s = StringsCache::GetNumberWithZero(static_cast<int>(total % 60));
  return Localization::Duration(std::to_string(total / 3600), m, s);
}

void Timer::Init(int64_t target, std::function<void()> onEnd) {
  targetTime = target;
  endCallback = std::move(onEnd);
  initiazlied = true;
  // A target already reached calls onEnd from inside Init.
  updateTimer();
}

void Timer::updateTimer() {
  int64_t now = Core::Time ? Core::Time->serverTime() : eng::Clock::LocalNowTicks();
  int64_t remaining = targetTime - now;
  if (timerField) timerField->SetText(FreeButtonCountdownText(remaining));
  // The callback is kept, so it must bear repeated calls.
  if (remaining <= 0 && endCallback) endCallback();
}

void Timer::OnEnable() {
  if (initiazlied) updateTimer();
}

void Timer::Update() {
  if (!initiazlied) return;
  timeFromLastTimerUpdate += eng::Time::deltaTime();
  if (timeFromLastTimerUpdate < 1) return;
  timeFromLastTimerUpdate = 0;
  updateTimer();
}

}  // namespace Kelvane
