#pragma once
// A countdown text: once initialised with a target time (device local ticks) it writes the
// time left as the free-currency buttons do, when enabled and once a second, and calls
// `endCallback` on every update after the end.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/ui/Graphic.h"

namespace Kelvane {

// "{h}h {mm}m {ss}s" of `remainingTicks` (whole hours floored, minutes and seconds with two
// digits) - the offers' countdown. Times at or below 0 read "0h 00m 00s".
std::string OfferCountdownText(int64_t remainingTicks);

class Timer : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> timerField;
  float timeFromLastTimerUpdate = 0;
  bool initiazlied = false;
  int64_t targetTime = 0;
  std::function<void()> endCallback;

  void Init(int64_t target, std::function<void()> onEnd);
  void updateTimer();

 protected:
  void OnEnable() override;
  void Update() override;
};

}  // namespace Kelvane
