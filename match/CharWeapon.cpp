#include "match/CharWeapon.h"

#include "match/Character.h"

namespace Kelvane {

Character* CharWeapon::owner() const { return GetComponent<Character>(); }

}  // namespace Kelvane
