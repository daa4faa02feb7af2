#pragma once
// The widget trees of the arena reward screen, the level-up popup and the match's experience
// burst.
namespace eng {
class GameObject;
}

namespace Kelvane {

class UILobby;

// The reward screen: the title, the match's numbers, the plain reward, the ad offer and the
// buttons home, restart and new world.
void BuildGameRewardsArena(eng::GameObject* canvas, UILobby* lobby);
// The level-up popup: level, experience bar, the coming skins and OK.
void BuildLevelUp(eng::GameObject* canvas, UILobby* lobby);
// The experience burst over the match (open for the whole run, takes no taps).
void BuildLevelProgressEffect(eng::GameObject* canvas);

}  // namespace Kelvane
