#pragma once
// The revive offer (the registry's `lifeForAds`): the local character died, and the popup offers
// one way back - a rewarded ad (PopupType::Ads) or hard currency (HardMoney: 5 x 2^n gems, n
// being the paid revives of the run so far) - or giving up. It has no time limit; it does not
// stop the match. The outcome goes to Character::AdsForLife: true revives, false ends the match
// as a death.
//
// One answer per offer: the first of the ad's reward, the payment and the close button answers
// it and closes the popup; any later answer (an ad that pays after the player gave up or paid,
// a repeated reward, the reward of an earlier offer) revives nobody.
#include <cstdint>

#include "match/MatchUI.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"
#include "ui/UIGameHooks.h"

namespace Kelvane {

class Character;

class UILifeForAds : public UIBase {
 public:
  using PopupType = MatchUI::LifeForAdsType;
  static constexpr float WINDOW_DURATION = 5.0f;  // not read: the offer waits as long as the match runs
  static constexpr const char* kSpendSource = "respawn_for_money";

  // ---- set when the widget tree is built ----
  eng::Ref<eng::Button> adsBtn, hardBtn, closeBtn, inappBtn;
  eng::Ref<eng::Text> timerField, priceField;
  eng::Ref<eng::GameObject> noMoneyField;

  // ---- state ----
  eng::Ref<Character> target;
  int hardPrice = 0;
  bool hidden = true;  // the offer was answered
  float startTime = 0;
  bool requestedAds = false, requestedInapp = false;

  // 5 x 2^n gems, rounded (held below 2^31 for very large n).
  static int HardPrice(int paidRevives);

  using UIBase::Show;
  void Init() override;
  void Show(Character* target, PopupType popupType, int restoreIndex);
  // The match ended otherwise (the player left through the pause menu): closed unanswered, and
  // an ad that pays later revives nobody.
  void Close();

  void onAds();
  void onHard();
  void onClose();
  void onInapp();
  void BindMatchHooks();

 protected:
  // Closed unanswered once the match scene is gone (the match ended some other way).
  void Update() override;
  void OnDestroy() override { hooks_.Release(); }

 private:
  // Answers the open offer once: closes the popup and tells the character (while the match and
  // the character exist).
  void answer(bool revive);
  MatchHookSet hooks_;
  int offer_ = 0;  // counts the offers shown: an ad's reward answers only its own offer
};

}  // namespace Kelvane
