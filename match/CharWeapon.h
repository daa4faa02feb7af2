#pragma once
// The character's weapon: what it holds, its reload and its throws.
//
// Seam for the weapons' work: the character calls, on the CharWeapon of its object,
//   - Init() once at creation, SetWeapon(id) at creation and at every spawn (the player
//     record's current weapon, or the bot's roster weapon);
//   - Reset() at every spawn;
//   - update(dt) in its frame step, only while the character is spawned, alive, not frozen and
//     the match is in Game: the place to count the reload down and to throw while
//     owner()->input->Fire is held. Hits go back through owner()->ApplyHit(target viewID, ...).
// Until then the weapon remembers its id and throws nothing.
#include "platform/engine/Engine.h"

namespace Kelvane {

class Character;

class CharWeapon : public eng::Behaviour {
 public:
  int weaponId = 0;

  void Init() {}
  void SetWeapon(int id) { weaponId = id; }
  void Reset() {}
  void update(float /*deltaTime*/) {}

  // The character on the same object (null while it is being set up elsewhere).
  Character* owner() const;
};

}  // namespace Kelvane
