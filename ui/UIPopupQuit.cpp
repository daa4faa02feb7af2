/*
 * Binds the two buttons; yes hides the popup before it asks the device layer to quit.
 */
#include "ui/UIPopupQuit.h"

#include "platform/device/Device.h"

namespace Kelvane {

void UIPopupQuit::Awake() {
  UIBase::Awake();
  if (btnYes) btnYes->onClick.Add(this, &UIPopupQuit::onYes);
  if (btnNo) btnNo->onClick.Add(this, &UIPopupQuit::onNo);
}

void UIPopupQuit::onYes() {
  Hide();
  eng::Device::Quit();
}

}  // namespace Kelvane
