#pragma once
// The island-bonus offer of a match (the registry's `confirmGameBonusAds`): the local character
// stands on an island bonus point, and the popup offers that bonus (a heal, a perk, more damage
// or more maximum health) for a rewarded ad. It does not stop the match; while it is open the
// stick is silenced (UICore::GameInputAvailable).
//
// The offer's button asks for the ad and closes the popup at once; the grant runs later, only
// when the ad paid, and once per offer whatever the ad side answers. The close button runs the
// caller's dismiss action and closes the popup.
#include <functional>
#include <string>

#include "match/MatchUI.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"
#include "ui/UIGameHooks.h"

namespace Kelvane {

class UIConfirmGameBonusAds : public UIBase {
 public:
  using PopupType = MatchUI::GameBonusType;
  using Action = std::function<void()>;
  static constexpr int kTypes = 4;

  // ---- set when the widget tree is built ----
  eng::Ref<eng::Button> perkBtn, healBtn, maxHealthBtn, damageBtn, closeBtn;
  eng::Ref<eng::GameObject> perkMessage, healMessage, maxHealthMessage, damageMessage;
  eng::Ref<eng::GameObject> maxHealthImage, damageImage;

  // ---- state ----
  Action successCallback, dissmissCallback;
  PopupType type = PopupType::Heal;

  using UIBase::Show;
  void Init() override;
  void Show(Action success, Action dismiss, PopupType popupType);
  // The rewarded-ad source of each offer.
  static std::string AdSource(PopupType popupType);

  void onOffer();
  void onClose();
  void BindMatchHooks();

 protected:
  // Closed (without its dismiss action) once the match scene is gone.
  void Update() override;
  void OnDestroy() override { hooks_.Release(); }

 private:
  void closeWithMatch();
  MatchHookSet hooks_;
};

}  // namespace Kelvane
