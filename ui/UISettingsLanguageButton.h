#pragma once
// A button of the settings screen that selects one language of the texts. It can be pressed
// only while its language is not the current one.
#include "core/Localization.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Widgets.h"

namespace Kelvane {

class LanguageButton : public eng::Behaviour {
 public:
  Localization::PseudoLanguage lang = Localization::PseudoLanguage::English;
  eng::Ref<eng::Button> btn;

  // The language's own name ("English", "Deutsch", "日本語", ...): written the same in every
  // language, so that a player can find their own.
  static const char* OwnName(Localization::PseudoLanguage lang);
  // Makes the button interactable unless its language is current.
  void Refresh();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  eng::Routine waitForTexts();
  void onClick();
  bool subscribed_ = false;
};

}  // namespace Kelvane
