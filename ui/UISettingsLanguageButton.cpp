/*
 * Keeps a language button's pressable state in step with the current language. A press only sets
 * the language; the language-changed event then leads to Refresh, so the buttons of the other
 * languages follow as well.
 */
#include "ui/UISettingsLanguageButton.h"

#include "core/Core.h"

namespace Kelvane {

const char* LanguageButton::OwnName(Localization::PseudoLanguage lang) {
  using PL = Localization::PseudoLanguage;
  switch (lang) {
    case PL::English: return "English";
    case PL::Russian: return "\xd0\xa0\xd1\x83\xd1\x81\xd1\x81\xd0\xba\xd0\xb8\xd0\xb9";       // Russkiy
    case PL::SpanishLAT:
    case PL::SpanishUA: return "Espa\xc3\xb1ol";
    case PL::PortugueseEU:
    case PL::PortugueseBR: return "Portugu\xc3\xaas";
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, the
    // "a" of "ais" would become part of \xa7.
    case PL::French: return "Fran\xc3\xa7" "ais";
    case PL::German: return "Deutsch";
    case PL::Japanese: return "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";                          // nihongo
    case PL::Korean: return "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4";                            // hangugeo
    case PL::ChineseCN: return "\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87";             // simplified
    case PL::ChineseTW: return "\xe7\xb9\x81\xe9\xab\x94\xe4\xb8\xad\xe6\x96\x87";             // traditional
    case PL::Thai: return "\xe0\xb9\x84\xe0\xb8\x97\xe0\xb8\xa2";                              // thai
    case PL::Unknown: break;
  }
  return "";
}

void LanguageButton::Start() { StartCoroutine(waitForTexts()); }

// Looks again each frame until Core::Localization exists, and wires the button only then.
eng::Routine LanguageButton::waitForTexts() {
  while (!Core::Localization) co_await eng::WaitFrames(1);
  if (!subscribed_) {
    Localization::OnLanguageChanged.Add(this, &LanguageButton::Refresh);
    if (btn) btn->onClick.Add(this, &LanguageButton::onClick);
    subscribed_ = true;
  }
  Refresh();
}

// The event is static and can outlive the button, so the handler has to go. A button destroyed
// while still waiting has added none.
void LanguageButton::OnDestroy() {
  if (subscribed_) Localization::OnLanguageChanged.Remove(this, &LanguageButton::Refresh);
  subscribed_ = false;
}

void LanguageButton::onClick() {
  if (Core::Localization) Core::Localization->SetLanguage(lang);
}

// With no Localization the button counts as pressable, though onClick then does nothing.
void LanguageButton::Refresh() {
  if (btn) btn->SetInteractable(!Core::Localization || Core::Localization->CurrentLang() != lang);
}

}  // namespace Kelvane
