#pragma once
// The visible side of a fighter: the pooled model of its skin under the character, the pooled
// model of its weapon on the skin's hand (WeaponPivot), the model's animation parameters, the
// throw request that turns into projectiles (the throw patterns), the list of its projectiles
// in flight, and the footsteps of the run. The same component shows the hero in the lobby,
// where it has no owning character.
//
// The character calls, on the CharSkin of its object,
//   - Init(character) once at creation; SetSkin(id) and SetWeapon(id) at creation and at every
//     spawn (in that order);
//   - SetActive(shown) from Character::SetActive (spawned and playing, or hidden);
//   - SetDeath(true) for the dead body, SetDeath(false) at every spawn; SetVictory(on);
//   - SetSpeedFactor(1) at every spawn and level-up (Character::updateScale);
//   - UpdateRun(moved) and UpdateBullets() every physics step while spawned and alive;
//   - DestroyBullets() on death;
//   - IsOffScreen(), read by the physics step (a bot searches for gems only while on screen).
// The weapon (CharWeapon::spawnEffects) plays the throw and sets the request; a projectile's
// hit asks for the gift projectiles (SpawnGiftBullets).
//
// Faults kept out: a skin id without a model leaves the character without one (logged); a throw
// without weapon data or projectile template, or whose pool gives nothing, sends nothing (one
// error line); without a hand-held model the throw leaves from the character itself; when the
// component goes (scene change), the models it borrowed go back to their pools.
#include <functional>
#include <optional>
#include <vector>

#include "data/GameData.h"
#include "data/WeaponsData.h"
#include "match/WeaponInSlot.h"
#include "platform/engine/Engine.h"
#include "platform/render/CharacterAnimator.h"
#include "platform/render/WorldView.h"

namespace Kelvane {

class Bullet;
class Character;
class WeaponEffectPivot;
class WeaponPivot;

// The footsteps of a skin model: its run clip's step events, relayed to whoever listens.
class CharStep : public eng::Behaviour {
 public:
  std::function<void()> onStepLeft, onStepRight;
  void SetLeftCallback(std::function<void()> f) { onStepLeft = std::move(f); }
  void SetRightCallback(std::function<void()> f) { onStepRight = std::move(f); }
  void StepLeft() {
    if (onStepLeft) onStepLeft();
  }
  void StepRight() {
    if (onStepRight) onStepRight();
  }
  // Listens to the animator on its object.
  void Awake() override;
};

class CharSkin : public eng::Behaviour {
 public:
  static constexpr float kWeaponBackAt = 0.1f;  // seconds of reload left when the weapon shows again
  static constexpr const char* kCameraTargetName = "CameraTarget";
  static constexpr const char* kAdditionalAnimatorTag = "AdditinalAnimator";

  eng::Ref<Character> owner;  // none in the lobby
  bool initialized = false;   // a skin model is in place
  std::optional<SkinData> skinData;
  eng::Ref<eng::GameObject> skinView;
  std::optional<WeaponView> weaponViewData;
  eng::Ref<eng::GameObject> weaponView;
  eng::Ref<WeaponPivot> weaponPivot;
  eng::Ref<WeaponEffectPivot> weaponEffectPivot;
  eng::Ref<eng::Animator> _animator;
  std::vector<eng::Ref<eng::Animator>> additionalAnimator;
  eng::Ref<eng::WorldSprite> rend;
  eng::Ref<CharStep> stepper;
  eng::Ref<eng::Transform> cameraTarget;
  bool isRunning = false;
  // A pending throw and the time left until its projectiles leave (physics-step time).
  bool spawnBulletRequest = false;
  float bulletDelayCounter = 0;
  std::vector<eng::Ref<Bullet>> spawnedBullets;  // this fighter's projectiles in flight

  // ---- set-up and looks ----
  void Init(Character* character);
  void SetSkin(int id);
  int SkinId() const { return skinData ? skinData->id : 0; }
  void SetWeapon(int id);
  void SetLobby(bool lobby);
  void SetActive(bool shown);
  void SetSpeedFactor(float factor);
  void UpdateRun(bool run);
  void SetDeath(bool dead);
  void SetVictory(bool active);
  void SetThrow();
  void SetQuadDamagePowerUpEffect(bool active);
  // Whether no camera sees the model (also true while it is hidden or missing).
  bool IsOffScreen() const;
  // Whether the hand-held weapon model is shown (between a volley and the end of the reload
  // it is not).
  bool WeaponInHand() const { return weaponInHand_; }

  // ---- projectiles ----
  // Each physics step: the pending throw's countdown, then the weapon back in the hand once
  // the reload has kWeaponBackAt or less to run.
  void UpdateBullets();
  // The volley of one throw, laid out by the owner's perks (match/ThrowPatterns.h).
  void spawnBulletWithDelay(WeaponInSlot& weaponSlot);
  // One projectile: lent from the weapon's projectile pool, its root at `startPosition`, its
  // model from `viewStartPosition` turned like `viewStartRotation`. False when none came.
  bool spawnBullet(eng::Vector3 direction, eng::Vector3 startPosition, eng::Vector3 viewStartPosition,
                   eng::Quaternion viewStartRotation, WeaponInSlot& weaponSlot, Character* thrower,
                   Character* dontTouchThisCharacter, float damageFactor);
  // The four gift projectiles of a hit, from the target (which they never hit).
  void SpawnGiftBullets(WeaponInSlot& weaponSlot, Character* thrower, eng::Vector3 fromPosition,
                        Character* dontTouchThisCharacter);
  // Ends the owner's projectiles in flight (stuck ones stay until their own time is up).
  void DestroyBullets();
  void onBulletDestroyed(Bullet* bullet);

  void OnDestroy() override;

 private:
  void onPerksUpdated(PerkType type, int level);
  void updateWeaponSize();
  void setActiveWeaponView(bool active);
  void hangWeapon();
  void releaseWeaponModel();
  void releaseSkinModel();
  bool reportVolleyProblem(WeaponInSlot& slot, const std::string& what);
  template <typename F> void forEachAnimator(F&& f);

  bool shown_ = true;
  bool dead_ = false;
  bool weaponInHand_ = true;
  std::vector<eng::Animator*> found_;  // kept storage of the animator search
};

}  // namespace Kelvane
