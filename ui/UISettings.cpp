/*
 * Binds the on-screen controls to the stored settings in both directions. Start fills the controls
 * and wires their events; after that a change by the player runs a handler, which writes the value
 * and, for a toggle, repaints its labels, while a later Show copies the stored values back into
 * the controls. Filling uses the WithoutNotify setters, so it does not run the handlers. Without
 * Core::LocalSettings, Start uses defaults and changes are not stored.
 */
#include "ui/UISettings.h"

#include "core/Core.h"
#include "core/Localization.h"
#include "core/ScenesLoader.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "ui/UICore.h"
#include "ui/UIPopupConfirm.h"

namespace Kelvane {
namespace {
// The chosen side gets onColor and the other offColor: with on = false it is the "off" label that
// is painted in onColor. Either label may be null.
void colourPair(eng::Text* offField, eng::Text* onField, bool on, eng::Color onColor, eng::Color offColor) {
  if (offField) offField->color = on ? offColor : onColor;
  if (onField) onField->color = on ? onColor : offColor;
}
}  // namespace

void UISettings::Start() {
  UIBase::Start();
  started_ = true;
  const LocalSettings* s = Core::LocalSettings.get();
  if (fpsToggle) {
    fpsToggle->SetIsOnWithoutNotify(s ? s->FPS60() : true);
    fpsToggle->onValueChanged.Add(this, &UISettings::onFpsValueChanged);
    // The silent setter ran no handler, so this direct call paints the labels and the marker; it
    // also writes the same value back. The slider below has nothing to paint and needs no such
    // call.
    onFpsValueChanged(fpsToggle->isOn());
  }
  if (soundToggle) {
    soundToggle->SetIsOnWithoutNotify(s ? s->Sound() : true);
    soundToggle->onValueChanged.Add(this, &UISettings::onSoundValueChanged);
    onSoundValueChanged(soundToggle->isOn());
  }
  if (sensSlider) {
    sensSlider->SetValueWithoutNotify(s ? s->Sens() : 0.5f);
    sensSlider->onValueChanged.Add(this, &UISettings::onSensSliderChanged);
  }
  if (resetButton) resetButton->onClick.Add(this, &UISettings::askReset);
  if (btnBack) btnBack->onClick.Add(this, &UISettings::back);
  if (privacyBtn) privacyBtn->onClick.Add(this, &UISettings::OpenUrl);
  if (restorePurchasesBtn) restorePurchasesBtn->gameObject()->SetActive(false);
}

void UISettings::Show() {
  // Before Start has run there is nothing to sync: Start reads the settings itself.
  if (started_) syncControls();
  UIBase::Show();
}

void UISettings::syncControls() {
  const LocalSettings* s = Core::LocalSettings.get();
  if (!s) return;
  if (fpsToggle) fpsToggle->SetIsOnWithoutNotify(s->FPS60());
  if (soundToggle) soundToggle->SetIsOnWithoutNotify(s->Sound());
  if (sensSlider) sensSlider->SetValueWithoutNotify(s->Sens());
  colourPair(fpsOffField.get(), fpsOnField.get(), s->FPS60(), toggleOnColor, toggleOffColor);
  if (fpsOnToggle) fpsOnToggle->SetActive(s->FPS60());
  colourPair(soundOffField.get(), soundOnField.get(), s->Sound(), toggleOnColor, toggleOffColor);
  if (soundOnToggle) soundOnToggle->SetActive(s->Sound());
}

void UISettings::onFpsValueChanged(bool on) {
  colourPair(fpsOffField.get(), fpsOnField.get(), on, toggleOnColor, toggleOffColor);
  if (fpsOnToggle) fpsOnToggle->SetActive(on);
  if (Core::LocalSettings) Core::LocalSettings->SetFPS60(on);
}

void UISettings::onSoundValueChanged(bool on) {
  colourPair(soundOffField.get(), soundOnField.get(), on, toggleOnColor, toggleOffColor);
  if (soundOnToggle) soundOnToggle->SetActive(on);
  if (Core::LocalSettings) Core::LocalSettings->SetSound(on);
}

void UISettings::onSensSliderChanged(float value) {
  if (Core::LocalSettings) Core::LocalSettings->SetSens(value);
}

void UISettings::OpenUrl() { eng::Device::OpenURL(Core::PrivacyPolicyUrl); }

void UISettings::Update() {
  waitTime += eng::Time::deltaTime();
  if (waitTime <= kGestureCheckSeconds) return;
  // Restarts from 0, so time beyond the interval is dropped. Fingers put down and lifted between
  // two checks go unnoticed.
  waitTime = 0;
  if (eng::Input::touchCount() == kGestureTouches && resetButton)
    resetButton->gameObject()->SetActive(!resetButton->gameObject()->activeSelf());
}

void UISettings::back() {
  Hide();
  // Opened as a state, the screen hands back to the screen it came from; opened over another
  // screen, closing it is all.
  UICore* ui = Core::UI.get();
  if (ui && ui->state == UIState::Settings) ui->SetState(UIState::Lobby);
  else if (ui && ui->state == UIState::GameSettings) ui->SetState(UIState::GameMenu);
}

void UISettings::askReset() {
  // The reset wipes the whole progress: one confirmation first.
  auto load = [] {
    if (Core::Loader) Core::Loader->LoadScene(ScenesLoader::ResetScene);
  };
  // The lambda captures nothing, so it stays valid after this method returns. Without a confirm
  // popup the scene is loaded at once.
  if (Core::UI && Core::UI->confirm) Core::UI->confirm->Confirm(Localization::Get("settings_reset_confirm"), load, {});
  else load();
}

}  // namespace Kelvane
