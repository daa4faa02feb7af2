/*
 * Stands in for an ad service: Init points the loading screen's two hooks at this object, and a
 * rewarded show simply schedules its callback.
 */
#include "services/ApplovinManager.h"

#include "core/Core.h"

namespace Kelvane {

void ApplovinManager::Init() {
  initialized = true;
  // The hooks hold a Ref, not a bare `this`, so after destruction they report not ready and show
  // nothing.
  eng::Ref<ApplovinManager> self = this;
  UIAdsLoading::IsVideoReady = [self](AdsPlacement p) { return self && self->IsVideoReady(p); };
  UIAdsLoading::ShowRewarded = [self](Action callback, Action dismiss, AdsPlacement p, const std::string& source) {
    if (self) self->ShowRewarded(std::move(callback), std::move(dismiss), p, source);
  };
}

void ApplovinManager::OnDestroy() {
  // (Handles to this object already read null here.) Another live facade keeps its hooks.
  if (!initialized || Core::Ads) return;
  // Clearing both hooks lets the loading screen see that no facade serves it.
  UIAdsLoading::IsVideoReady = nullptr;
  UIAdsLoading::ShowRewarded = nullptr;
}

bool ApplovinManager::IsVideoReady(AdsPlacement) const { return true; }

void ApplovinManager::ShowRewarded(Action callback, Action, AdsPlacement, const std::string&) {
  Core::WaitBefore(kRewardedDelay, std::move(callback));
}

void ApplovinManager::ShowInterstitial(AdsPlacement, const std::string&) {}

void AdsButton::OnEnable() {
  if (objectLoading) objectLoading->SetActive(false);
  if (objectReady) objectReady->SetActive(true);
}

}  // namespace Kelvane
