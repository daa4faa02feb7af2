#pragma once
// The rewarded-ad door of the whole interface, and the ad-loading screen.
//
// ShowAds hands the request to the publisher bridge at once (the bridge decides everything
// else: a newer request replaces a pending one, requests close together are dropped, and the
// reward action runs only when an ad was watched). Nothing is stored here, and nothing opens
// the loading screen in play; while it is open it polls the ad facade every half second and
// starts the ad once one is ready.
#include <functional>
#include <string>

#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

enum class AdsPlacement : int { periodic = 0, rewarded = 1 };

class UIAdsLoading : public UIBase {
 public:
  using Action = std::function<void()>;
  static constexpr float REQUEST_TIMEOUT = 0.5f;  // seconds between readiness checks
  // The ad source of the revive offer: starting it marks the match's revive request.
  static constexpr const char* kRespawnSource = "respawn_for_ads";

  // ---- hooks filled by the publisher bridge and the ad facade (empty: nothing happens) ----
  // Shows a rewarded ad at an ad position; `onReward` runs only when the ad paid out.
  static inline std::function<void(const std::string& position, Action onReward)> ShowReward;
  // Whether the ad facade has a video ready, and its rewarded show.
  static inline std::function<bool(AdsPlacement)> IsVideoReady;
  static inline std::function<void(Action callback, Action dismiss, AdsPlacement, const std::string& source)>
      ShowRewarded;

  eng::Ref<eng::Button> closeBtn;
  eng::Ref<eng::Text> source;
  AdsPlacement placement = AdsPlacement::rewarded;
  Action callback, dissmissCallback;
  float timeOfPrevRequest = 0, waitTime = 0, checkPeriod = 0;

  // Asks the bridge for a rewarded ad with `source` as the ad position and `callback` as the
  // reward action. `placement` and `dismiss` are not used.
  static void ShowAds(AdsPlacement placement, const std::string& source, Action callback, Action dismiss = {});

  void Init() override;

 protected:
  void Update() override;
};

}  // namespace Kelvane
