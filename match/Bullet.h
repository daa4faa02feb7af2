#pragma once
// A thrown weapon in flight: one pooled projectile object per throw, lent by the pool of the
// weapon look's projectile template and given back when its flight ends.
//
// The object: a root on the "Bullet" layer with a dynamic body (swept every step, so it cannot
// pass a wall between two steps) and a small trigger circle, this component, a pivot as its
// first child (the spin) and the visible model as the pivot's first child. The model leaves
// from the thrower's hand and eases back to its rest pose under the pivot while it flies.
//
// A flight ends when the projectile has travelled past its range (the weapon's distance x the
// thrower's ThrowDistance perk), at its first character hit unless it passes through
// characters, 4 s after it stuck in an obstacle (at once when the stuck model is off screen),
// when its thrower dies (CharSkin::DestroyBullets) or when the match scene is gone. Every end
// gives it back to its pool and takes it off its thrower's list (CharSkin::onBulletDestroyed).
//
// Contacts (after each physics step): an obstacle ("Obstacles" layer) makes it stick once it
// has flown 0.25 units (also while it still overlaps one it met earlier), rebound (the probe
// ray's normal, the speed kept) with the rebound perk, or it flies on with the obstacle
// penetration perk; a character ("Player" tag) other than its thrower, alive and not the one
// it may not touch, is hit once per flight.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/render/WorldEffects.h"
#include "platform/render/WorldView.h"

namespace Kelvane {

class Character;
class WeaponEffectPivot;

class Bullet : public eng::Behaviour {
 public:
  static constexpr float kStickAfter = 0.25f;       // units flown before an obstacle holds it
  static constexpr float kStuckTime = 4;            // seconds a stuck projectile stays
  static constexpr float kModelEaseSpeed = 10;      // units per second, hand to rest pose
  static constexpr float kPlayerFactor = 1.4f;      // the local player's speed and spin factor
  static constexpr float kMinBotSpeed = 5, kMinPlayerSpeed = 7;  // units per second
  static constexpr float kExplosionRadius = 1.5f;   // planar, strict
  static constexpr float kExplosionLifetime = 2;    // seconds before the effect goes back
  // The rebound's probe ray: from 1 unit behind and 0.5 above the projectile, 2 units forward.
  static constexpr float kProbeBack = 1, kProbeUp = 0.5f, kProbeLength = 2;

  // Set on the template: whether the model spins in flight.
  bool Rotating = true;

  // Parts, found when the object is made.
  std::vector<eng::Ref<eng::TrailRenderer>> trails;
  eng::Ref<eng::Transform> t, pivot, bulletView;
  eng::Ref<eng::Rigidbody> rb;
  eng::Ref<eng::WorldSprite> viewRenderer;
  eng::Ref<WeaponEffectPivot> weaponEffect;
  // The model's rest pose under the pivot.
  float baseScale = 1;
  eng::Quaternion baseRotation;
  eng::Vector3 basePosition;

  // The flight.
  float maxDistance = 0, distanceCounter = 0;
  eng::Vector3 prevPosition;
  eng::Ref<Character> owner;
  int weaponId = 0;
  float weaponRotationSpeed = 0;              // the weapon record's spin, degrees per second
  std::string hitBodyAudio, hitGroundAudio;   // the weapon look's sounds
  eng::Ref<Character> dontTouchThisCharacter;
  bool rotatingToBase = false;
  bool stop = false;  // stuck in an obstacle
  float returnTimer = 0;
  float rotationSpeed = 0;  // degrees per second
  bool isActiveObstaclesPenetration = false, isActivePlayersPenetration = false, isActiveObstaclesRebound = false,
       hasPoison = false;
  float damageFactor = 1;
  std::vector<eng::Ref<Character>> hitPlayers;  // hit in this flight

  uint32_t obstaclesMask = 0, playerMask = 0;
  int playersLayer = -1, obstaclesLayer = -1;

  bool IsStoped() const { return stop; }

  // Launches the projectile (lent, active, its root at the pattern's start point): facing
  // `direction`, its model starting from the hand's pose (startPosition, startRotation).
  void Throw(eng::Vector3 direction, eng::Vector3 startPosition, eng::Quaternion startRotation, float maxDistance,
             Character* owner, int weaponId, Character* dontTouchThisCharacter, float damageFactor);
  // Ends the flight now: back to the pool, trails off.
  void DestroyBullet();
  // One frame of flight (Update calls it with the frame time).
  void updateBullet(float deltaTime);

  void Awake() override;
  void OnDisable() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerStay(eng::Collider& other) override;

 private:
  void stick();
  void rebound();
  void playerHit(Character* target);
  void createExplosion();
  void setActiveTrails(bool active);
  void returnToPool();
};

}  // namespace Kelvane
