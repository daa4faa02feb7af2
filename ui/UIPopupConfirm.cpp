/*
 * Binds three buttons to two answers and holds one pair of callbacks, so a new Confirm replaces
 * the pair before it.
 */
#include "ui/UIPopupConfirm.h"

namespace Kelvane {

void UIPopupConfirm::Awake() {
  UIBase::Awake();
  if (btnYes) btnYes->onClick.Add(this, &UIPopupConfirm::onYes);
  if (btnNo) btnNo->onClick.Add(this, &UIPopupConfirm::onNo);
  if (btnBackground) btnBackground->onClick.Add(this, &UIPopupConfirm::onNo);
}

void UIPopupConfirm::Confirm(const std::string& message, OnConfirm yes, OnConfirm no) {
  if (messageField) messageField->SetText(message);
  callbackYes = std::move(yes);
  callbackNo = std::move(no);
  Show();
}

void UIPopupConfirm::onYes() {
  OnConfirm action = callbackYes;  // the action may ask for a new confirmation
  // Hiding comes first: otherwise a confirmation opened by the action would be closed at once.
  Hide();
  if (action) action();
}

void UIPopupConfirm::onNo() {
  OnConfirm action = callbackNo;
  Hide();
  if (action) action();
}

}  // namespace Kelvane
