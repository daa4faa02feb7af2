/*
 * Turns a screen's show and hide events into two interface sounds: Awake subscribes to the UIBase
 * on the same object, and each handler looks up Core::Audio when its event fires.
 */
#include "ui/PopupSound.h"

#include "core/AudioManager.h"
#include "core/Core.h"
#include "ui/UIBase.h"

namespace Kelvane {

void PopupSound::Awake() {
  UIBase* screen = GetComponent<UIBase>();
  if (!screen) {
    eng::Log::Error("no ui component");
    return;
  }
  screen->onShow.Add(this, &PopupSound::onShow);
  screen->onHide.Add(this, &PopupSound::onHide);
}

void PopupSound::onShow() {
  if (Core::Audio) Core::Audio->PlayUI(AudioManager::UISoundType::PopupShow);
}

void PopupSound::onHide() {
  if (Core::Audio) Core::Audio->PlayUI(AudioManager::UISoundType::PopupHide);
}

}  // namespace Kelvane
