/*
 * Wires one button to Core's Connect and one to a store page, and limits how often showing the
 * disconnected screen reconnects by itself.
 */
#include "ui/UIConnectionScreens.h"

#include "core/Core.h"
#include "data/GameSettings.h"
#include "platform/device/Device.h"

namespace Kelvane {

void UIDisconnected::reconnect() {
  if (Core::Instance) Core::Instance->Connect();
}

void UIDisconnected::Init() {
  UIBase::Init();
  if (btnReconnect) btnReconnect->onClick.Add([] { reconnect(); }, this);
}

void UIDisconnected::Show() {
  UIBase::Show();
  int64_t now = eng::Clock::LocalNowTicks();
  // The stored time starts at 0, so the first Show reconnects; another one 59 s later (590,000,000
  // ticks against 600,000,000) does not. The button skips this limit and leaves the stored time
  // alone.
  if (now - prevAutoReconnectTime > kAutoReconnectTicks) {
    prevAutoReconnectTime = now;
    reconnect();
  }
}

std::string UIUpdateRequired::StorePage() {
  if (!Core::GameSettings) return {};
  switch (eng::Device::Platform()) {
    case eng::RuntimePlatform::Android:
    case eng::RuntimePlatform::WindowsPlayer: return Core::GameSettings->AndroidStoreLink;
    case eng::RuntimePlatform::IPhonePlayer:
    case eng::RuntimePlatform::OSXPlayer: return Core::GameSettings->ItuneStoreLink;
    default: return {};
  }
}

void UIUpdateRequired::Init() {
  UIBase::Init();
  if (btnUpdate)
    btnUpdate->onClick.Add([] {
      std::string page = StorePage();
      if (!page.empty()) eng::Device::OpenURL(page);
    }, this);
}

}  // namespace Kelvane
