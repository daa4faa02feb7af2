#pragma once
// Widget trees of the shop and of the chest popup. The builders run while the UI root is
// inactive, so the screens wake with their fields set.
namespace eng {
class GameObject;
}

namespace Kelvane {

// The shop: its strip of sections (chests, offers, free gems, free coins and energy) with
// the offer buttons and the free-currency buttons placed in them, and its tabs.
void BuildBank(eng::GameObject* canvas);
void BuildOpenCase(eng::GameObject* canvas);

}  // namespace Kelvane
