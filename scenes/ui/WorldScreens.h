#pragma once
// Widget trees of the world list, the trophy road and the VIP screens. Every builder runs while
// the UI root is inactive, so the screens wake with their fields set; the world cards and the
// trophy road's columns are made from the factories set here when the screens initialise (the
// static data decide how many).
#include <string>

#include "scenes/ui/ScreenParts.h"
#include "platform/math/Color.h"
#include "platform/math/Vector.h"

namespace eng {
class GameObject;
class Button;
class ScrollRect;
class Text;
}  // namespace eng

namespace Kelvane {

void BuildGameWorlds(eng::GameObject* canvas);
void BuildTrophyRoad(eng::GameObject* canvas);
void BuildVip(eng::GameObject* canvas);
void BuildUnlockVip(eng::GameObject* canvas);


}  // namespace Kelvane
