#pragma once
// The match's touch controls, in the HUD: the stick (Joystick) that steers the character, the
// drag zone (MoveArea) and the fire control (FireControl). They read the touch list of the
// input layer every frame (GlobalEvents::onUpdateDelta, while enabled) and write what the
// player's character reads: the stick and the drag zone a named input axis
// (InputManager::WriteAxis, "move" and "rotation"), the fire control the virtual button "Fire1".
//
// Zones: a control's zone is its rectangle's anchors times the screen size (the controls sit
// directly under the full-screen HUD), bounds included; the first touch of the touch list that
// lies in it is the control's. A touch in its last frame (released) no longer counts.
//
// A control owns its axis only while a finger is on it: each frame with a touch in the zone it
// writes its value; the frame the finger goes (lifted, moved out, the HUD hidden, the control
// silenced or disabled) it writes zero once; with no finger it leaves the axis to the other
// writers (the keyboard, a script, the autopilot). So a hidden or disabled stick never keeps
// a character walking, and a stick nobody touches does not fight anyone.
//
// The stick and the fire control are silenced while UICore::GameInputAvailable() is false (the
// pause menu, the island-bonus offer and the ad-loading screen): they then count no touch. The
// drag zone does not ask. No control counts a touch whose press another control took (a perk
// card, the pause button).
#include <optional>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/math/Vector.h"
#include "platform/ui/RectTransform.h"

namespace Kelvane {

// Whether the press of finger `fingerId` landed on an interface control other than `control`
// (a button, a perk card, a slider): such a press is that control's alone.
bool PressTakenByInterface(int fingerId, const eng::GameObject* control);

// What the controls share: the zone, the touch in it and the frame subscription.
class TouchZone : public eng::Behaviour {
 public:
  eng::Ref<eng::RectTransform> rt;  // its own rectangle (found when created)
  eng::Vector2 minScreenCoords, maxScreenCoords;  // the zone, screen pixels
  float screenFactor = 1;                          // 1 / screen height
  int zoneTouch = -1;                              // finger id of the touch in use, -1 for none

  // True while a finger is on the control.
  bool holding() const { return holding_; }
  // The zone from the anchors and the current screen size.
  void RefreshZone();
  // The first touch of the list inside the zone (bounds included) that the interface did not
  // take, if any.
  std::optional<eng::Touch> FirstTouchInZone() const;
  // Whether the finger's press landed on another control that is still there (shown and
  // enabled): such a touch neither steers nor fires.
  bool TakenByInterface(int fingerId) const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // One frame: `touch` is the control's touch (none when there is none or it is silenced).
  virtual void Step(const std::optional<eng::Touch>& touch, float deltaTime) = 0;
  // The finger went (or the control was disabled while held): write zero.
  virtual void Release() = 0;
  // Whether the control listens now; the stick and the fire control ask the UI.
  virtual bool Listening() const { return true; }

  bool holding_ = false;

 private:
  void onUpdateDelta(float deltaTime);
  // The control is drawn: active and every canvas above it enabled.
  bool onScreen() const;
};

// The virtual stick: the unit vector from its centre to the finger, or zero (no dead zone).
class Joystick : public TouchZone {
 public:
  eng::Ref<eng::RectTransform> handler;  // the knob
  eng::Ref<eng::RectTransform> center;   // the stick's centre element
  float joystickRadius = 60;             // interface units the knob moves out
  std::string axisName = "move";
  float senseFactor = 1;                 // not read by the stick
  eng::Vector2 inputValue;               // the last value written
  eng::Vector2 centerPosition;           // screen pixels

 protected:
  void Step(const std::optional<eng::Touch>& touch, float deltaTime) override;
  void Release() override;
  bool Listening() const override;

 private:
  void write(eng::Vector2 value);
};

// The drag zone: the finger's movement since the last frame, scaled by 1 / screen height and
// senseFactor, added up (accumulate) or not, held within length 1.
class MoveArea : public TouchZone {
 public:
  std::string axisName = "rotation";
  float senseFactor = 1;
  bool accumulate = false;
  bool resetWhenZeroInput = false;  // a finger that rests gives zero
  eng::Vector2 inputValue;

 protected:
  void Step(const std::optional<eng::Touch>& touch, float deltaTime) override;
  void Release() override;
};

// The fire control: "Fire1" is held while a finger is on it.
class FireControl : public TouchZone {
 public:
  static constexpr const char* kButton = "Fire1";
  eng::Ref<eng::Transform> look;  // pressed in a little while held (may be absent)

 protected:
  void Step(const std::optional<eng::Touch>& touch, float deltaTime) override;
  void Release() override;
  bool Listening() const override;
};

// False while the UI silences the match's controls (no UI: never).
bool MatchControlsSilenced();

}  // namespace Kelvane
