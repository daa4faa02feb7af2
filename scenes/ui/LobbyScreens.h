#pragma once
// The widget trees of the lobby hub, the money bar and the level panel, and the lobby scene's
// world content (the hero on its stand and the camera that looks at it).
#include "platform/math/Color.h"
#include "platform/math/Vector.h"

namespace eng {
class ClipAnimation;
class GameObject;
class Image;
class Text;
}  // namespace eng

namespace Kelvane {

class UILobby;

// Shared by the lobby's and the reward screens' trees: dark bar backs and the experience fill.
inline constexpr eng::Color kBarBack{0.08f, 0.1f, 0.16f, 0.85f};
inline constexpr eng::Color kExpFill{0.35f, 0.8f, 1.0f, 1};
// An experience bar "ExpBar" of `size` at `pos` under `parent`: its fill (returned) and the
// text "Exp" over it (`field`).
// A clip animation on `go` with one clip that swells its object to `peak` and back over
// `length` seconds; a looping clip plays by itself, another on Play.
eng::ClipAnimation* AddPulse(eng::GameObject* go, const char* clipName, float length, float peak, bool loop);
eng::Image* BuildExpBar(eng::GameObject* parent, eng::Vector2 size, eng::Vector2 pos, eng::Text*& field,
                        int fontSize);

// The lobby hub: two columns of buttons around the hero, the play button at the bottom, the
// attention marks, the hands and the darkening overlay of the tutorial. Its buttons are direct
// children of the screen, so the tutorial can sort one above the overlay.
UILobby* BuildLobby(eng::GameObject* canvas);
// The level panel under the money bar (level, experience bar, nickname).
void BuildPlayerLevel(eng::GameObject* canvas);
// The money bar along the top (soft, hard, energy, settings).
void BuildMoneyButtons(eng::GameObject* canvas);

// The lobby scene's world: a stand, the hero model (LobbyCharacterManager with its stand-in
// model), the cloud puffs and the camera.
void BuildLobbyWorld();

}  // namespace Kelvane
