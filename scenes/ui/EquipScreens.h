#pragma once
// The widget trees of the equipment screens: the equipment screen with its inventory grid, the
// item details, the forge, the perk info, the skin shop and the skin info. Each builder adds its
// screen under the root canvas (at the caller's place in the drawing order) with every field set.
namespace eng {
class GameObject;
}

namespace Kelvane::equipscreens {

void BuildEquip(eng::GameObject* canvas);
void BuildEquipItem(eng::GameObject* canvas);
void BuildEquipUpgrade(eng::GameObject* canvas);
void BuildPerkInfo(eng::GameObject* canvas);
void BuildSkins(eng::GameObject* canvas);
void BuildSkinInfo(eng::GameObject* canvas);

}  // namespace Kelvane::equipscreens
