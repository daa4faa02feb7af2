/*
 * Serves the static stick values and the fire flag. WriteAxis fills the axis map, Move and
 * Rotation read it, and a held movement key takes precedence over the stored "move" value. While
 * an instance is subscribed to the frame hub, each onUpdateDelta event refreshes Fire.
 */
#include "core/InputManager.h"

#include <cmath>

#include "core/Core.h"
#include "core/GlobalEvents.h"
#include "data/GameSettings.h"
#include "platform/input/Input.h"

namespace Kelvane {

std::map<std::string, eng::Vector2>& InputManager::axises() {
  static std::map<std::string, eng::Vector2> values = {{MoveAxisName, eng::Vector2()},
                                                       {RotationAxisName, eng::Vector2()}};
  return values;
}

void InputManager::ResetAxes() {
  axises() = {{MoveAxisName, eng::Vector2()}, {RotationAxisName, eng::Vector2()}};
  Fire = false;
}

eng::Vector2 InputManager::KeyboardMove() {
  eng::Vector2 v(eng::Input::GetAxis("Horizontal"), eng::Input::GetAxis("Vertical"));
  float len = std::sqrt(v.x * v.x + v.y * v.y);
  // Two keys at full deflection give (1, 1), length about 1.41, which becomes about (0.71, 0.71);
  // shorter deflections stay as they are.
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
  // Without settings the clamp keeps its present value, 0.5 by default.
  if (Core::GameSettings) inputMoveClamp = Core::GameSettings->Control.inputMoveClamp;
}

// The event is static and outlives this component, so the handler has to leave with it.
void InputManager::OnDestroy() { GlobalEvents::onUpdateDelta.Remove(this, &InputManager::onUpdateDelta); }

void InputManager::onUpdateDelta(float) { Fire = eng::Input::GetButton("Fire1"); }

}  // namespace Kelvane
