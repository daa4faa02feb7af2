/*
 * Lets a button close its own screen: Awake subscribes to the click, and the handler hides the
 * nearest UIBase.
 */
#include "ui/CloseButton.h"

#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

void CloseButton::Awake() {
  if (auto* button = GetComponent<eng::Button>()) button->onClick.Add(this, &CloseButton::onClick);
}

void CloseButton::onClick() {
  if (UIBase* screen = GetComponentInParent<UIBase>()) screen->Hide();
}

}  // namespace Kelvane
