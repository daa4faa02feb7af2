#pragma once
// Touches, keys, mouse, and named axes and buttons, per frame.
//
// Events (from SDL in the window, or from an InputScript) are queued with the Feed* calls and
// applied in the engine's input phase, so within one frame every reader sees the same state.
// The mouse is touch 0. Keys map to the named axes ("Horizontal": A/D and arrows, "Vertical":
// W/S and arrows) and buttons ("Fire1": Space, left Ctrl and the left mouse button). Game code
// may also write axes and buttons (the virtual joystick and fire button); a written value holds
// until written again. The back key is Escape.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/math/Vector.h"

namespace eng {

enum class KeyCode : int {
  None = 0,
  Escape, Space, Return, Backspace, Tab, LeftControl, LeftShift,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Mouse0, Mouse1, Mouse2,
  Count
};

// Parses "Escape", "Space", "A", "F12", ... ; KeyCode::None when unknown.
KeyCode KeyCodeFromName(const std::string& name);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;       // screen pixels, origin bottom-left
  Vector2 deltaPosition;  // since last frame
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // Per-frame state.
  static bool GetKey(KeyCode k);
  static bool GetKeyDown(KeyCode k);
  static bool GetKeyUp(KeyCode k);
  static bool GetMouseButton(int b);
  static bool GetMouseButtonDown(int b);
  static bool GetMouseButtonUp(int b);
  static Vector2 mousePosition();
  static int touchCount();
  static Touch GetTouch(int i);
  static const std::vector<Touch>& touches();

  // Named axes and buttons.
  static float GetAxis(const std::string& name);
  static float GetAxisRaw(const std::string& name) { return GetAxis(name); }
  static bool GetButton(const std::string& name);
  static bool GetButtonDown(const std::string& name);
  static bool GetButtonUp(const std::string& name);
  // Written by game code (virtual joystick, fire button). Cleared by ClearVirtual().
  static void SetAxis(const std::string& name, float value);
  static void SetButton(const std::string& name, bool pressed);
  // The virtual button alone (what SetButton holds), without the keys mapped to the name.
  static bool GetVirtualButton(const std::string& name);
  static void ClearVirtual();

  static bool BackPressed() { return GetKeyDown(KeyCode::Escape); }

  // Event feed (applied at the next input phase).
  static void FeedKey(KeyCode k, bool down);
  static void FeedPointer(int fingerId, Vector2 screenPos, bool down);   // down/up
  static void FeedPointerMove(int fingerId, Vector2 screenPos);
  // Applies the queued events: called by the engine's input phase (see InputSystem).
  static void BeginFrame();
  static void Reset();

  // Screen size in pixels (for scripts given in normalised coordinates).
  static void SetScreenSize(int w, int h);
  static Vector2 screenSize();
};

// Registers Input::BeginFrame in the current engine's input phase.
void InstallInputSystem();

// A timed list of input events, for tests and headless runs. Text form, one event a line:
//   <seconds> key <KeyName> down|up
//   <seconds> tap <x> <y>           (screen pixels; x,y in 0..1 are fractions of the screen)
//   <seconds> touch <finger> down|move|up <x> <y>
//   <seconds> axis <Name> <value>
//   <seconds> button <Name> down|up
//   <seconds> click <Object/Path>    (a button by object path; handled by the UI layer)
// Lines starting with '#' are comments. Times are game seconds since the script started.
struct InputScriptEvent {
  double time = 0;
  std::string kind;  // key, tap, touch, axis, button, click
  std::string name;
  std::string action;
  int finger = 0;
  float x = 0, y = 0, value = 0;
};

class InputScript {
 public:
  bool Parse(const std::string& text, std::string* error);
  bool LoadFile(const std::string& path, std::string* error);
  const std::vector<InputScriptEvent>& events() const { return events_; }
  // Feeds every event due at `time` (game seconds since start). `click` events go to the
  // handler (the UI layer clicks by path); a tap is a down now and an up on the next frame.
  void Advance(double time);
  bool finished() const { return next_ >= events_.size() && pendingUps_.empty(); }
  void SetClickHandler(std::function<bool(const std::string&)> h) { clickHandler_ = std::move(h); }

 private:
  std::vector<InputScriptEvent> events_;
  size_t next_ = 0;
  std::vector<std::pair<int, Vector2>> pendingUps_;
  std::function<bool(const std::string&)> clickHandler_;
};

}  // namespace eng
