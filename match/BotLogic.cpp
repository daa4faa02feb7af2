/*
 * Gives a brain one way to write its input, whether a controller holds it or the brain itself, and
 * adds the nearly passive brain of the first match. Init or InitFor picks the place by setting or
 * clearing c, and the accessors look at c on every call. The tutorial brain has an empty update,
 * so its Move changes through obstacle contacts alone.
 */
#include "match/BotLogic.h"

#include "core/Core.h"
#include "data/GameData.h"
#include "data/WeaponsData.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"

namespace Kelvane {

// ---- the base ----------------------------------------------------------------------------------

void BotLogicBase::Init(BotController* controller) {
  // Must be set before the two resets below: move() and fire() choose what they refer to by c.
  c = controller;
  character = controller ? controller->character.get() : nullptr;
  t = controller ? controller->transform() : nullptr;
  move() = {};
  fire() = false;
}

void BotLogicBase::InitFor(Character* steered) {
  // Without a controller the accessors fall back to the brain's own fields, which the resets below
  // then clear.
  c = nullptr;
  character = steered;
  t = steered ? steered->transform() : nullptr;
  move() = {};
  fire() = false;
}

StatsContainer BotLogicBase::GetEquipStats() { return {}; }

Character* BotLogicBase::Steered() const { return character.get(); }

eng::Vector2& BotLogicBase::move() { return c ? c->Move : ownMove_; }
bool& BotLogicBase::fire() { return c ? c->Fire : ownFire_; }
eng::Vector2 BotLogicBase::MoveOut() const { return c ? c->Move : ownMove_; }
bool BotLogicBase::FireOut() const { return c ? c->Fire : ownFire_; }

// Height is dropped before the change of frame. Without a ForwardDirection object the world axes
// serve as stick axes: (3, 5, 4) becomes (0.6, 0.8).
eng::Vector2 BotLogicBase::toStick(eng::Vector3 worldDirection) const {
  worldDirection.y = 0;
  const Character* ch = character.get();
  const eng::Vector3 local = ch && ch->forwardDirection ? ch->forwardDirection->InverseTransformDirection(worldDirection)
                                                       : worldDirection;
  return eng::Vector2(local.x, local.z).normalized();
}

bool BotLogicBase::isObstacleContact(const eng::Collision& collision) {
  // Callers read contact 0 right after a true result, so a collision without contacts has to fail
  // here.
  if (!collision.collider || collision.contactCount < 1 || collision.contacts.empty()) return false;
  const int layer = collision.collider->gameObject()->layer();
  return layer == eng::Layers::NameToLayer("Obstacles") || layer == eng::Layers::NameToLayer("PlayerObstacles");
}

// ---- the first match's bots ----------------------------------------------------------------------

void BotLogicIOTutorial::Init(BotController* controller) {
  BotLogicBase::Init(controller);
  if (Character* ch = character.get()) ch->moveSpeedFactor = 0.7f;
  path = {};
  path.corners.reserve(eng::NavPath::kMaxCorners);
  pauseTimeAfterShoot = eng::Random::Range(0.5f, 2.0f);
  pathFound = false;
  if (controller) {
    controller->botName = "Bot";
    controller->weaponId = kWeaponId;
    controller->skinId = kSkinId;
  }
}

// Builds the stats anew on each call from the fixed ids; a catalogue that is not loaded simply
// contributes nothing.
StatsContainer BotLogicIOTutorial::GetEquipStats() {
  StatsContainer stats;
  if (Core::WeaponsData) stats.Add(Core::WeaponsData->GetWeapon(kWeaponId).bonusStats);
  if (Core::GameData) {
    stats.AddSkinPerks(&Core::GameData->GetSkin(kSkinId).perks);
    // A catalogue without that armour adds nothing (the bot still gets its weapon and skin).
    if (const EquipItemData* armour = Core::GameData->Equip.GetItem(kArmourId, PlayerEquipmentItemType::a))
      stats.Add(armour->bonusStats);
    else
      eng::Log::Error("The tutorial bots' armour " + std::to_string(kArmourId) + " is missing: it adds nothing");
  }
  if (c) {
    c->weaponId = kWeaponId;
    c->skinId = kSkinId;
  }
  return stats;
}

void BotLogicIOTutorial::onSpawned() {
  pathFound = false;
  maxChaseDistance = eng::Random::Range(3.0f, 8.0f);
  aimAngle = eng::Random::Range(15.0f, 40.0f);
  // The draws here share the seeded source, so adding, removing or reordering one changes the rest
  // of a seeded match.
  const float x = eng::Random::Range(-0.2f, 0.2f);
  randomVector2 = {x, eng::Random::Range(-0.2f, 0.2f)};
}

void BotLogicIOTutorial::CollisionWithObstacle(const eng::Collision& collision) {
  if (!isObstacleContact(collision)) return;
  // The contact normal is used as the walking direction, which leads the body off the surface.
  move() = toStick(collision.GetContact(0).normal);
  inputOverrideByCollisionTimer = eng::Random::Range(0.2f, 0.8f);
}

}  // namespace Kelvane
