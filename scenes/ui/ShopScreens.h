#pragma once
// Widget trees of the shop and of the chest popup. The builders run while the UI root is
// inactive, so the screens wake with their fields set.
namespace eng {
class GameObject;
}

namespace Kelvane {

// The places of the shop strip that hold other screens' parts: the offer section (where the
// shop's offer buttons are made, see UIBank::makeOfferButton), and the free-gem and free-coin
// sections (for the free-currency buttons). Each is an empty node laid out at its section's
// middle (540 x 420 in interface units).
struct ShopSlots {
  eng::GameObject* offers = nullptr;
  eng::GameObject* freeHard = nullptr;
  eng::GameObject* freeSoft = nullptr;
};

ShopSlots BuildBank(eng::GameObject* canvas);
void BuildOpenCase(eng::GameObject* canvas);

}  // namespace Kelvane
