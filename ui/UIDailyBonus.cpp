/*
 * Runs a popup in which one reward a day is claimed and, once claimed, can be taken a second time
 * for an ad. Opening it passes a shared throttle, asks Core::Time for the time, keeps the answer
 * in TIME and lets updateUI draw the day cells from it. The click handlers do not rely on that
 * drawing: they test the player's timers and the two preference strings again, run the date check,
 * then pay and mark through Core::GrantThenMark. updateUI follows each payment so that the buttons
 * match the new record.
 */
#include "ui/UIDailyBonus.h"

#include <algorithm>

#include "bridge/Ek_ENENT.h"
#include "bridge/PelkTimeUtils.h"
#include "core/Core.h"
#include "core/Localization.h"
#include "core/TimeManager.h"
#include "core/Utils.h"
#include "data/GameData.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/PlayerData.h"
#include "ui/EquipTutorial.h"
#include "ui/UIAdsLoading.h"
#include "ui/UICore.h"
#include "ui/UIQuestsRows.h"

namespace Kelvane {
namespace {

const std::vector<Reward>* rewards() { return Core::GameData ? &Core::GameData->DailyBonusRewards : nullptr; }
int rewardCount() {
  const std::vector<Reward>* r = rewards();
  return r ? static_cast<int>(r->size()) : 0;
}
PlayerTimers& timers() { return Core::Player.NewBalance().Timers(); }
int playerLevel() { return Core::Player.NewBalance().Level(); }

using screenrows::SetShown;
template <typename T>
T* at(const std::vector<eng::Ref<T>>& v, int i) {
  // The widget lists may differ in length, so an index past the end gives null, and callers skip
  // that widget.
  return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<size_t>(i)].get() : nullptr;
}
// A button shown and usable, or hidden.
void offer(eng::Button* b, bool on) {
  if (!b) return;
  SetShown(b->gameObject(), on);
  // Undoes the disabling done by a click handler, so a button that is offered again can be
  // pressed.
  if (on) b->SetInteractable(true);
}

// One synchronous network-date check.
bool dateCheckPasses() {
  // The callback writes to this local by reference, so the answer has to arrive before ServerCheck
  // returns; without an answer the check counts as failed.
  bool ok = false;
  PelkTimeUtils::ServerCheck([&ok](bool answer) { ok = answer; });
  return ok;
}

// A day's first reward is open while its mark says so, and the current day's also while the
// record says no first reward was taken today: the record (count and day) decides what was
// paid, so a mark written without its grant (a run killed between the two writes) never locks
// the cycle.
bool firstOpenAt(int day, int64_t utcTicks) {
  return UIDailyBonus::GetDailyRewardStatusByIndex(day) ||
         (day == UIDailyBonus::DayIndex(utcTicks) && !timers().IsDailyRewardTakenToday(utcTicks));
}

}  // namespace

// ---- statuses -------------------------------------------------------------------------------

bool UIDailyBonus::GetStatusByIndex(int index, const std::string& key) {
  const std::string s = eng::PlayerPrefs::GetString(key, kOpenStatus);
  // Anything but '1' is open, including a negative index and a day past the end of the text.
  return index < 0 || index >= static_cast<int>(s.size()) || s[static_cast<size_t>(index)] != '1';
}

void UIDailyBonus::SetStatusByIndex(int index, const std::string& key) {
  if (index < 0) return;
  std::string s = eng::PlayerPrefs::GetString(key, kOpenStatus);
  // Pads a short text with open days first: marking index 6 in "00000" gives "0000001".
  if (static_cast<int>(s.size()) <= index) s.resize(static_cast<size_t>(index) + 1, '0');
  s[static_cast<size_t>(index)] = '1';
  eng::PlayerPrefs::SetString(key, s);
  eng::PlayerPrefs::Save();
}

int UIDailyBonus::GetCurrentDayIndex(const std::string& key) {
  const std::string s = eng::PlayerPrefs::GetString(key, kOpenStatus);
  const size_t i = s.find('0');
  return static_cast<int>(i == std::string::npos ? s.size() : i);
}

// Today's claim is already part of d, so it is taken off again to keep the claimed day current
// until the UTC day changes. With 5 rewards and d = 7, the index is 7 % 5 = 2 before today's
// claim; after it d is 8 and (8 - 1) % 5 is still 2.
int UIDailyBonus::DayIndex(int64_t referenceUtcTicks) {
  const int n = rewardCount();
  if (n == 0) return 0;
  const int d = timers().d;
  // The remainder keeps its sign: a count of 0 taken today gives -1, held at 0.
  const int index = timers().IsDailyRewardTakenToday(referenceUtcTicks) ? (d - 1) % n : d % n;
  return std::max(0, index);
}

void UIDailyBonus::resetReward() {
  const int64_t now = eng::Clock::UtcNowTicks();
  const int d = timers().d;
  // A cycle starts when the index is back at 0 with nothing taken today. The stored count stops a
  // second reset at the same d: with 5 rewards, d = 5 resets once and stores 5, and later calls
  // return here. Ad rewards left over from the old cycle end with the reset, since their days
  // count as unclaimed again.
  if (DayIndex(now) != 0 || timers().IsDailyRewardTakenToday(now) || eng::PlayerPrefs::GetInt(kCheckDayKey, -1) >= d)
    return;
  eng::PlayerPrefs::SetInt(kCheckDayKey, d);
  eng::PlayerPrefs::SetString(kFirstStatusKey, kOpenStatus);
  eng::PlayerPrefs::SetString(kSecondStatusKey, kOpenStatus);
  eng::PlayerPrefs::Save();
}

// ---- the popup ------------------------------------------------------------------------------

void UIDailyBonus::Init() {
  UIBase::Init();
  // The handlers hold a Ref and test it, so a click or a late answer does nothing once the popup
  // is gone.
  eng::Ref<UIDailyBonus> self = this;
  for (int k = 0; k < static_cast<int>(collectBtns.size()); ++k)
    if (eng::Button* b = at(collectBtns, k)) b->onClick.Add([self, k] { if (self) self->collect(k); }, this);
  for (int k = 0; k < static_cast<int>(collectNextDayBtns.size()); ++k)
    if (eng::Button* b = at(collectNextDayBtns, k)) b->onClick.Add([self, k] { if (self) self->collectSecond(k); }, this);
  if (closeBtn) closeBtn->onClick.Add([self] { if (self) self->Hide(); }, this);
  showError(false);
}

void UIDailyBonus::showError(bool on) { SetShown(errorTxt.get(), on); }

void UIDailyBonus::updateUI() {
  // Has to come before the marks are read below, or the first day of a new cycle would be drawn
  // with the old cycle's marks.
  resetReward();
  const int n = rewardCount();
  const int index = DayIndex(TIME);
  currentDayIndex = index;
  const bool takenToday = timers().IsDailyRewardTakenToday(TIME);
  const std::vector<Reward>* list = rewards();
  // Runs over the longer list so that cells and buttons beyond the rewards are reached and hidden.
  const int cells = static_cast<int>(std::max(dayObjects.size(), collectBtns.size()));
  for (int k = 0; k < cells; ++k) {
    const bool day = k < n;
    SetShown(at(dayObjects, k), day);
    if (eng::Text* label = at(dayLabels, k)) label->SetText(Localization::Get("daily_bonus_day", {std::to_string(k + 1)}));
    if (day && list) {
      const Reward& r = (*list)[static_cast<size_t>(k)];
      if (eng::Image* icon = at(dayIcons, k)) icon->SetSprite(r.icon());
      const int64_t number = r.FinalNumber();
      if (eng::Text* amount = at(dayAmounts, k)) amount->SetText(number > 0 ? Utils::NumberWithSpacec(number) : "");
    }
    const bool firstOpen = firstOpenAt(k, TIME);
    const bool secondOpen = GetDailySecondRewardStatusByIndex(k);
    SetShown(at(takenObjects, k), day && k <= index && !firstOpen);
    SetShown(at(currentObjects, k), day && k == index);
    // Only the current day can be claimed: a day behind it that is still marked open (marks
    // and count out of step, e.g. after the record came back from the cloud) offers nothing.
    offer(at(collectBtns, k), day && k == index && firstOpen && !takenToday);
    // The ad button replaces the claim button on a day whose first reward is taken, and stays
    // available for earlier days of the cycle too.
    offer(at(collectNextDayBtns, k), day && k <= index && !firstOpen && secondOpen);
  }
}

bool UIDailyBonus::passThrottle(float minSeconds) {
  const float now = eng::Time::time();
  // throttled_ lets the first opening through however early it comes. Both ways of opening share
  // lastCheckTime: after a button opening at 100 s, an automatic one at 650 s is refused, because
  // 550 is not more than 600.
  if (throttled_ && !(now - lastCheckTime > minSeconds)) return false;
  throttled_ = true;
  checksNumber += 1;
  lastCheckTime = now;
  return true;
}

void UIDailyBonus::Trigger() {
  if (Core::UI && Core::UI->EquipTutorial && Core::UI->EquipTutorial->IsActive) return;
  if (playerLevel() <= 0) return;
  // Placed after the refusals above so that they do not use up the 600 seconds. An attempt that
  // passes here uses them up even if the answer below opens nothing.
  if (!passThrottle(kAutoThrottleSeconds)) return;
  if (!Core::Time) return;
  eng::Ref<UIDailyBonus> self = this;
  Core::Time->GetTime([self](bool ok, int64_t utcTicks) {
    if (!self) return;
    self->TIME = utcTicks;
    // The automatic opening needs a successful answer and an unclaimed day; TIME has been updated
    // in either case.
    if (!ok || timers().IsDailyRewardTakenToday(utcTicks)) return;
    self->updateUI();
    self->Show();
  });
}

void UIDailyBonus::TriggerBtnShow() {
  eng::Log::Info("Daily bonus: " + std::to_string(eng::Time::time() - lastCheckTime) +
                 " s since the last opening");
  if (playerLevel() <= 0) return;
  if (!passThrottle(kButtonThrottleSeconds)) return;
  if (!Core::Time) return;
  eng::Ref<UIDailyBonus> self = this;
  // The success flag is ignored here: the button opens the popup either way, and each claim makes
  // its own date check.
  Core::Time->GetTime([self](bool, int64_t utcTicks) {
    if (!self) return;
    self->TIME = utcTicks;
    self->showError(false);
    self->updateUI();
    self->Show();
  });
}

bool UIDailyBonus::showRedPoint() {
  resetReward();
  const int n = rewardCount();
  if (n == 0) return false;
  const int64_t now = eng::Clock::UtcNowTicks();
  // An unclaimed day is enough for the mark; the loop below matters after today's claim, when ad
  // rewards may still be open.
  if (!timers().IsDailyRewardTakenToday(now)) return true;
  const int index = DayIndex(now);
  for (int k = 0; k <= index && k < n; ++k)
    if (!GetDailyRewardStatusByIndex(k) && GetDailySecondRewardStatusByIndex(k)) return true;
  return false;
}

// ---- claims ---------------------------------------------------------------------------------

void UIDailyBonus::collect(int day) {
  const std::vector<Reward>* list = rewards();
  if (!list || day < 0 || day >= static_cast<int>(list->size())) return;
  // Read once, so that the tests and the claim use the same day even if midnight passes in
  // between.
  const int64_t now = eng::Clock::UtcNowTicks();
  if (!firstOpenAt(day, now)) return;
  // One first reward a day, and only the current day's.
  if (timers().IsDailyRewardTakenToday(now) || day != DayIndex(now)) {
    // The popup was drawn for an earlier moment, for example before midnight; redrawing replaces
    // the outdated button.
    updateUI();
    return;
  }
  eng::Button* btn = at(collectBtns, day);
  // Blocks a second press during the check. A failed check enables the button again; after a
  // payment updateUI decides.
  if (btn) btn->SetInteractable(false);
  if (!dateCheckPasses()) {
    showError(true);
    if (btn) btn->SetInteractable(true);
    return;
  }
  showError(false);
  // The check has just confirmed today's date: the claim counts for today.
  TIME = now;
  const Reward reward = (*list)[static_cast<size_t>(day)];
  const int64_t claimedAt = TIME;
  Core::GrantThenMark(
      [&reward, claimedAt] {
        // The timers are updated inside the grant, ahead of the reward itself, so the record
        // already counts the day as taken if Take fails half-way.
        timers().OnDailyRewardTaken(claimedAt);
        reward.Take(true, "dailybonus");
      },
      [day] { SetDailyRewardStatusByIndex(day); });
  updateUI();
  eng::Ref<UIDailyBonus> self = this;
  Core::WaitBefore(kClaimRefreshDelay, [self] { if (self) self->updateUI(); });
}

void UIDailyBonus::collectSecond(int day) {
  const std::vector<Reward>* list = rewards();
  if (!list || day < 0 || day >= static_cast<int>(list->size())) return;
  // The ad reward requires that the day's first reward was claimed and its own mark is still open.
  if (firstOpenAt(day, eng::Clock::UtcNowTicks()) || !GetDailySecondRewardStatusByIndex(day)) return;
  if (eng::Button* btn = at(collectNextDayBtns, day)) btn->SetInteractable(false);
  eng::Ref<UIDailyBonus> self = this;
  UIAdsLoading::ShowAds(AdsPlacement::periodic, Ek_ENENT::DoubleReward, [self, day] {
    // Time passes while the ad runs, so the popup, the reward list and both marks are tested again
    // before paying.
    if (!self) return;
    const std::vector<Reward>* all = rewards();
    // Paid once per day of the cycle, however often the ad answers.
    if (!all || day >= static_cast<int>(all->size()) || firstOpenAt(day, eng::Clock::UtcNowTicks()) ||
        !GetDailySecondRewardStatusByIndex(day))
      return;
    // The date is checked after the ad. On failure nothing is marked, and another press starts
    // again with a new ad.
    if (!dateCheckPasses()) {
      self->showError(true);
      if (eng::Button* b = at(self->collectNextDayBtns, day)) b->SetInteractable(true);
      return;
    }
    self->showError(false);
    const Reward reward = (*all)[static_cast<size_t>(day)];
    Core::GrantThenMark([&reward] { reward.Take(true, "dailybonus_withads"); },
                        [day] { SetDailySecondRewardStatusByIndex(day); });
    self->updateUI();
  });
}

}  // namespace Kelvane
