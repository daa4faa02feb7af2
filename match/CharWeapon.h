#pragma once
// The character's weapon: what it holds, its reload and its throws, and the damage of a hit.
//
// The character calls, on the CharWeapon of its object,
//   - Init() once at creation, SetWeapon(id) at creation and at every spawn (the player
//     record's current weapon, or the bot's roster weapon); Reset() at every spawn;
//   - update(dt) in its frame step, only while the character is spawned, alive, not frozen and
//     the match is in Game.
//
// A throw, in time: the fire input with the weapon reloaded -> the reload starts at once (the
// delay with the ReloadSpeed perk), the throw sound plays -> 0.01 s later the skin plays the
// throw and asks for the projectiles -> 0.075 s later (in physics steps) they leave and the
// weapon leaves the hand (CharSkin). A projectile's hit ends the reload at once.
//
// Readers: the HUD gets the local player's reload fraction every frame through
// MatchUI::SetReloadProgress; the bot brains read chosenSlot() (hasWeaponInHands(), distance)
// and Range(); onSlotsUpdated is raised at every Reset and every throw.
#include "match/WeaponInSlot.h"
#include "platform/engine/Engine.h"

namespace Kelvane {

class Character;

class CharWeapon : public eng::Behaviour {
 public:
  static constexpr float kFireDelay = 0.01f;        // seconds from the fire input to the throw
  static constexpr float kProjectileDelay = 0.075f;  // from the throw to the projectiles

  // Raised with the current slot at every Reset and every throw.
  eng::Event<WeaponInSlot&> onSlotsUpdated;
  int playerLayer = 0;  // the "Player" layer

  void Init();
  // A new slot for `weaponId` (0 or below: an empty slot that never throws).
  void SetWeapon(int weaponId);
  // Spawn: a slot with a weapon is reloaded at once.
  void Reset();
  void update(float deltaTime);

  WeaponInSlot& chosenSlot() { return slot_; }
  const WeaponInSlot& chosenSlot() const { return slot_; }
  // The id of the weapon in the slot (0 for an empty slot).
  int WeaponId() const { return slot_.data ? slot_.data->id : 0; }
  // How far this character's throws fly now: the slot's distance x the ThrowDistance perk.
  float Range() const;
  // The reload bar's value: 1 - counter / delay with perk (1 when there is no delay).
  float ReloadFraction() const;
  // One hit before the hit's own factors: damage x the Damage perk's factor.
  float getFinalDamage() const;
  // The damage of one projectile hit on `target` (critical chance, quad damage, the
  // projectile's factor), handed to the thrower's ApplyHit.
  void CallHitNet(Character* target, float damageFactor);
  // The throw on the skin: the throw animation and the projectile request.
  void spawnEffects();
  void ResetShotDelay() { slot_.shotDelayCounter = 0; }

  // The character on the same object (null while it is being set up elsewhere).
  Character* owner() const;

 private:
  void fire(Character& me);
  void fireStepOfTutorial();

  WeaponInSlot slot_;
  eng::Ref<Character> character_;
};

}  // namespace Kelvane
