#pragma once
// The five-star rating popup and the rule that decides when to ask.
//
// Trigger is asked after a reward was shown ("after_reward"), after a chest of high quality was
// opened ("open_case") and on leaving the arena rewards after a match of more than 10 kills
// ("game_rewards_gohome"). It asks only a player of level 2 or more who has not rated with five
// stars, once more than 60 seconds of game time have passed since start and more than 12 hours
// since the last ask; one second later, when the interface is in the lobby or one of its shop
// screens, the ask is recorded ("rateus_version" = the application version, "rateuslasttime" =
// local ticks). The popup itself opens from the developer key R. A new application version
// makes the ask possible again.
//
// In the popup, a star selects itself and every star before it; OK with five stars opens the
// store page and remembers the good rating ("rateusgood" = 1); OK with fewer, or close, only
// closes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

class UIRateUs : public UIBase {
 public:
  static constexpr const char* kVersionKey = "rateus_version";
  static constexpr const char* kRatedGoodKey = "rateusgood";
  static constexpr const char* kLastTimeKey = "rateuslasttime";
  static constexpr int kMinLevel = 2;
  static constexpr float kMinGameSeconds = 60;
  static constexpr double kMinHours = 12;
  static constexpr float kDelaySeconds = 1;

  using OnTriggered = eng::Event<const std::string&>;
  // Raised by every Trigger with its source ("after_reward", ...).
  OnTriggered onTriggered;

  // ---- set when the widget tree is built ----
  std::vector<eng::Ref<eng::Image>> stars;
  std::vector<eng::Ref<eng::Button>> starsBtn;  // one per star
  eng::Ref<eng::Button> okBtn, closeBtn;
  std::string enabledStarSprite;   // the picture of a selected star
  std::string disabledStarSprite;  // and of the others

  // ---- state ----
  std::string reason;
  int selectedRating = -1;  // 0-based star index; none yet
  bool rateusRequested = false;

  // The stored keys.
  static std::string versionShow();
  static void setVersionShow(const std::string& v);
  static bool ratedGood();
  static void setRatedGood(bool good);
  // Local ticks of the last recorded ask (0 when none or unreadable).
  static int64_t lastShowTime();
  static void setLastShowTime(int64_t ticks);

  void Trigger(const std::string& source);
  void Init() override;
  void Show() override;
  void SelectRating(int index);
  void Confirm();

 private:
  void delayedStep();
};

}  // namespace Kelvane
