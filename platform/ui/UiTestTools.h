#pragma once
// Helpers for tests and scripted runs: reach interface objects by path and work them through
// the real hit test, as a finger would.
//
// Paths name objects from a scene root, "Canvas/Panel/Button" (inactive objects included);
// a path that matches no root is also tried as the tail of an object's full path.
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/math/Vector.h"
#include "platform/render/Screenshots.h"

namespace eng::uitest {

GameObject* Find(const std::string& path);
// Taps the middle of the object's rectangle: true when the tap reached that object's click
// handler and it was interactable (a blocker above it, an inactive or non-interactable button
// make it false; nothing is clicked then).
bool Click(const std::string& path);
// The same for an object in hand.
bool Click(GameObject* go);
// Whether Click(go) would reach the object's click handler now (nothing is clicked).
bool CanClick(GameObject* go);
// A tap at a screen point (pixels, y up); returns the object that took the click, or null.
GameObject* Tap(Vector2 screen);
// The text of the Text (or input field) on the object or, failing that, in its children.
// Empty when there is none.
std::string TextOf(const std::string& path);
// Active in the hierarchy, every canvas above it enabled, and not fully transparent.
bool IsShown(const std::string& path);
// Presses at `from`, moves in `steps` steps to `to`, releases (screen pixels, y up).
void Drag(Vector2 from, Vector2 to, int steps = 8);
// The middle of an object's rectangle in screen pixels (zero when not found).
Vector2 CenterOf(const std::string& path);

// The pointer id the helpers use (apart from real fingers).
inline constexpr int kToolPointer = -100;

}  // namespace eng::uitest

namespace eng::uitest {
// A picture of the current screen through the offscreen SDL renderer.
inline bool Screenshot(const std::string& pngPath) { return SaveScreenshot(pngPath); }
}  // namespace eng::uitest
