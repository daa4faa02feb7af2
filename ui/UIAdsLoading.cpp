/*
 * Passes rewarded-ad requests straight to the ShowReward hook, while an open loading screen polls
 * IsVideoReady and, once it answers true, closes itself and calls ShowRewarded.
 */
#include "ui/UIAdsLoading.h"

#include "match/GameCore.h"

namespace Kelvane {

void UIAdsLoading::ShowAds(AdsPlacement /*placement*/, const std::string& source, Action callback, Action /*dismiss*/) {
  if (!ShowReward) {
    eng::Log::Warning("UIAdsLoading: no ad bridge for the position " + source);
    return;
  }
  ShowReward(source, std::move(callback));
}

void UIAdsLoading::Init() {
  if (closeBtn) closeBtn->onClick.Add(this, &UIAdsLoading::Hide);
}

void UIAdsLoading::Update() {
  if (!Active()) return;
  float dt = eng::Time::deltaTime();
  waitTime += dt;
  checkPeriod += dt;
  if (checkPeriod <= REQUEST_TIMEOUT) return;
  // Starting again from zero drops any overshoot, so two checks are always more than half a second
  // apart.
  checkPeriod = 0;
  if (!IsVideoReady || !IsVideoReady(placement)) return;
  Hide();
  std::string from = source ? source->text() : std::string();
  if (from == kRespawnSource) GameCore::respawnAdsRequested = true;
  if (ShowRewarded) ShowRewarded(callback, dissmissCallback, placement, from);
}

}  // namespace Kelvane
