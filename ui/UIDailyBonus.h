#pragma once
// The daily-bonus popup over the lobby: a cycle of daily rewards (GameData::DailyBonusRewards),
// one claim a day, each claim confirmed by the network-date check, and for every day already
// claimed a second copy of its reward in exchange for a rewarded ad.
//
// Which day is current comes from the player record (PlayerTimers: d = first rewards taken so
// far, l = the day id of the last one); what was taken in the current cycle lives in two
// preference strings of one character per day ("0" open, "1" taken): "Pelk_dailyReward" for
// the first reward and "Pelk_dailySecondReward" for the ad reward; "checkDay_Pelk" is the count
// at which both were last reset. A new cycle starts with every day open.
//
// Each reward is paid at most once: the first reward only for the current day, only when no
// first reward was taken today (UTC), and only after the date check passed; the ad reward only
// once per day of the cycle, however often the ad answers. Each reward reaches the save file
// before its mark (Core::GrantThenMark), and a grant that fails half-way is still marked, so it
// is never paid again. The record decides whether today's first reward was paid: a mark written
// without its grant leaves the current day open. A failed check pays nothing, shows `errorTxt`
// and enables the button again.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

class UIDailyBonus : public UIBase {
 public:
  static constexpr const char* kFirstStatusKey = "Pelk_dailyReward";
  static constexpr const char* kSecondStatusKey = "Pelk_dailySecondReward";
  static constexpr const char* kCheckDayKey = "checkDay_Pelk";
  static constexpr const char* kOpenStatus = "00000";
  // Seconds of game time between two passing openings: automatic, by the button.
  static constexpr float kAutoThrottleSeconds = 600;
  static constexpr float kButtonThrottleSeconds = 1;
  // The refresh after a claim, seconds.
  static constexpr float kClaimRefreshDelay = 1;

  // ---- set when the widget tree is built (one entry per day cell) ----
  std::vector<eng::Ref<eng::GameObject>> dayObjects;  // the cells; days beyond the rewards hide
  std::vector<eng::Ref<eng::Text>> dayLabels;  // "Day 1", ...
  std::vector<eng::Ref<eng::Image>> dayIcons;
  std::vector<eng::Ref<eng::Text>> dayAmounts;
  std::vector<eng::Ref<eng::GameObject>> takenObjects, currentObjects;
  std::vector<eng::Ref<eng::Button>> collectBtns, collectNextDayBtns;
  eng::Ref<eng::Button> closeBtn;
  eng::Ref<eng::GameObject> errorTxt;  // may be absent

  // ---- state ----
  int currentDayIndex = 0;
  float lastCheckTime = 0;  // game time of the last passing opening
  int checksNumber = 0;     // passing openings so far
  // The time (UTC ticks) received with the last opening; the smallest date before any.
  int64_t TIME = 0;

  // The lobby's automatic opening (one frame after the lobby shows).
  void Trigger();
  // The lobby's daily-bonus button.
  void TriggerBtnShow();
  // The lobby's attention mark: a first reward open today, or an ad reward open for a day
  // already claimed.
  bool showRedPoint();
  void Init() override;
  // Shows, for each day, what is taken, which day is current and which buttons apply.
  void updateUI();

  // ---- day statuses (a short or unreadable text counts as open) ----
  // True while the day at `index` is open under `key`.
  static bool GetStatusByIndex(int index, const std::string& key);
  // Marks the day taken and saves the preferences.
  static void SetStatusByIndex(int index, const std::string& key);
  static bool GetDailyRewardStatusByIndex(int index) { return GetStatusByIndex(index, kFirstStatusKey); }
  static void SetDailyRewardStatusByIndex(int index) { SetStatusByIndex(index, kFirstStatusKey); }
  static bool GetDailySecondRewardStatusByIndex(int index) { return GetStatusByIndex(index, kSecondStatusKey); }
  static void SetDailySecondRewardStatusByIndex(int index) { SetStatusByIndex(index, kSecondStatusKey); }
  // The first open day under `key` (the text's length when none is open).
  static int GetCurrentDayIndex(const std::string& key);
  static int GetDailyRewardIndex() { return GetCurrentDayIndex(kFirstStatusKey); }
  static int GetDailySecondRewardIndex() { return GetCurrentDayIndex(kSecondStatusKey); }

  // The day of the cycle at the reference time (UTC ticks); 0 without rewards.
  static int DayIndex(int64_t referenceUtcTicks);
  // Opens every day again when a new cycle has begun (see the class comment).
  static void resetReward();

  // The buttons' actions (also reached by tests).
  void collect(int day);
  void collectSecond(int day);

 private:
  // The shared throttle: true (and counted) when an opening may pass.
  bool passThrottle(float minSeconds);
  void showError(bool on);
  bool throttled_ = false;  // a first opening has passed
};

}  // namespace Kelvane
