/*
 * Offers one match bonus for a rewarded ad and carries the caller's two actions until the player
 * answers. The match opens and closes the popup through the hooks bound at Init. Show stores the
 * actions and picks the widgets of the offered bonus; then a button click, a close click or the
 * end of the match uses up or drops the success action.
 */
#include "ui/UIConfirmGameBonusAds.h"

#include <memory>

#include "bridge/Ek_ENENT.h"
#include "match/GameCore.h"
#include "ui/UIAdsLoading.h"

namespace Kelvane {

namespace {
void setShown(const eng::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}
void setShown(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
}  // namespace

void UIConfirmGameBonusAds::Init() {
  for (eng::Button* b : {perkBtn.get(), healBtn.get(), maxHealthBtn.get(), damageBtn.get()})
    if (b) b->onClick.Add(this, &UIConfirmGameBonusAds::onOffer);
  if (closeBtn) closeBtn->onClick.Add(this, &UIConfirmGameBonusAds::onClose);
  BindMatchHooks();
}

// A value outside the four types gives an empty source.
std::string UIConfirmGameBonusAds::AdSource(PopupType popupType) {
  switch (popupType) {
    case PopupType::Perk: return Ek_ENENT::SkillsBuff;
    case PopupType::Heal: return Ek_ENENT::AddBlood;
    case PopupType::MaxHealth: return "arena_maxhealth";
    case PopupType::Damage: return "arena_damage";
  }
  return {};
}

// An offer made while the popup is open replaces the actions and widgets in place: the earlier
// actions are dropped uncalled, and UIBase::Show does nothing more.
void UIConfirmGameBonusAds::Show(Action success, Action dismiss, PopupType popupType) {
  successCallback = std::move(success);
  dissmissCallback = std::move(dismiss);
  type = popupType;
  setShown(healMessage, popupType == PopupType::Heal);
  setShown(healBtn.get(), popupType == PopupType::Heal);
  setShown(perkMessage, popupType == PopupType::Perk);
  setShown(perkBtn.get(), popupType == PopupType::Perk);
  setShown(damageMessage, popupType == PopupType::Damage);
  setShown(damageBtn.get(), popupType == PopupType::Damage);
  setShown(damageImage, popupType == PopupType::Damage);
  setShown(maxHealthMessage, popupType == PopupType::MaxHealth);
  setShown(maxHealthBtn.get(), popupType == PopupType::MaxHealth);
  setShown(maxHealthImage, popupType == PopupType::MaxHealth);
  UIBase::Show();
}

void UIConfirmGameBonusAds::onOffer() {
  if (!Active()) return;
  // The grant runs once for this offer, however often the ad side answers.
  auto grant = std::make_shared<Action>(std::move(successCallback));
  successCallback = nullptr;
  // Copies of this lambda share one grant through the pointer, so emptying it in one copy empties
  // it for all. The dismiss action is not run on this path.
  UIAdsLoading::ShowAds(AdsPlacement::periodic, AdSource(type), [grant] {
    // Emptied before the call, so an answer that arrives during the grant finds nothing to run.
    Action once = std::move(*grant);
    *grant = nullptr;
    if (once) once();
  });
  Hide();
}

void UIConfirmGameBonusAds::onClose() {
  // Taken out first and run last: the dismiss action may open a new offer, which the clearing and
  // Hide above would otherwise undo.
  Action dismiss = std::move(dissmissCallback);
  dissmissCallback = nullptr;
  successCallback = nullptr;
  Hide();
  if (dismiss) dismiss();
}

void UIConfirmGameBonusAds::Update() {
  if (Active() && !GameCore::IsHere()) closeWithMatch();
}

void UIConfirmGameBonusAds::closeWithMatch() {
  // Both actions are dropped uncalled, even when the popup is already closed. A grant already
  // handed to the ad is held by its lambda and is not affected.
  successCallback = nullptr;
  dissmissCallback = nullptr;
  if (Active()) Hide();
}

void UIConfirmGameBonusAds::BindMatchHooks() {
  const eng::Ref<UIConfirmGameBonusAds> self(this);
  hooks_.Fill(MatchUI::ShowGameBonusAds, [self](std::function<void()> grant, std::function<void()> dismiss,
                                               MatchUI::GameBonusType popupType) {
    if (self) self->Show(std::move(grant), std::move(dismiss), popupType);
  });
  hooks_.Fill(MatchUI::HideGameBonusAds, [self] {
    if (self) self->closeWithMatch();
  });
}

}  // namespace Kelvane
