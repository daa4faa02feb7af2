/*
 * Writes a label's text whenever it is enabled, and again on each language change until it is
 * destroyed.
 */
#include "ui/LocalizedLabel.h"

#include "core/Localization.h"
#include "platform/ui/Graphic.h"

namespace Kelvane {

void LocalizedLabel::Apply() {
  auto* text = GetComponent<eng::Text>();
  if (!text) return;
  text->SetText(Localization::Has(key) ? Localization::Get(key) : fallback);
}

void LocalizedLabel::OnEnable() {
  Apply();
  // Enabling can happen repeatedly; the flag keeps a single subscription, which stays while
  // disabled.
  if (!subscribed_) {
    Localization::OnLanguageChanged.Add(this, &LocalizedLabel::Apply);
    subscribed_ = true;
  }
}

void LocalizedLabel::OnDestroy() {
  if (subscribed_) Localization::OnLanguageChanged.Remove(this, &LocalizedLabel::Apply);
  subscribed_ = false;
}

}  // namespace Kelvane
