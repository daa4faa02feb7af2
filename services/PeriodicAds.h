#pragma once
// The periodic ad (reached as Core::PeriodicAds): asked for when an end-of-match reward screen
// opens, shown at most once a minute of game time, never to players without ads or at level 0,
// and not within 10 s of a rewarded ad.
#include "platform/engine/Engine.h"

namespace Kelvane {

class PeriodicAds : public eng::Behaviour {
 public:
  static constexpr float kAfterRewardedSeconds = 10;
  static constexpr float kPeriodSeconds = 60;

  void Trigger();

  float lastAdsTime = 0;   // game time of the last trigger that passed the gates
  int triggerCounter = 0;  // unused
};

}  // namespace Kelvane
