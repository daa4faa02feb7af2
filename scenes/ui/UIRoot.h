#pragma once
// The widget tree of the persistent UI root: its canvas and every screen and popup under it.
namespace eng {
class GameObject;
}

namespace Kelvane {

// Builds the whole interface under `root` (the object that holds UICore): a root canvas
// "Canvas" laid out for 540 x 960, the main screens, the bars, the loading screen and the
// popups, in drawing order, plus the equip tutorial flag on the root itself. Screens wake with
// their fields already set.
void BuildUIRoot(eng::GameObject& root);

// Reference layout size of the interface, in interface units.
inline constexpr float kUiReferenceWidth = 540;
inline constexpr float kUiReferenceHeight = 960;

}  // namespace Kelvane
