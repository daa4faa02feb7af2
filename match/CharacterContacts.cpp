// The character's contacts, power-ups and hazards: the seam their own work fills.
//
// Each member below is already called at its place in the character's life (Character.cpp);
// its body is empty until that work exists. The state they use is declared in Character.h
// (collisionVelocity, the poison timers and attackers, the power-up flags, the island bonus
// flags); what they need beyond it (touched traps, active power-ups, the orbiting weapons) is
// theirs to add. Trigger and collision callbacks reach the character as the Component
// overrides OnTriggerEnter/Stay/Exit and OnCollisionEnter, delivered after each physics step;
// ApplyDamage takes their damage with its source (Trap, Poison, Weapon for punches).
#include "match/Character.h"

namespace Kelvane {

// Every spawn, before the mode counts it: the touched traps and the active power-ups are
// emptied, the plate's poison marks cleared.
void Character::resetContactsForSpawn() {}

// At every spawn and death: the orbiting weapons go back to none.
void Character::resetOrbitingWeapons() {}

// At the end of every spawn: the orbiting weapons follow the RotatingWeapon1 perk level.
void Character::followOrbitingWeaponsPerk() {}

// The end of the frame step (spawned, alive, in Game): heal over time, poison and candy poison
// ticks, regeneration, haste and quad-damage state, dust puffs, in that order.
void Character::updateContacts(float) {}

// Every second physics step (the local player always, a bot while its model is on screen).
void Character::searchGems() {}

// Every physics step while spawned and alive: trap damage and power-up timers.
void Character::fixedContacts(float) {}

// The second tick of a living character outside the ring of an Arena or BattleRoyale match
// (not after the match ended, not on the island).
void Character::ringPoisonTick() {}

}  // namespace Kelvane
