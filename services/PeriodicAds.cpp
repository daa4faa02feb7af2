/*
 * Checks the player's state, then the time since the last rewarded ad and the last passed trigger,
 * before asking for a video.
 */
#include "services/PeriodicAds.h"

#include "core/Core.h"
#include "profile/PlayerData.h"
#include "services/ApplovinManager.h"

namespace Kelvane {

void PeriodicAds::Trigger() {
  PlayerBalanceNew& balance = Core::Player.NewBalance();
  if (balance.na == 1 || balance.c == 1 || balance.lv == 0) return;
  // Game time: seconds since start, scaled by the time scale.
  float now = eng::Time::time();
  float lastRewarded = Core::Ads ? Core::Ads->LastRewardedAdsShownTime : 0;
  if (now - lastRewarded < kAfterRewardedSeconds) return;
  if (now - lastAdsTime < kPeriodSeconds) return;
  if (Core::Ads && Core::Ads->IsVideoReady(AdsPlacement::periodic))
    Core::Ads->ShowInterstitial(AdsPlacement::periodic, "periodic");
  // Stamped even when no video was ready, so the next try waits the full period too.
  lastAdsTime = now;
}

}  // namespace Kelvane
