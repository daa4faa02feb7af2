/*
 * Gates a continuation behind a stored consent flag: the callback kept by Show runs either at once
 * or after Accept, and only the key's presence is tested, not its value.
 */
#include "ui/UIGDPR.h"

#include "core/Core.h"
#include "platform/device/Device.h"
#include "platform/prefs/PlayerPrefs.h"

namespace Kelvane {

bool UIGDPR::alreadyShown() { return eng::PlayerPrefs::HasKey(kConsentKey); }

void UIGDPR::SetAlreadyShown() { eng::PlayerPrefs::SetInt(kConsentKey, 1); }

void UIGDPR::Init() {
  UIBase::Init();
  if (btnAccept) btnAccept->onClick.Add(this, &UIGDPR::Accept);
  auto policy = [] { eng::Device::OpenURL(Core::PrivacyPolicyUrl); };
  if (btnPP) btnPP->onClick.Add(policy, this);
  if (btnTU) btnTU->onClick.Add(policy, this);
}

void UIGDPR::Show(std::function<void()> onDone) {
  callback = std::move(onDone);
  if (alreadyShown()) {
    if (callback) callback();
    return;
  }
  UIBase::Show();
}

void UIGDPR::Accept() {
  Hide();
  // Stored before the callback runs, so a check made from inside it already finds the consent.
  SetAlreadyShown();
  if (callback) callback();
}

}  // namespace Kelvane
