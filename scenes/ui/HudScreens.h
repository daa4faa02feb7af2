#pragma once
// The widget trees of the match HUD: the HUD screen UIGame (plates, damage numbers, kill
// vignette, touch controls, experience bar, counters, ranking, kill feed, banners, countdown,
// pause button), the input tutorial overlay UIInputTutorial and the pause menu UIGameMenu.
namespace eng {
class GameObject;
}

namespace Kelvane {

class UIGame;

void BuildHud(eng::GameObject* canvas);
void BuildInputTutorial(eng::GameObject* canvas);
void BuildGameMenu(eng::GameObject* canvas);

namespace hudparts {
// Sizes of the touch controls' zones, as fractions of the screen (their rectangles' anchors).
inline constexpr float kControlsTop = 0.42f;  // both zones reach this high
inline constexpr float kStickRight = 0.5f;    // the stick's zone is the left half
}  // namespace hudparts

}  // namespace Kelvane
