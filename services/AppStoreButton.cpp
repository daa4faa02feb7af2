/*
 * Looks up a store product, keeps a copy of it, and turns a click into a call to the publisher
 * bridge.
 */
#include "services/AppStoreButton.h"

#include "bridge/NudSDKManager.h"
#include "core/Core.h"
#include "platform/ui/Widgets.h"

namespace Kelvane {

void AppStoreButton::resolve() {
  const AppStoreProduct* p = Core::GameData ? Core::GameData->GetAppStoreProductById(productId) : nullptr;
  if (p) product = *p;
  else product.reset();
}

void AppStoreButton::Start() {
  resolve();
  if (priceOnly) return;
  if (auto* button = GetComponent<eng::Button>()) button->onClick.Add(this, &AppStoreButton::OnClick);
}

// Looks again on each enable, but without static data it keeps the earlier copy, whereas Start
// would clear it.
void AppStoreButton::OnEnable() {
  if (Core::GameData) resolve();
}

void AppStoreButton::OnClick() {
  if (NudSDKManager::Instance) NudSDKManager::Instance->ShowReward("", {}, {});
}

}  // namespace Kelvane
