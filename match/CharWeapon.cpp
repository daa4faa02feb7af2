/*
 * Fills a fighter's weapon slot, runs its reload, starts throws on fire input and turns a hit into
 * damage. A throw crosses two delays: fire() restarts the reload at once and schedules
 * spawnEffects(), which leaves a request that CharSkin::UpdateBullets counts down before the
 * projectiles leave. Init has to run before update, which does nothing without the character kept
 * there. Damage and distance perks are applied on reading, so the slot holds the unscaled numbers.
 */
#include "match/CharWeapon.h"

#include <functional>

#include "core/AudioManager.h"
#include "core/Core.h"
#include "match/CharSkin.h"
#include "match/Character.h"
#include "match/MatchUI.h"
#include "platform/physics/Layers.h"
#include "profile/QuestsManager.h"

namespace Kelvane {

namespace {
constexpr float kTutorialStepDelay = 0.5f;  // seconds: the fire step's end, then the kill step
}  // namespace

Character* CharWeapon::owner() const { return GetComponent<Character>(); }

void CharWeapon::Init() {
  character_ = owner();
  playerLayer = eng::Layers::NameToLayer("Player");
}

void CharWeapon::SetWeapon(int weaponId) {
  WeaponInSlot slot;
  if (weaponId > 0 && Core::WeaponsData) {
    slot.data = Core::WeaponsData->GetWeapon(weaponId);
    slot.view = Core::WeaponsData->GetView(weaponId);
    slot.shotDelayCounter = 0;
    Character* me = character_ ? character_.get() : owner();
    const CharConfig config = me && me->charConfigs ? *me->charConfigs : CharConfig{};
    // Seconds between throws: 2 shots per second give 0.5. The config is copied at this point, so
    // a later change to it reaches the slot only through another SetWeapon.
    slot.shotDelay = 1.0f / config.shotsPerSecond;
    slot.damage = static_cast<float>(config.baseDamage);
    slot.distance = Core::WeaponsData->baseBulletTravelDistance;
  }
  slot_ = std::move(slot);
}

void CharWeapon::Reset() {
  if (slot_.data) slot_.shotDelayCounter = 0;
  onSlotsUpdated.Invoke(slot_);
}

// CharSkin hands the projectile the slot's plain distance, and by Bullet.h the flight applies this
// perk itself; storing the scaled range in the slot would count the perk twice.
float CharWeapon::Range() const {
  const Character* me = character_.get();
  return slot_.distance * PerkValueOrNeutral(me ? me->perksProgress.get() : nullptr, PerkType::ThrowDistance);
}

float CharWeapon::ReloadFraction() const {
  const Character* me = character_.get();
  return slot_.ReloadFraction(me ? me->perksProgress.get() : nullptr);
}

void CharWeapon::update(float deltaTime) {
  Character* me = character_.get();
  if (!me) return;
  // The reload runs twice as fast with haste and stops at the first value at or below 0.
  if (slot_.shotDelayCounter > 0) slot_.shotDelayCounter -= me->isHastePowerUpActive ? 2 * deltaTime : deltaTime;
  if (!me->isBot()) MatchUI::Call(MatchUI::SetReloadProgress, ReloadFraction());
  if (me->input && me->input->Fire && slot_.shotDelayCounter <= 0) fire(*me);
}

void CharWeapon::fire(Character& me) {
  if (slot_.empty()) {
    // Nothing in the hand: nothing to throw, to hear or to count.
    if (!slot_.volleyErrorLogged) {
      slot_.volleyErrorLogged = true;
      eng::Log::Error(eng::PrintableForLog(me.playerName) + " has no weapon data (weapon id " + std::to_string(me.WeaponId()) +
                      "): it does not throw");
    }
    return;
  }
  // The reference is tested again when the wait ends, so a component gone by then throws nothing.
  Core::WaitBefore(kFireDelay, std::function<void()>([self = eng::Ref<CharWeapon>(this)] {
    if (self) self->spawnEffects();
  }));
  // Set now rather than when the projectiles leave, or the next updates would fire again while the
  // button is held.
  slot_.shotDelayCounter = slot_.GetShotDelayWithPerk(me.perksProgress.get());
  if (Core::Audio) Core::Audio->PlayWorldAudio(slot_.view->shotAudio, me.transform()->position());
  if (me.isMine()) {
    if (Core::Quests) Core::Quests->Trigger(QuestType::q_make_n_throws, 1);
  }
  onSlotsUpdated.Invoke(slot_);
  if (me.isMine() && Core::FirstLaunch && !MatchUI::FireStepComplete()) fireStepOfTutorial();
}

void CharWeapon::fireStepOfTutorial() {
  // Every throw before the first wait ends schedules the pair again (as the overlay expects).
  Core::WaitBefore(kTutorialStepDelay, std::function<void()>([] {
    // From here on fire() stops scheduling these steps; the kill step comes about 1 s after the
    // throw.
    MatchUI::SetFireStepComplete();
    MatchUI::Call(MatchUI::HideInputTutorial);
    Core::WaitBefore(kTutorialStepDelay, std::function<void()>([] { MatchUI::Call(MatchUI::ShowKillStep); }));
  }));
}

float CharWeapon::getFinalDamage() const {
  const Character* me = character_.get();
  return slot_.damage * PerkFactorOrNeutral(me ? me->perksProgress.get() : nullptr, PerkType::Damage);
}

void CharWeapon::CallHitNet(Character* target, float damageFactor) {
  Character* me = character_.get();
  if (!me || !target) return;
  const PerksProgress* perks = me->perksProgress.get();
  const float base = getFinalDamage();
  // Level 2 of the perk gives 0.1 + 0.05 x 2, a 20% chance.
  const bool critical = eng::Random::value() < 0.1f + 0.05f * static_cast<float>(PerkLevel(perks, PerkType::CritChance));
  const bool quad = me->isQuadDamagePowerUpActive;
  float damage = base * (quad ? 4.0f : 1.0f) * damageFactor;
  // Stacks with quad damage: 100 becomes 400, then 600. The fraction is cut only after the last
  // factor, so 33 gives 49.5 and lands as 49.
  if (critical) damage *= 1.5f;
  me->ApplyHit(target->viewID(), eng::TruncateToward0(damage), PerkLevel(perks, PerkType::BulletPoison) > 0,
               PerkLevel(perks, PerkType::CandyPoison) > 0, critical || quad);
}

void CharWeapon::spawnEffects() {
  Character* me = character_.get();
  if (!me || !me->skin) return;
  me->skin->SetThrow();
  // There is one request and no queue: a call while one is pending restarts its countdown.
  me->skin->bulletDelayCounter = kProjectileDelay;
  me->skin->spawnBulletRequest = true;
}

}  // namespace Kelvane
