#pragma once
// The settings screen: from the lobby (UIState::Settings) and over the pause menu
// (UIState::GameSettings). Frame rate (60 or 30) and sound toggles, the control sensitivity,
// the language buttons, the privacy-policy page (opened in the system browser) and a hidden
// progress reset.
//
// Each toggle's two labels take the on and off colours to show which side is chosen. The
// reset button is hidden until five fingers rest on the screen at one of the checks made every
// 2 seconds (the next such check hides it again); pressing it asks for a confirmation and then
// loads the scene "Reset". Every setting is written at once and kept across restarts.
#include "platform/math/Color.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

class UISettings : public UIBase {
 public:
  // Seconds between two checks of the reset gesture, and its number of fingers.
  static constexpr float kGestureCheckSeconds = 2;
  static constexpr int kGestureTouches = 5;

  // ---- set when the widget tree is built ----
  eng::Color toggleOnColor{1, 0.85f, 0.3f, 1};
  eng::Color toggleOffColor{0.55f, 0.6f, 0.7f, 1};
  eng::Ref<eng::Toggle> fpsToggle;
  eng::Ref<eng::Text> fpsOffField, fpsOnField;
  eng::Ref<eng::GameObject> fpsOnToggle;  // shown while 60 frames per second are chosen
  eng::Ref<eng::Toggle> soundToggle;
  eng::Ref<eng::Text> soundOffField, soundOnField;
  eng::Ref<eng::GameObject> soundOnToggle;
  eng::Ref<eng::Slider> sensSlider;
  eng::Ref<eng::Button> privacyBtn;
  eng::Ref<eng::Button> restorePurchasesBtn;  // nothing to restore: always hidden
  eng::Ref<eng::Button> btnBack;
  eng::Ref<eng::Button> resetButton;

  float waitTime = 0;

  void onFpsValueChanged(bool on);
  void onSoundValueChanged(bool on);
  void onSensSliderChanged(float value);
  // Opens the privacy-policy page (Core::PrivacyPolicyUrl) in the system browser.
  void OpenUrl();

  void Show() override;

 protected:
  void Start() override;
  void Update() override;

 private:
  // The controls show the stored settings (without writing them again).
  void syncControls();
  void askReset();
  void back();
  bool started_ = false;
};

}  // namespace Kelvane
