#include "match/Bullet.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/AudioManager.h"
#include "core/Core.h"
#include "core/Utils.h"
#include "data/GameSettings.h"
#include "data/WeaponsData.h"
#include "match/BloodEffect.h"
#include "match/CharSkin.h"
#include "match/CharWeapon.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/PooledLooks.h"
#include "match/WeaponEffectPivot.h"
#include "platform/physics/Layers.h"

namespace Kelvane {

namespace {
void playAt(const std::string& clip, eng::Vector3 at) {
  if (Core::Audio) Core::Audio->PlayWorldAudio(clip, at);
}
}  // namespace

// ---- the object ------------------------------------------------------------------------------

void Bullet::Awake() {
  t = transform();
  rb = GetComponent<eng::Rigidbody>();
  if (t->childCount() > 0) {
    pivot = t->GetChild(0);
    if (pivot->childCount() > 0) bulletView = pivot->GetChild(0);
  }
  if (eng::Transform* model = bulletView.get()) {
    viewRenderer = model->GetComponentInChildren<eng::WorldSprite>(true);
    baseScale = model->localScale().x;
    baseRotation = model->localRotation();
    basePosition = model->localPosition();
  }
  trails.clear();
  for (eng::TrailRenderer* tr : GetComponentsInChildren<eng::TrailRenderer>(true)) trails.emplace_back(tr);
  weaponEffect = GetComponentInChildren<WeaponEffectPivot>(true);
  obstaclesLayer = eng::Layers::NameToLayer("Obstacles");
  playersLayer = eng::Layers::NameToLayer("Player");
  obstaclesMask = eng::Layers::GetMask({"Obstacles"});
  playerMask = eng::Layers::GetMask({"Player"});
}

void Bullet::OnDisable() {
  // Every return to the pool takes the projectile off its thrower's list.
  if (Character* o = owner.get())
    if (o->skin) o->skin->onBulletDestroyed(this);
}

void Bullet::Update() { updateBullet(eng::Time::deltaTime()); }

// ---- launch ----------------------------------------------------------------------------------

void Bullet::Throw(eng::Vector3 direction, eng::Vector3 startPosition, eng::Quaternion startRotation, float maxDist,
                   Character* thrower, int weapon, Character* dontTouch, float factor) {
  // 1.
  hitPlayers.clear();
  dontTouchThisCharacter = dontTouch;
  damageFactor = factor;
  owner = thrower;
  weaponId = weapon;
  setActiveTrails(false);
  if (Core::WeaponsData) {
    const WeaponView& view = Core::WeaponsData->GetView(weapon);
    hitBodyAudio = view.hitBodyAudio;
    hitGroundAudio = view.hitGroundAudio;
    weaponRotationSpeed = Core::WeaponsData->GetWeapon(weapon).rotationSpeed;
  }
  const PerksProgress* perks = thrower ? thrower->perksProgress.get() : nullptr;
  // 2. The pivot unturned, the root facing the throw (on the ground plane).
  if (pivot) pivot->SetLocalRotation(eng::Quaternion::identity());
  direction.y = 0;
  if (direction.sqrMagnitude() < 1e-12f) direction = thrower ? thrower->transform()->forward() : eng::Vector3::forward();
  direction.y = 0;
  if (direction.sqrMagnitude() < 1e-12f) direction = eng::Vector3::forward();
  t->SetRotation(eng::Quaternion::LookRotation(direction.normalized()));
  // 3. The speed, never below the minimum: a scalar along the root's forward, so a speed perk
  // of 0 still throws.
  const bool bot = thrower && thrower->isBot();
  const float k = bot ? 1.0f : kPlayerFactor;
  const float sp = PerkValueOrNeutral(perks, PerkType::BulletSpeed);
  float speed = (thrower ? thrower->BulletSpeed() : 0.0f) * k * sp;
  const float minimum = bot ? kMinBotSpeed : kMinPlayerSpeed;
  if (!(speed >= minimum)) speed = minimum;
  eng::Vector3 forward = t->forward();
  forward.y = 0;
  if (rb) rb->SetVelocity(forward.normalized() * speed);
  // 4.
  rotationSpeed = sp * k * weaponRotationSpeed;
  // 5. 6. The model leaves from the hand, sized by the BulletSize perk.
  if (eng::Transform* model = bulletView.get()) {
    model->SetPosition(startPosition);
    model->SetRotation(startRotation);
    const float size = baseScale * PerkValueOrNeutral(perks, PerkType::BulletSize);
    model->SetLocalScale({size, size, size});
  }
  // 7.
  maxDistance = PerkValueOrNeutral(perks, PerkType::ThrowDistance) * maxDist;
  distanceCounter = 0;
  prevPosition = t->position();
  rotatingToBase = true;
  stop = false;
  returnTimer = 0;
  setActiveTrails(true);
  // 8. (BulletPlayerRebound changes nothing in flight.)
  isActiveObstaclesPenetration = PerkLevel(perks, PerkType::BulletObstaclesPenetration) > 0;
  isActivePlayersPenetration = PerkLevel(perks, PerkType::BulletPlayersPenetration) > 0;
  isActiveObstaclesRebound = PerkLevel(perks, PerkType::BulletObstaclesRebound) > 0;
  hasPoison = PerkLevel(perks, PerkType::BulletPoison) > 0;
  // 9.
  if (WeaponEffectPivot* effect = weaponEffect.get()) {
    effect->SetLevel(PerkLevel(perks, PerkType::Damage));
    effect->SetActiveQuadPowerUpEffect(thrower && thrower->isQuadDamagePowerUpActive);
  }
}

// ---- flight ----------------------------------------------------------------------------------

void Bullet::updateBullet(float dt) {
  // 1.
  if (!GameCore::IsHere()) {
    returnToPool();
    return;
  }
  // 2.
  if (stop) {
    returnTimer -= dt;
    if (rb) rb->SetVelocity({});
    const bool onScreen = viewRenderer && viewRenderer->IsVisibleToAnyCamera();
    if (returnTimer < 0 || !onScreen) returnToPool();
    return;
  }
  // 3. The odometer (the path's length frame by frame).
  const eng::Vector3 here = t->position();
  distanceCounter += eng::Vector3::Distance(prevPosition, here);
  prevPosition = here;
  if (distanceCounter > maxDistance) {
    returnToPool();
    return;
  }
  // 4. 5. From the hand back to the rest pose; the spin starts once the model is turned home.
  if (eng::Transform* model = bulletView.get()) {
    model->SetLocalRotation(eng::Quaternion::RotateTowards(model->localRotation(), baseRotation, rotationSpeed * dt));
    model->SetLocalPosition(eng::Vector3::MoveTowards(model->localPosition(), basePosition, kModelEaseSpeed * dt));
    const bool home = model->localRotation() == baseRotation;
    if (home) rotatingToBase = false;
    if (rotatingToBase && !home) return;
  }
  // 6.
  if (Rotating && pivot)
    pivot->SetLocalRotation(pivot->localRotation() * eng::Quaternion::AngleAxis(-rotationSpeed * dt, eng::Vector3::up()));
  // The picture of the model turns with it.
  if (viewRenderer && bulletView) viewRenderer->spriteAngle = bulletView->eulerAngles().y;
}

// ---- contacts --------------------------------------------------------------------------------

void Bullet::OnTriggerEnter(eng::Collider& other) {
  if (stop) return;
  eng::GameObject* go = other.gameObject();
  if (go->layer() == obstaclesLayer) {
    if (!isActiveObstaclesPenetration) {
      if (isActiveObstaclesRebound) rebound();
      else if (distanceCounter > kStickAfter) stick();
    } else if (isActiveObstaclesRebound) {
      rebound();
    }
    return;
  }
  if (!go->CompareTag("Player")) return;
  Character* c = go->GetComponentInParent<Character>();
  if (!c || c == owner.get() || c->isDead() || c == dontTouchThisCharacter.get()) return;
  playerHit(c);
}

void Bullet::OnTriggerStay(eng::Collider& other) {
  // An obstacle met within the first 0.25 units holds the projectile once it has flown that far.
  if (stop || isActiveObstaclesPenetration || isActiveObstaclesRebound) return;
  if (other.gameObject()->layer() == obstaclesLayer && distanceCounter > kStickAfter) stick();
}

void Bullet::stick() {
  returnTimer = kStuckTime;
  stop = true;
  if (rb) rb->SetVelocity({});
  playAt(hitGroundAudio, t->position());
}

void Bullet::rebound() {
  eng::Vector3 forward = t->forward();
  forward.y = 0;
  forward = forward.normalized();
  const eng::Vector3 origin = t->position() - forward * kProbeBack + eng::Vector3::up() * kProbeUp;
  eng::RaycastHit hit;
  // A graze the probe misses (a corner) leaves the flight as it was.
  if (!eng::Physics::Raycast(origin, forward, hit, kProbeLength, obstaclesMask)) return;
  eng::Vector3 reflected = eng::Vector3::Reflect(forward, hit.normal);
  reflected.y = 0;
  const float speed = rb ? rb->velocity().magnitude() : 0.0f;
  const eng::Vector3 velocity = reflected.normalized() * speed;
  if (rb) rb->SetVelocity(velocity);
  if (reflected.sqrMagnitude() > 1e-12f) t->SetRotation(eng::Quaternion::LookRotation(reflected.normalized()));
}

void Bullet::playerHit(Character* target) {
  // 1. Once per target and flight.
  for (const eng::Ref<Character>& h : hitPlayers)
    if (h.get() == target) return;
  Character* o = owner.get();
  if (!o || !o->weapon) return;  // a thrower that is gone credits nobody
  const PerksProgress* perks = o->perksProgress.get();
  hitPlayers.emplace_back(target);
  const eng::Vector3 here = t->position();
  // 2. 3. The damage, and the thrower is reloaded at once.
  o->weapon->CallHitNet(target, damageFactor);
  o->weapon->ResetShotDelay();
  // 4. 5. 6.
  const AudioSettings* audio = Core::GameSettings ? &Core::GameSettings->Audio : nullptr;
  if (hasPoison && !target->isDead() && audio) playAt(audio->PoisonHit, here);
  if (PerkLevel(perks, PerkType::CandyPoison) > 0 && !target->isDead() && audio) playAt(audio->CandyPoisonHit, here);
  if (PerkLevel(perks, PerkType::GiftForEveryone) > 0 && o->skin)
    o->skin->SpawnGiftBullets(o->weapon->chosenSlot(), o, target->transform()->position(), target);
  // 7. 8.
  playAt(hitBodyAudio, here);
  if (GameCore::Blood) GameCore::Blood->Emit(target->transform()->position() + eng::Vector3(0, 0.2f, 0), t->eulerAngles());
  // 9.
  if (PerkLevel(perks, PerkType::Explosion) > 0) createExplosion();
  // 10. (The explosion may have ended this flight already: its thrower died of it.)
  if (!isActivePlayersPenetration && gameObject()->activeSelf()) returnToPool();
}

void Bullet::createExplosion() {
  Character* o = owner.get();
  if (!o || !o->weapon) return;
  const eng::Vector3 here = t->position();
  const std::string name = Core::GameSettings ? Core::GameSettings->Prefabs.GetExplosionEffect() : std::string();
  if (eng::GameObject* fx = LendFromPool(name)) {
    fx->transform()->SetPosition(here);
    fx->SetActive(true);
    Core::WaitBefore(kExplosionLifetime, std::function<void()>([fx = eng::Ref<eng::GameObject>(fx)] {
      if (fx && fx->activeSelf()) GiveBackToPool(fx.get());
    }));
  }
  const int amount = eng::TruncateToInt(PerkFactorOrNeutral(o->perksProgress.get(), PerkType::Explosion) *
                                        o->weapon->getFinalDamage());
  // Everyone that close, the direct target and the thrower included.
  for (size_t i = 0; i < GameCore::PlayersInRoom.size(); ++i) {
    Character* c = GameCore::PlayersInRoom[i].get();
    if (c && Utils::CheckPlanarDistance(c->transform()->position(), here, kExplosionRadius))
      o->ApplyHit(c->viewID(), amount, false, false, false);
  }
}

// ---- the end of a flight ---------------------------------------------------------------------

void Bullet::setActiveTrails(bool active) {
  for (const eng::Ref<eng::TrailRenderer>& tr : trails) {
    if (!tr) continue;
    tr->Clear();
    tr->SetEnabled(active);
  }
  if (WeaponEffectPivot* effect = weaponEffect.get()) effect->SetActiveTrails(active);
}

void Bullet::returnToPool() {
  eng::GameObject* go = gameObject();
  // The level effect rides only with a flight: it goes back before the projectile does.
  if (WeaponEffectPivot* effect = weaponEffect.get()) effect->ReleaseLevelEffect();
  GiveBackToPool(go);
  // A projectile no pool made (tests) ends its flight all the same.
  if (go->activeSelf()) go->SetActive(false);
}

void Bullet::DestroyBullet() {
  returnToPool();
  setActiveTrails(false);
}

}  // namespace Kelvane
