/*
 * Keeps the record of past asks in the preferences and runs the popup's star choice. Trigger
 * filters a request and waits, then delayedStep checks the screen and writes the record that later
 * Triggers are measured against. Init binds the buttons and clears the rating and the time when
 * the recorded version is not the running one.
 */
#include "ui/UIRateUs.h"

#include <charconv>

#include "core/Core.h"
#include "data/GameSettings.h"
#include "platform/device/Device.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/PlayerData.h"
#include "ui/UICore.h"

namespace Kelvane {

std::string UIRateUs::versionShow() { return eng::PlayerPrefs::GetString(kVersionKey, ""); }
void UIRateUs::setVersionShow(const std::string& v) { eng::PlayerPrefs::SetString(kVersionKey, v); }
bool UIRateUs::ratedGood() { return eng::PlayerPrefs::GetInt(kRatedGoodKey, 0) == 1; }
void UIRateUs::setRatedGood(bool good) { eng::PlayerPrefs::SetInt(kRatedGoodKey, good ? 1 : 0); }

int64_t UIRateUs::lastShowTime() {
  const std::string s = eng::PlayerPrefs::GetString(kLastTimeKey, "0");
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be a number: "12x" or an overflowing value counts as no recorded ask and
  // gives 0.
  return ec == std::errc() && end == s.data() + s.size() ? v : 0;
}
void UIRateUs::setLastShowTime(int64_t ticks) { eng::PlayerPrefs::SetString(kLastTimeKey, std::to_string(ticks)); }

void UIRateUs::Init() {
  UIBase::Init();
  // The version itself is not stored here; delayedStep writes it together with the time of the
  // ask.
  if (versionShow() != eng::Device::AppVersion()) {
    setRatedGood(false);
    setLastShowTime(0);
    eng::PlayerPrefs::Save();
  }
  eng::Ref<UIRateUs> self = this;
  for (int i = 0; i < static_cast<int>(starsBtn.size()); ++i)
    if (starsBtn[static_cast<size_t>(i)])
      starsBtn[static_cast<size_t>(i)]->onClick.Add([self, i] { if (self) self->SelectRating(i); }, this);
  if (okBtn) okBtn->onClick.Add(this, &UIRateUs::Confirm);
  if (closeBtn) closeBtn->onClick.Add(this, &UIRateUs::Hide);
}

void UIRateUs::SelectRating(int index) {
  // Index 2 lights stars 0, 1 and 2 and darkens the rest, so a lower choice also undoes a higher
  // one.
  for (int i = 0; i < static_cast<int>(stars.size()); ++i)
    if (eng::Image* star = stars[static_cast<size_t>(i)].get())
      star->SetSprite(i <= index ? enabledStarSprite : disabledStarSprite);
  selectedRating = index;
  if (okBtn) okBtn->SetInteractable(true);
}

void UIRateUs::Show() {
  // A new ask starts with no star chosen.
  selectedRating = -1;
  for (auto& star : stars)
    if (star) star->SetSprite(disabledStarSprite);
  UIBase::Show();
  eng::Log::Info("Show rate us");
  // OK stays disabled until SelectRating runs, so a rating of -1 cannot be confirmed by the
  // button.
  if (okBtn) okBtn->SetInteractable(false);
}

void UIRateUs::Confirm() {
  // The rating is a zero-based index, so 4 is the fifth star.
  if (selectedRating == 4) {
    if (Core::GameSettings)
      eng::Device::OpenURL(
          Core::GameSettings->AppStoreLink(eng::Device::Platform() == eng::RuntimePlatform::Android));
    setRatedGood(true);
    eng::PlayerPrefs::Save();
  }
  Hide();
}

void UIRateUs::Trigger(const std::string& source) {
  // Raised before the checks, so listeners also hear of triggers that lead to no ask.
  onTriggered.Invoke(source);
  if (Core::Player.NewBalance().Level() < kMinLevel) return;
  reason = source;
  // With no recorded ask the last time is 0, so the whole clock value counts as elapsed.
  const double hours = static_cast<double>(eng::Clock::LocalNowTicks() - lastShowTime()) /
                       static_cast<double>(eng::Clock::TicksPerSecond * 3600);
  eng::Log::Info("Trigger rate us " + std::to_string(hours));
  // Both limits are strict, so exactly 12 hours is not enough. The request flag turns away further
  // triggers while one is waiting out its delay.
  if (ratedGood() || !(eng::Time::time() > kMinGameSeconds) || !(hours > kMinHours) || rateusRequested) return;
  rateusRequested = true;
  eng::Ref<UIRateUs> self = this;
  Core::WaitBefore(kDelaySeconds, [self] { if (self) self->delayedStep(); });
}

void UIRateUs::delayedStep() {
  // Cleared before the screen check, so a request dropped on the wrong screen does not block the
  // next Trigger.
  rateusRequested = false;
  const UIState s = Core::UI ? Core::UI->state : UIState::Loading;
  if (s != UIState::Lobby && s != UIState::Skins && s != UIState::Weapons && s != UIState::Equip) return;
  setVersionShow(eng::Device::AppVersion());
  setLastShowTime(eng::Clock::LocalNowTicks());
  eng::PlayerPrefs::Save();
}

}  // namespace Kelvane
