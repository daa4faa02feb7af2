#pragma once
// The game's own ad facade (reached as Core::Ads). It reaches no ad network: every placement is
// ready, a rewarded show runs its callback by itself 0.25 s later, interstitials show nothing.
// Real ads go through the publisher bridge (NudSDKManager). Also the ready/loading switch of ad
// buttons.
#include <functional>
#include <string>

#include "platform/engine/Engine.h"
#include "ui/UIAdsLoading.h"

namespace Kelvane {

class ApplovinManager : public eng::Behaviour {
 public:
  using Action = std::function<void()>;
  static constexpr float kRewardedDelay = 0.25f;  // seconds of game time before the callback

  // Ready at once; also serves the ad-loading screen's readiness check and show.
  void Init();
  bool initialized = false;
  int ConnectionState = 0;             // unused
  float LastRewardedAdsShownTime = 0;  // game time of the last rewarded ad (never written)

  bool IsVideoReady(AdsPlacement placement) const;
  // Runs `callback` after kRewardedDelay through Core's delays; the rest is not used.
  void ShowRewarded(Action callback, Action dissmisedCallback, AdsPlacement placement, const std::string& objectId);
  // Shows nothing.
  void ShowInterstitial(AdsPlacement placement, const std::string& objectId);

 protected:
  void OnDestroy() override;
};

// An ad button's two looks: when enabled it hides `objectLoading` and shows `objectReady`.
class AdsButton : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> objectLoading;
  eng::Ref<eng::GameObject> objectReady;
  bool prevReady = false;  // unused
  float updateTimer = 0;   // unused

 protected:
  void OnEnable() override;
};

}  // namespace Kelvane
