#include "match/CharSkin.h"

#include <cmath>

#include "core/Core.h"
#include "match/Bullet.h"
#include "match/CharWeapon.h"
#include "match/Character.h"
#include "match/PooledLooks.h"
#include "match/ThrowPatterns.h"
#include "match/WeaponEffectPivot.h"

namespace Kelvane {

using eng::CharacterAnimator;

namespace {
constexpr float kDeadAlpha = 0.35f;  // the dead body's look
}  // namespace

// ---- CharStep --------------------------------------------------------------------------------

void CharStep::Awake() {
  // Without an animator on the same object nothing is subscribed, and the callbacks run only if
  // StepLeft or StepRight is called directly.
  if (auto* animator = GetComponent<CharacterAnimator>()) {
    animator->onStepLeft.Add([this] { StepLeft(); }, this);
    animator->onStepRight.Add([this] { StepRight(); }, this);
  }
}

// ---- set-up ----------------------------------------------------------------------------------

void CharSkin::Init(Character* character) {
  // Clearing the list only forgets earlier projectiles, it does not end them. `initialized` stays
  // false until SetSkin finds a model, which keeps UpdateRun and SetThrow quiet; a null character
  // means no perk updates.
  owner = character;
  cameraTarget = transform()->Find(kCameraTargetName);
  initialized = false;
  spawnedBullets.clear();
  if (character) character->onPerksUpgraded.Add(this, &CharSkin::onPerksUpdated);
}

// The main animator comes first, then the tagged extras. Empty references are skipped, so callers
// may use this with no model in place.
template <typename F>
void CharSkin::forEachAnimator(F&& f) {
  if (eng::Animator* a = _animator.get()) f(*a);
  for (const eng::Ref<eng::Animator>& extra : additionalAnimator)
    if (extra) f(*extra);
}

// Undoes what this fighter did to the model before lending it back, then empties each reference
// into it. The weapon has to be off the hand by now, or it would travel to the pool with the body.
void CharSkin::releaseSkinModel() {
  // The model outlives this use of it: callbacks left in place would go on calling this fighter's
  // step particles from a body lent to someone else.
  if (CharStep* step = stepper.get()) step->onStepLeft = step->onStepRight = nullptr;
  if (eng::GameObject* model = skinView.get()) {
    // A body given back while dead would otherwise reach its next user still dimmed.
    if (rend) rend->color.a = 1;
    GiveBackToPool(model);
  }
  skinView.reset();
  stepper.reset();
  _animator.reset();
  additionalAnimator.clear();
  weaponPivot.reset();
  rend.reset();
  initialized = false;
}

void CharSkin::SetSkin(int id) {
  // The hand-held weapon is kept (it moves to the new hand), the old model goes back.
  if (eng::GameObject* weapon = weaponView.get()) weapon->transform()->SetParent(transform(), false);
  releaseSkinModel();
  skinData = Core::GameData ? Core::GameData->GetSkin(id) : SkinData{};
  eng::GameObject* model = skinData->prefab.empty() ? nullptr : LendFromPool(skinData->prefab);
  if (!model) {
    eng::Log::Error("Skin " + std::to_string(id) + " has no model" +
                    (skinData->prefab.empty() ? std::string() : " (\"" + skinData->prefab + "\" gave none)") +
                    ": " + gameObject()->name() + " is left without one");
    hangWeapon();
    return;
  }
  HangAt(model, transform());
  model->SetActive(shown_);
  skinView = model;
  // The footsteps call the owner's step particles: 1 for the left foot, 0 for the right.
  stepper = model->GetComponent<CharStep>();
  if (CharStep* step = stepper.get()) {
    eng::Ref<CharSkin> self = this;
    step->onStepLeft = [self] {
      if (self && self->owner) self->owner->SpawnStepParticles(true);
    };
    step->onStepRight = [self] {
      if (self && self->owner) self->owner->SpawnStepParticles(false);
    };
  }
  _animator = model->GetComponentInChildren<eng::Animator>(true);
  model->GetComponentsInChildren<eng::Animator>(found_, true);
  for (eng::Animator* a : found_)
    if (a->CompareTag(kAdditionalAnimatorTag) && a != _animator.get()) additionalAnimator.emplace_back(a);
  weaponPivot = model->GetComponentInChildren<WeaponPivot>(true);
  rend = model->GetComponentInChildren<eng::WorldSprite>(true);
  if (rend) rend->color.a = dead_ ? kDeadAlpha : 1.0f;
  // The pointer where a fighter faces helps in a match; the lobby's hero (no fighter) faces the
  // camera, where it would stand on the head like a hat.
  if (rend) rend->facingMark = static_cast<bool>(owner);
  // A pooled model may come with another fighter's pose (or the lobby hero's): it takes this
  // one's, out of the lobby pose until SetLobby asks for it.
  const bool run = isRunning, dead = dead_;
  forEachAnimator([run, dead](eng::Animator& a) {
    a.SetBool(CharacterAnimator::kRun, run);
    a.SetBool(CharacterAnimator::kDead, dead);
    a.SetBool(CharacterAnimator::kLobby, false);
  });
  initialized = true;
  hangWeapon();
}

// The level effect is released through the pivot inside the weapon model, so it has to go first,
// while that model is still held.
void CharSkin::releaseWeaponModel() {
  if (WeaponEffectPivot* effect = weaponEffectPivot.get()) effect->ReleaseLevelEffect();
  if (eng::GameObject* model = weaponView.get()) GiveBackToPool(model);
  weaponView.reset();
  weaponEffectPivot.reset();
}

// The old weapon goes back before anything is checked, so each early return leaves the hand empty.
// SetSkin should run first, so that the weapon finds its hand.
void CharSkin::SetWeapon(int id) {
  releaseWeaponModel();
  weaponViewData.reset();
  // No weapon (id 0 or below): an empty hand.
  if (id <= 0 || !Core::WeaponsData) return;
  weaponViewData = Core::WeaponsData->GetView(id);
  if (weaponViewData->prefab.empty()) {
    eng::Log::Error("Weapon view data is null");
    return;
  }
  eng::GameObject* model = LendFromPool(weaponViewData->prefab);
  if (!model) return;
  weaponView = model;
  hangWeapon();
  weaponEffectPivot = model->GetComponentInChildren<WeaponEffectPivot>(true);
  if (WeaponEffectPivot* effect = weaponEffectPivot.get()) {
    const Character* o = owner.get();
    // Set at once because onPerksUpdated reports only later upgrades; a weapon lent in mid-life
    // would otherwise miss the levels already earned.
    effect->SetLevel(o && o->perksProgress ? o->perksProgress->GetPerkLevel(PerkType::Damage) : 0);
  }
  updateWeaponSize();
  // The flag must match the model's real state: setActiveWeaponView does nothing when the two
  // agree, so a wrong value would leave the weapon stuck hidden or shown.
  weaponInHand_ = shown_;
  model->SetActive(shown_);
}

// The weapon model on the hand of the skin (the skin object itself without a hand), in its
// hand placement.
void CharSkin::hangWeapon() {
  eng::GameObject* model = weaponView.get();
  if (!model) return;
  eng::Transform* hand = weaponPivot ? weaponPivot->transform() : transform();
  eng::Transform* m = model->transform();
  // Parented first, because the position and angles that follow are relative to the hand.
  m->SetParent(hand, false);
  // The conditional yields a temporary copy, and binding it to a const reference keeps it alive to
  // the end of the method.
  const WeaponView& v = weaponViewData ? *weaponViewData : WeaponView{};
  m->SetLocalPosition(v.defPosition);
  m->SetLocalEulerAngles(v.defRotation);
}

// Starts from the view's own scale on each call, not from the current one, so repeated calls do
// not compound: a scale of 2 with a perk value of 1.5 gives 3 however often this runs.
void CharSkin::updateWeaponSize() {
  eng::GameObject* model = weaponView.get();
  if (!model) return;
  eng::Vector3 scale = weaponViewData ? eng::Vector3(weaponViewData->defScale) : eng::Vector3::one();
  const Character* o = owner.get();
  if (o && o->perksProgress) scale = scale * PerkValueOrNeutral(o->perksProgress.get(), PerkType::BulletSize);
  model->transform()->SetLocalScale(scale);
}

// Hears the owner's onPerksUpgraded, raised after the upgrade is stored, so the level is read back
// from the progress. Other perk types change nothing on the models.
void CharSkin::onPerksUpdated(PerkType type, int /*level*/) {
  const Character* o = owner.get();
  if (type == PerkType::Damage) {
    if (WeaponEffectPivot* effect = weaponEffectPivot.get())
      effect->SetLevel(o && o->perksProgress ? o->perksProgress->GetPerkLevel(PerkType::Damage) : 0);
  } else if (type == PerkType::BulletSize) {
    updateWeaponSize();
  }
}

// Call it after SetSkin and SetWeapon: a new body is not given the lobby flag, and hangWeapon puts
// a new weapon in its match placement, not the lobby one.
void CharSkin::SetLobby(bool lobby) {
  forEachAnimator([lobby](eng::Animator& a) {
    a.SetBool(CharacterAnimator::kLobby, lobby);
    a.SetBool(CharacterAnimator::kRun, false);
  });
  // Clears the dead pose together with the dimmed body and ground mark.
  SetDeath(false);
  if (eng::GameObject* model = weaponView.get(); model && weaponViewData) {
    model->transform()->SetLocalPosition(lobby ? weaponViewData->lobbyPosition : weaponViewData->defPosition);
    model->transform()->SetLocalEulerAngles(lobby ? weaponViewData->lobbyRotation : weaponViewData->defRotation);
  }
}

// The value is remembered, so models lent later by SetSkin and SetWeapon start in the same state.
// Showing the fighter also puts the weapon back in its hand, even in the middle of a reload.
void CharSkin::SetActive(bool shown) {
  shown_ = shown;
  // The fighter's own mark on the ground comes and goes with it.
  if (auto* mark = GetComponent<eng::WorldSprite>()) mark->SetEnabled(shown);
  if (eng::GameObject* model = skinView.get()) model->SetActive(shown);
  if (eng::GameObject* weapon = weaponView.get()) weapon->SetActive(shown);
  weaponInHand_ = shown;
}

void CharSkin::SetSpeedFactor(float factor) {
  if (eng::Animator* a = _animator.get()) a->SetFloat(CharacterAnimator::kSpeedFactor, factor);
}

// Called every physics step, so the animators are written only when the state changes.
void CharSkin::UpdateRun(bool run) {
  if (!initialized || run == isRunning) return;
  isRunning = run;
  forEachAnimator([run](eng::Animator& a) { a.SetBool(CharacterAnimator::kRun, run); });
}

// The state is kept for SetSkin. At a spawn the new body is lent before SetDeath(false), so it
// takes the dead look first and loses it within the same call of SpawnRandom.
void CharSkin::SetDeath(bool dead) {
  dead_ = dead;
  forEachAnimator([dead](eng::Animator& a) { a.SetBool(CharacterAnimator::kDead, dead); });
  // The body stays where it fell, dimmed, until the character is hidden.
  if (rend) rend->color.a = dead ? kDeadAlpha : 1.0f;
  if (auto* mark = GetComponent<eng::WorldSprite>()) mark->color.a = dead ? kDeadAlpha : 1.0f;
}

void CharSkin::SetVictory(bool active) {
  forEachAnimator([active](eng::Animator& a) {
    // Victory is a trigger, not a lasting flag: switching it off takes back a trigger that has not
    // been used yet.
    if (active) a.SetTrigger(CharacterAnimator::kVictory);
    else a.ResetTrigger(CharacterAnimator::kVictory);
  });
}

void CharSkin::SetThrow() {
  if (!initialized || !_animator) return;
  forEachAnimator([](eng::Animator& a) {
    // Reset before set, so a throw still waiting in the animator is replaced by this one.
    a.ResetTrigger(CharacterAnimator::kThrow);
    a.SetTrigger(CharacterAnimator::kThrow);
  });
}

void CharSkin::SetQuadDamagePowerUpEffect(bool active) {
  if (WeaponEffectPivot* effect = weaponEffectPivot.get()) effect->SetActiveQuadPowerUpEffect(active);
}

bool CharSkin::IsOffScreen() const { return !rend || !rend->IsVisibleToAnyCamera(); }

void CharSkin::setActiveWeaponView(bool active) {
  if (active == weaponInHand_) return;
  weaponInHand_ = active;
  if (eng::GameObject* model = weaponView.get()) model->SetActive(active);
  if (WeaponEffectPivot* effect = weaponEffectPivot.get()) effect->SetActiveTrails(active);
}

// ---- projectiles -----------------------------------------------------------------------------

void CharSkin::UpdateBullets() {
  Character* o = owner.get();
  if (!o) return;
  CharWeapon* weapon = o->weapon.get();
  // Counts physics time, so the projectiles leave on a step boundary: with steps of 0.02 s, a
  // delay of 0.075 s runs 0.055, 0.035, 0.015, -0.005 and the volley goes on the fourth step.
  if (spawnBulletRequest) {
    bulletDelayCounter -= eng::Time::fixedDeltaTime();
    if (bulletDelayCounter <= 0) {
      // Cleared before the launch, so one request gives one attempt, even when the volley sends
      // nothing.
      spawnBulletRequest = false;
      if (weapon) spawnBulletWithDelay(weapon->chosenSlot());
    }
  }
  // Reads the counter that CharWeapon runs down, so a hit that ends the reload early brings the
  // weapon back too. It comes after the launch: if 0.1 s or less is left by then, the weapon
  // reappears in the same step.
  if (weapon && weapon->chosenSlot().shotDelayCounter <= kWeaponBackAt) setActiveWeaponView(true);
}

// The flag sits in the slot and is shared with CharWeapon::fire, so a slot logs one error at most,
// whichever of the two meets it first. The result is false so that spawnBullet can return it
// directly.
bool CharSkin::reportVolleyProblem(WeaponInSlot& slot, const std::string& what) {
  if (!slot.volleyErrorLogged) {
    slot.volleyErrorLogged = true;
    eng::Log::Error("The throw of " + gameObject()->name() + " is skipped: " + what);
  }
  return false;
}

void CharSkin::spawnBulletWithDelay(WeaponInSlot& slot) {
  Character* o = owner.get();
  // A thrower that is gone or dead sends nothing and keeps its hand as it is.
  if (!o || !o->perksProgress || o->isDead()) return;
  if (slot.empty()) {
    reportVolleyProblem(slot, "no weapon data");
    return;
  }
  if (!slot.view || slot.view->bulletPrefab.empty()) {
    reportVolleyProblem(slot, "weapon " + std::to_string(slot.data->id) + " has no projectile template");
    return;
  }
  const eng::Transform* self = transform();
  const eng::Vector3 P = self->position();
  // The heading is flattened to the ground and R is its right-hand side: facing (0, 0, 1) gives R
  // = (1, 0, 0), and facing (1, 0, 0) gives (0, 0, -1).
  eng::Vector3 F = self->forward();
  F.y = 0;
  F = F.normalized();
  const eng::Vector3 R{F.z, 0, -F.x};
  // The models leave from the hand; without a hand-held model, from the character itself.
  const eng::GameObject* hand = weaponView.get();
  // Two starting points: the projectile's root leaves from the character's position, its visible
  // model from the hand.
  const eng::Vector3 V = hand ? hand->transform()->position() : P;
  const eng::Quaternion handTurn = hand ? hand->transform()->rotation() : self->rotation();
  const PerksProgress* perks = o->perksProgress.get();
  VolleyPerks vp;
  // The perks are read when the volley leaves, so an upgrade gained during the countdown already
  // counts.
  vp.extraBullet = PerkLevel(perks, PerkType::ExtraBullet);
  vp.sidesLevel = PerkLevel(perks, PerkType::FiremodeSides);
  vp.sidesFactor = PerkValueOrNeutral(perks, PerkType::FiremodeSides);
  vp.backLevel = PerkLevel(perks, PerkType::FiremodeBack);
  vp.backFactor = PerkValueOrNeutral(perks, PerkType::FiremodeBack);
  const Volley volley = ThrowPattern(vp);
  int sent = 0;
  for (int i = 0; i < volley.count; ++i) {
    const ThrowShot& s = volley.shots[static_cast<size_t>(i)];
    // Pattern directions are relative to the thrower, x to the right and z ahead: a shot of (0, 0,
    // 1) flies along F, one of (0, 0, -1) straight back.
    const eng::Vector3 dir = R * s.direction.x + F * s.direction.z;
    // An empty pool ends the volley (the pool has said so).
    if (!spawnBullet(dir, P + R * s.side, V, handTurn, slot, o, nullptr, s.damageFactor)) break;
    ++sent;
  }
  // One projectile is enough to empty the hand, even if the pool ran out halfway; with none sent
  // the weapon stays visible.
  if (sent > 0) setActiveWeaponView(false);
}

bool CharSkin::spawnBullet(eng::Vector3 direction, eng::Vector3 startPosition, eng::Vector3 viewStartPosition,
                           eng::Quaternion viewStartRotation, WeaponInSlot& slot, Character* thrower,
                           Character* dontTouchThisCharacter, float damageFactor) {
  if (slot.empty() || !slot.view) return false;
  eng::GameObject* go = LendFromPool(slot.view->bulletPrefab);
  if (!go) return false;
  Bullet* bullet = go->GetComponent<Bullet>();
  if (!bullet) {
    // The object was already lent, so it has to go back before the failure is reported.
    GiveBackToPool(go);
    return reportVolleyProblem(slot, "\"" + slot.view->bulletPrefab + "\" is not a projectile");
  }
  // Placed before Throw, which is not told the root's start position.
  go->transform()->SetPosition(startPosition);
  bullet->Throw(direction, viewStartPosition, viewStartRotation, slot.distance, thrower, slot.data->id,
                dontTouchThisCharacter, damageFactor);
  spawnedBullets.emplace_back(bullet);
  return true;
}

// Unlike a volley, this uses no firemode perks, does not ask whether the thrower is alive and
// leaves the weapon in the hand. The projectiles join this skin's list, so DestroyBullets reaches
// them too.
void CharSkin::SpawnGiftBullets(WeaponInSlot& slot, Character* thrower, eng::Vector3 fromPosition,
                                Character* dontTouchThisCharacter) {
  if (slot.empty() || !slot.view || slot.view->bulletPrefab.empty()) return;
  const eng::GameObject* hand = weaponView.get();
  const eng::Quaternion handTurn = hand ? hand->transform()->rotation() : transform()->rotation();
  for (const eng::Vector3& dir : GiftDirections())
    if (!spawnBullet(dir, fromPosition, fromPosition, handTurn, slot, thrower, dontTouchThisCharacter, 1.0f)) break;
}

void CharSkin::DestroyBullets() {
  // A throw asked for just before the death does not leave after the next spawn.
  spawnBulletRequest = false;
  // Last to first, over a copy: each end takes the projectile off the list itself.
  const std::vector<eng::Ref<Bullet>> flying = spawnedBullets;
  for (size_t i = flying.size(); i-- > 0;)
    if (Bullet* b = flying[i].get(); b && !b->IsStoped()) b->DestroyBullet();
  onBulletDestroyed(nullptr);  // drops the entries of projectiles that are gone
}

// Goes from the end so that an erase moves only entries already looked at. Empty references are
// swept out along the way, whichever projectile was asked for.
void CharSkin::onBulletDestroyed(Bullet* bullet) {
  for (size_t i = spawnedBullets.size(); i-- > 0;)
    if (!spawnedBullets[i] || spawnedBullets[i].get() == bullet)
      spawnedBullets.erase(spawnedBullets.begin() + static_cast<long>(i));
}

void CharSkin::OnDestroy() {
  // What was borrowed goes back before the character's tree is freed: the level effect, the
  // weapon model, then the skin model.
  releaseWeaponModel();
  // The weapon hangs on the body's hand, so it had to leave first; given back earlier, the body
  // would have taken it along.
  releaseSkinModel();
  DestroyBullets();
  // DestroyBullets leaves stopped projectiles in the list, so it is emptied here.
  spawnedBullets.clear();
}

// ---- the character's footsteps -----------------------------------------------------------------

void Character::SpawnStepParticles(bool stepType) {
  // The two systems are looked up on first use and kept; one that is not found is looked for again
  // at the next step.
  for (int i = 0; i < 2; ++i)
    if (!steps[i]) {
      eng::Transform* t = transform()->Find(i == 0 ? kStepLeftName : kStepRightName);
      steps[i] = t ? t->GetComponent<eng::ParticleSystem>() : nullptr;
    }
  eng::ParticleSystem* system = steps[stepType ? 0 : 1].get();
  if (!system) return;
  eng::ParticleSystem::EmitParams p;
  p.position = transform()->position();
  // The print turned like the character's heading (degrees here), 0.6 wide.
  p.startRotation = transform()->eulerAngles().y;
  p.startSize = 0.6f;
  system->Emit(p, 1);
}

}  // namespace Kelvane
