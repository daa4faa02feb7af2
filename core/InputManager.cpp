/*
 * Turns the keyboard, the on-screen controls and the mouse into values that a match reads through
 * static members. Controls store named axes with WriteAxis, and Move and Rotation read them back,
 * with held keys winning over the stored move value. Fire is worked out anew on each onUpdateDelta
 * event, so it needs a live, subscribed component; the axes work without one.
 */
#include "core/InputManager.h"

#include <cmath>

#include "core/Core.h"
#include "core/GlobalEvents.h"
#include "data/GameSettings.h"
#include "platform/input/Input.h"
#include "ui/TouchControls.h"
#include "ui/UICore.h"
#include "ui/UIGame.h"

namespace Kelvane {

std::map<std::string, eng::Vector2>& InputManager::axises() {
  static std::map<std::string, eng::Vector2> values = {{MoveAxisName, eng::Vector2()},
                                                       {RotationAxisName, eng::Vector2()}};
  return values;
}

void InputManager::ResetAxes() {
  // Replaces the whole map, so names added by WriteAxis vanish too; inputMoveClamp and
  // keyboardInput keep their values.
  axises() = {{MoveAxisName, eng::Vector2()}, {RotationAxisName, eng::Vector2()}};
  Fire = false;
}

eng::Vector2 InputManager::KeyboardMove() {
  eng::Vector2 v(eng::Input::GetAxis("Horizontal"), eng::Input::GetAxis("Vertical"));
  float len = std::sqrt(v.x * v.x + v.y * v.y);
  // Right and up together give (1, 1), length 1.41, scaled to about (0.71, 0.71); shorter
  // deflections pass unchanged.
  if (len > 1.0f) v = eng::Vector2(v.x / len, v.y / len);
  return v;
}

eng::Vector2 InputManager::Move() {
  if (keyboardInput) {
    eng::Vector2 keys = KeyboardMove();
    if (keys.x != 0.0f || keys.y != 0.0f) return keys;
  }
  return axises()[MoveAxisName];
}

eng::Vector2 InputManager::Rotation() { return axises()[RotationAxisName]; }

void InputManager::WriteAxis(const std::string& axis, eng::Vector2 value) { axises()[axis] = value; }

float InputManager::clampInputValue(float val) {
  const float c = inputMoveClamp;
  if (val > 0 && val <= c) return c;
  if (val > c) return 1;
  if (val < 0 && val >= -c) return -c;
  if (val < -c) return -1;
  return 0;
}

void InputManager::Awake() { GlobalEvents::onUpdateDelta.Add(this, &InputManager::onUpdateDelta); }

void InputManager::Start() {
  if (Core::GameSettings) inputMoveClamp = Core::GameSettings->Control.inputMoveClamp;
}

void InputManager::OnDestroy() { GlobalEvents::onUpdateDelta.Remove(this, &InputManager::onUpdateDelta); }

void InputManager::onUpdateDelta(float) {
  Fire = eng::Input::GetButton("Fire1");
  // The mouse is finger 0 too: a click that an interface control took (a perk card, the pause
  // button) throws nothing; the keys and the fire control still do.
  if (Fire && eng::Input::GetMouseButton(0) && mousePressTaken())
    Fire = eng::Input::GetKey(eng::KeyCode::Space) || eng::Input::GetKey(eng::KeyCode::LeftControl) ||
           eng::Input::GetVirtualButton("Fire1");
}

// Without a battle interface or its fire control the answer is false, and the mouse button then
// counts as fire.
bool InputManager::mousePressTaken() {
  const UIGame* hud = Core::UI ? Core::UI->battle.get() : nullptr;
  return hud && hud->fireControl && PressTakenByInterface(0, hud->fireControl->gameObject());
}

}  // namespace Kelvane
