#pragma once
// The match's input axes: static named 2D axes ("move" and "rotation") written by the on-screen
// controls and read by the player's character each frame, and the fire button's state.
//
// On the desktop the keys of the engine's "Horizontal" and "Vertical" axes (WASD, arrows) also
// move: while a key is held its deflection is the "move" value; otherwise the value last
// written by a control is.
#include <map>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/math/Vector.h"

namespace Kelvane {

class InputManager : public eng::Behaviour {
 public:
  static constexpr const char* MoveAxisName = "move";
  static constexpr const char* RotationAxisName = "rotation";

  // Axis name -> value; holds "move" and "rotation" at zero from the first use.
  static std::map<std::string, eng::Vector2>& axises();
  // True while the engine's button "Fire1" is held (refreshed each frame).
  static inline bool Fire = false;
  static inline eng::Vector2 targetRotation;  // reserved
  static inline float inputMoveClamp = 0.5f;
  // The keyboard may move the character (desktop).
  static inline bool keyboardInput = true;

  static eng::Vector2 Move();
  static eng::Vector2 Rotation();
  // Stores `value` under `axis` (adding the name when new).
  static void WriteAxis(const std::string& axis, eng::Vector2 value);
  // One of five steps for a deflection, with c = inputMoveClamp: 0 < v <= c gives c, v > c
  // gives 1, -c <= v < 0 gives -c, v < -c gives -1, 0 gives 0.
  static float clampInputValue(float val);
  // The keys' deflection of the engine's "Horizontal" and "Vertical" axes, at most length 1.
  static eng::Vector2 KeyboardMove();
  // Back to the first-use state (tests, a new run).
  static void ResetAxes();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void onUpdateDelta(float dt);
  // The mouse's press went to an interface control, not to the match.
  static bool mousePressTaken();
};

}  // namespace Kelvane
