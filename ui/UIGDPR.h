#pragma once
// The consent screen (registered as `gdpr`; nothing opens it). Show(callback) shows it unless
// consent was given before (the preferences key "pp"), in which case the callback runs at once;
// Accept closes it, stores the consent and runs the callback. Both policy buttons open the
// privacy-policy page.
#include <functional>

#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

class UIGDPR : public UIBase {
 public:
  static constexpr const char* kConsentKey = "pp";
  eng::Ref<eng::Button> btnAccept, btnPP, btnTU;
  std::function<void()> callback;

  static bool alreadyShown();
  static void SetAlreadyShown();

  void Init() override;
  using UIBase::Show;
  void Show(std::function<void()> onDone);
  void Accept();
};

}  // namespace Kelvane
