/*
 * Steers a bot through one life: equipment bought from a skill budget, a fighting style drawn at
 * spawn, then one behaviour per frame. InitArenaValues, where it is used, must come before
 * GetEquipStats and onSpawned, because both read the skill it draws. An update serves the ring
 * first, then a target (chase while a throw is ready, flight otherwise), then wandering. Wandering
 * and the ring run share one path, which is discarded when one takes over from the other. After an
 * obstacle contact a short timer keeps chase, flight and wandering from overwriting the turn.
 */
#include "match/BotLogicUniversal.h"

#include <algorithm>
#include <cmath>

#include "core/Core.h"
#include "core/Utils.h"
#include "data/GameData.h"
#include "data/WeaponsData.h"
#include "match/BattleRoyaleRing.h"
#include "match/CharWeapon.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "match/MatchPieces.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"

namespace Kelvane {

namespace {

constexpr float kSampleReach = 0.05f;  // how close to the mesh a walk goal must lie
constexpr int kPoints = 20;            // the price of one visit (every quality step and level step)

float range(float a, float b) { return eng::Random::Range(a, b); }

// Distances, directions and path goals are worked out on the ground plane, so heights are removed
// before they mix.
eng::Vector3 flat(eng::Vector3 p) {
  p.y = 0;
  return p;
}

// A random record of a quality, or none when the catalogue has none of it (the slot stays
// empty; the lookups would call that a caller's error).
const WeaponData* weaponOfQuality(Quality q) {
  if (!Core::WeaponsData) return nullptr;
  auto it = Core::WeaponsData->itemsByQuality.find(q);
  if (it == Core::WeaponsData->itemsByQuality.end() || it->second.empty()) return nullptr;
  return &Core::WeaponsData->GetRandomWeaponByQuality(q);
}
const SkinData* skinOfQuality(Quality q) {
  if (!Core::GameData) return nullptr;
  auto it = Core::GameData->skinsByQuality.find(q);
  if (it == Core::GameData->skinsByQuality.end() || it->second.empty()) return nullptr;
  return &Core::GameData->GetRandomSkinByQuality(q);
}
const EquipItemData* itemOfQuality(PlayerEquipmentItemType type, Quality q) {
  if (!Core::GameData) return nullptr;
  const auto& byType = Core::GameData->Equip.itemsByTypeAndQuality;
  auto t = byType.find(type);
  if (t == byType.end()) return nullptr;
  auto l = t->second.find(q);
  if (l == t->second.end() || l->second.empty()) return nullptr;
  return Core::GameData->Equip.GetRandomItemByQuality(type, q);
}
void slotLeftEmpty(const char* kind, int quality) {
  // Qualities count from 0 in the code and from 1 in the log: 0 is printed as q1.
  eng::Log::Warning(std::string("Bot equipment: no ") + kind + " of quality q" + std::to_string(quality + 1) +
                    "; the slot stays empty");
}
// Takes the stats by value, so levelling changes a copy and the catalogue record keeps its own
// numbers.
StatsContainer levelled(StatsContainer s, int level, PlayerEquipmentItemType type) {
  s.ApplyLevel(level, type);
  return s;
}

}  // namespace

// ---- strength ----------------------------------------------------------------------------------

int BotLogicUniversal::ClampSkill(int skill) {
  const int held = std::clamp(skill, kMinSkill, kMaxSkill);
  if (held != skill)
    eng::Log::Error("Bot skill " + std::to_string(skill) + " lies outside " + std::to_string(kMinSkill) + ".." +
                    std::to_string(kMaxSkill) + ": " + std::to_string(held) + " is used");
  return held;
}

// Spends the points in rounds over the five slots, alternating a quality round with a level round.
// 240 points buy 12 steps: five qualities, five levels, then a second quality for slots 0 and 1,
// which puts those two back to level 0 while slots 2 to 4 keep level 2. A rest below 20 points is
// lost.
std::array<BotLogicUniversal::Slot, 5> BotLogicUniversal::BuySlots(int points) {
  std::array<Slot, 5> slots{};
  bool qualityPass = true;
  int slot = 0;
  while (points > 0) {
    const int cost = kPoints;  // every quality step and level step costs the same
    if (points < cost) break;
    Slot& s = slots[static_cast<size_t>(slot)];
    if (qualityPass) {
      // Stops at the highest quality; a further step still costs its points.
      s.quality = std::min(s.quality + 1, static_cast<int>(Quality::q5));
      s.level = 0;
    } else {
      s.level = 2;
    }
    points -= cost;
    if (++slot == 5) {
      slot = 0;
      qualityPass = !qualityPass;
    }
  }
  return slots;
}

void BotLogicUniversal::InitArenaValues(int world, int arena, bool first) {
  worldId = world;
  arenaIndex = arena;
  firstSpawn = first;
  if (Core::GameSettings) arenaData = Core::GameSettings->ArenaBots.GetBotForArena(GameCore::League(), world, arena);
  // The upper bound of an integer draw is exclusive, so 1 is added to let skillMaxLevel itself
  // come up.
  skillLevel = ClampSkill(eng::Random::Range(arenaData.skillMinLevel, arenaData.skillMaxLevel + 1));
}

void BotLogicUniversal::Init(BotController* controller) {
  BotLogicBase::Init(controller);
  setUp();
}

// Touches no controller, so it also suits a brain that steers a character directly. In modes
// without a ring the reference is cleared, which switches the ring run in update off.
void BotLogicUniversal::setUp() {
  if (GameCore::TargetGameMode == GameMode::Arena) ring = GameModeArena::ring;
  else if (GameCore::TargetGameMode == GameMode::BattleRoyale) ring = GameModeBattleRoyale::ring;
  else ring = nullptr;
  path = {};
  path.corners.reserve(eng::NavPath::kMaxCorners);
  pauseTimeAfterShoot = range(0.2f, 1.0f);
  pathFound = false;
}

StatsContainer BotLogicUniversal::GetEquipStats() {
  // The equipment is drawn once per brain. Repeated calls return the same stats and take nothing
  // more from the seeded source.
  if (equipComputed_) return equipStats_;
  equipComputed_ = true;
  StatsContainer stats;
  const std::array<Slot, 5> slots = BuySlots(BudgetForSkill(ClampSkill(skillLevel)));
  for (int i = 0; i < 5; ++i) {
    const Slot& s = slots[static_cast<size_t>(i)];
    // A negative quality marks a slot the budget never reached.
    if (s.quality < 0) continue;
    const Quality q = static_cast<Quality>(s.quality);
    switch (i) {
      case Armour: {
        const EquipItemData* armour = nullptr;
        // The lowest armour quality is one fixed item, so this case makes no draw.
        if (s.quality == 0) armour = Core::GameData ? &Core::GameData->Equip.defaultArmor : nullptr;
        else armour = itemOfQuality(PlayerEquipmentItemType::a, q);
        if (armour) stats.Add(levelled(armour->bonusStats, s.level, PlayerEquipmentItemType::a));
        else slotLeftEmpty("armour", s.quality);
        break;
      }
      case Weapon:
        if (const WeaponData* w = weaponOfQuality(q)) {
          stats.Add(levelled(w->bonusStats, s.level, PlayerEquipmentItemType::w));
          // The id goes to the controller so that the bot carries the weapon whose stats were just
          // added; a brain without a controller has nowhere to put it.
          if (c) c->weaponId = w->id;
        } else {
          slotLeftEmpty("weapon", s.quality);
        }
        break;
      case Skin:
        if (const SkinData* skin = skinOfQuality(q)) {
          stats.AddSkinPerks(&skin->perks);
          if (c) c->skinId = skin->id;
        } else {
          slotLeftEmpty("skin", s.quality);
        }
        break;
      default:
        if (const EquipItemData* r = itemOfQuality(PlayerEquipmentItemType::r, q))
          stats.Add(levelled(r->bonusStats, s.level, PlayerEquipmentItemType::r));
        else
          slotLeftEmpty("ring", s.quality);
        break;
    }
  }
  equipStats_ = stats;
  return equipStats_;
}

void BotLogicUniversal::onSpawned() {
  Character* ch = character.get();
  pathFound = false;
  // The random start shifts the first target choice by up to a quarter of a second either way, so
  // bots spawned together need not all choose in the same frame.
  updateTargetTimer = range(-0.25f, 0.25f);
  // Fighting style.
  attackPlayer = skillLevel != -1;
  prioritizeLocalPlayer = skillLevel == 3 || skillLevel == 4;
  // Skill 0 and below give 3, skill 2 gives 5, and from skill 4 on it stays at 7.
  bonusChaseRange = skillLevel <= 0 ? 3.0f : skillLevel <= 4 ? static_cast<float>(skillLevel) + 3.0f : 7.0f;
  maxChaseDistance = range(8.0f, 12.0f);
  aimAngle = range(1.0f, 6.0f);
  const float rx = range(-0.2f, 0.2f);
  // A fixed lean for this life, added to the stick whenever the bot flees.
  randomVector2 = {rx, range(-0.2f, 0.2f)};
  // The style above needs no character; everything below writes to one.
  if (!ch) return;
  // Speed.
  switch (skillLevel) {
    case -1: ch->moveSpeedFactor = 0.75f; break;
    case 0: ch->moveSpeedFactor = 0.8f; break;
    case 1: ch->moveSpeedFactor = 0.82f; break;
    case 2: ch->moveSpeedFactor = 0.85f; break;
    case 3: ch->moveSpeedFactor = 0.9f; break;
    default: ch->moveSpeedFactor = 1.0f; break;
  }
  // Starting health: from the second arena of a world on, half the bots come in hurt.
  if (arenaIndex > 0 && eng::Random::value() <= 0.5f) ch->SetHealthPercent(range(0.3f, 0.95f));
  // Starting match level.
  const Character* me = GameCore::Me.get();
  switch (GameCore::TargetGameMode) {
    case GameMode::IO: {
      int level = 0;
      if (me && me->perksProgress) {
        const int l = me->perksProgress->gameLevel;
        // The bot's level follows the local player's, with a larger factor at higher levels. At
        // player level 5 the factor is 0.7 to 0.9, so the product of 3.5 to 4.5 is cut to 3 or 4.
        const float f = l <= 3 ? range(0.5f, 0.7f) : l <= 9 ? range(0.7f, 0.9f) : range(0.9f, 1.2f);
        level = static_cast<int>(std::clamp(static_cast<float>(l) * f, 0.0f, 1000.0f));
      } else {
        // [0, 0) outside Arena (skill 0): no level.
        level = eng::Random::Range(0, std::clamp(2 * skillLevel, 0, 100));
      }
      ch->SetGameLevel(level);
      break;
    }
    case GameMode::BattleRoyale:
      // The bound is exclusive: level 0 or 1.
      ch->SetGameLevel(eng::Random::Range(0, 2));
      break;
    case GameMode::Arena: {
      const int start = std::clamp(arenaData.startLevel, 0, 999);
      if (firstSpawn) {
        ch->SetGameLevel(start);
      } else {
        // Later spawns vary around the arena's start level: a start of 10 gives about 8 to 12, cut
        // to a whole number.
        const float l = std::clamp(static_cast<float>(start) * range(0.8f, 1.2f), 0.0f, 999.0f);
        ch->SetGameLevel(static_cast<int>(l));
      }
      break;
    }
    case GameMode::BossFight:
      break;
  }
}

// ---- reads of the weapon and the pickups -------------------------------------------------------

bool BotLogicUniversal::weaponInHands() const {
  const Character* ch = character.get();
  const CharWeapon* w = ch ? ch->weapon.get() : nullptr;
  // An empty hand never throws.
  return w && !w->chosenSlot().empty() && w->chosenSlot().hasWeaponInHands();
}

float BotLogicUniversal::weaponDistance() const {
  const Character* ch = character.get();
  const CharWeapon* w = ch ? ch->weapon.get() : nullptr;
  // Without a weapon the reach is 0, and obstacleBetween then finds nothing in the way.
  return w ? w->chosenSlot().distance : 0.0f;
}

std::optional<eng::Vector3> BotLogicUniversal::readyPowerUpNear(eng::Vector3 position, float radius) {
  const BonusesSpawner* bonuses = GameCore::Bonuses.get();
  const eng::Transform* spot = bonuses ? bonuses->GetBonusInRaius(position, radius) : nullptr;
  if (!spot) return std::nullopt;
  return spot->position();
}

// ---- every frame ---------------------------------------------------------------------------------

eng::Vector3 BotLogicUniversal::position() const { return t ? flat(t->position()) : eng::Vector3(); }

void BotLogicUniversal::update(float dt) {
  updateRandomOffsetTimer -= dt;
  if (updateRandomOffsetTimer <= 0) {
    // One aiming error is kept for up to a second, so the aim drifts in steps instead of shaking
    // every frame.
    updateRandomOffsetTimer = range(0.0f, 1.0f);
    const float ox = range(-0.25f, 0.25f);
    aimingRandomOffset = {ox, 0, range(-0.25f, 0.25f)};
  }
  if (Character::meWaitingForAdsLife) targetPlayer = nullptr;
  // Fire has to be earned anew each frame; chase is the one step below that sets it.
  fire() = false;
  runningInsideTimer -= dt;
  if (inputOverrideByCollisionTimer > 0) inputOverrideByCollisionTimer -= dt;
  timerAfterShoot += dt;
  BattleRoyaleRing* r = ring.get();
  // The ring run starts at 85% of the radius, before the bot is really outside: with radius 20,
  // from 17 units on. The timer keeps it going for a while after the bot has come closer than
  // that.
  if (r && (r->IsNotCloserThan(t.get(), 0.85f) || runningInsideTimer > 0)) {
    // Ends an obstacle turn early, since getting inside matters more.
    inputOverrideByCollisionTimer = 0;
    runInsideRing();
    isRunningInside = true;
    // Leaving here skips targets altogether, so a bot on its ring run does not throw.
    return;
  }
  // The first frame after a ring run drops that run's path, or wander would go on following it.
  if (!isInside) resetPath();
  isInside = true;
  updateTarget(dt);
  if (targetPlayer) {
    shotTimer -= dt;
    // The shot timer keeps the bot facing its target for a moment after a throw; only then does it
    // turn to flee until the pause is over.
    if ((weaponInHands() && timerAfterShoot > pauseTimeAfterShoot) || shotTimer > 0) chase();
    else runFromTarget(dt);
  } else {
    wander();
  }
  isRunningInside = false;
}

void BotLogicUniversal::updateTarget(float dt) {
  updateTargetTimer += dt;
  if (Character::meWaitingForAdsLife) {
    targetPlayer = nullptr;
    return;
  }
  if (updateTargetTimer < kTargetInterval) return;
  updateTargetTimer = 0;
  chooseTarget();
}

bool BotLogicUniversal::obstacleBetween(const Character& other) const {
  const eng::Vector3 from = position();
  const eng::Vector3 to = flat(other.transform()->position());
  const float reach = weaponDistance();
  // Only what lies between the two counts (a wall behind the other does not hide it).
  const float length = std::min(reach, Utils::GetPlanarDistance(from, to));
  if (length <= 0) return false;
  return eng::Physics::Raycast(from, to - from, length, eng::Layers::GetMask({"Obstacles"}));
}

void BotLogicUniversal::chooseTarget() {
  const Character* self = character.get();
  if (!self) return;
  if (targetPlayer && targetPlayer->isDead()) targetPlayer = nullptr;
  const eng::Vector3 here = position();
  // Also the limit for the search below. A target just dropped because of an obstacle leaves its
  // distance here: if it stood at 7, a candidate at 9 is refused in this round and can pass in the
  // next, when the limit is 9999.
  float d = targetPlayer ? Utils::GetPlanarDistance(here, targetPlayer->transform()->position()) : 9999.0f;
  if (targetPlayer && d > maxChaseDistance) targetPlayer = nullptr;
  if (targetPlayer && obstacleBetween(*targetPlayer)) targetPlayer = nullptr;
  // A target that passed the checks is kept, even if someone else is nearer by now.
  if (targetPlayer) return;
  const auto& room = GameCore::PlayersInRoom;
  const int n = static_cast<int>(room.size());
  if (n == 0) return;
  const Character* me = GameCore::Me.get();
  int meIndex = -1;
  for (int i = 0; i < n && meIndex < 0; ++i)
    if (room[static_cast<size_t>(i)].get() == me) meIndex = i;
  // Decides whether the local player is tried first or last. With 5 entries and the player at 2
  // the order is 2, 3, 4, 0, 1 when preferred, else 3, 4, 0, 1, 2. If the player is not in the
  // room, both start at 0.
  const int start = (prioritizeLocalPlayer && attackPlayer) ? std::max(meIndex, 0) : meIndex + 1;
  for (int k = 0; k < n; ++k) {
    Character* cand = room[static_cast<size_t>((start + k) % n)].get();
    if (!cand || cand == self || !cand->Spawned || cand->isDead()) continue;
    if (!(cand->isBot() || (cand == me && attackPlayer))) continue;
    const eng::Vector3 p = cand->transform()->position();
    if (!Utils::CheckPlanarDistance(here, p, d) || !Utils::CheckPlanarDistance(here, p, maxChaseDistance)) continue;
    if (obstacleBetween(*cand)) continue;
    // The first candidate that fits wins, in room order, not the nearest one.
    targetPlayer = cand;
    return;
  }
}

void BotLogicUniversal::chase() {
  // During an obstacle turn the bot neither steers towards the target nor throws.
  if (inputOverrideByCollisionTimer > 0) return;
  const Character* target = targetPlayer.get();
  const Character* self = character.get();
  if (!target || !self) return;
  const eng::Vector3 here = position();
  const eng::Vector3 aim = aimPoint(*target);
  const eng::Vector3 direction = (aim - here).normalized();
  move() = toStick(direction);
  eng::Vector3 forward = self->transform()->forward();
  forward.y = 0;
  // Throws from within 85% of the reach, which leaves a margin for a target moving away: 8.5 units
  // for a reach of 10. The body must also face the aim point, so the first frames of a chase may
  // just turn it.
  if (weaponInHands() && Utils::CheckPlanarDistance(here, target->transform()->position(), 0.85f * weaponDistance()) &&
      eng::Vector3::Angle(direction, forward) < aimAngle) {
    fire() = true;
    shotTimer = range(0.1f, 0.3f);
    timerAfterShoot = 0;
  }
  // Lets the next runFromTarget pick its direction at once instead of waiting out an old timer.
  updateRunFromTargetTimer = 0;
}

eng::Vector3 BotLogicUniversal::aimPoint(const Character& target) const {
  return flat(target.transform()->position()) + aimingRandomOffset;
}

void BotLogicUniversal::runFromTarget(float dt) {
  updateRunFromTargetTimer -= dt;
  // Between two choices Move is left alone, so the bot holds one direction for 0.5 to 1.2 seconds.
  if (updateRunFromTargetTimer > 0 || inputOverrideByCollisionTimer > 0) return;
  const Character* target = targetPlayer.get();
  if (!target) return;
  updateRunFromTargetTimer = range(0.5f, 1.2f);
  // The lean is added after normalising, so the stick may end up slightly longer or shorter than
  // 1.
  move() = toStick(position() - flat(target->transform()->position())) + randomVector2;
}

void BotLogicUniversal::resetPath() {
  pathFound = false;
  path.corners.clear();
  currentPathPoint = 0;
}

bool BotLogicUniversal::pathTo(eng::Vector3 goal, bool onMeshOnly) {
  const eng::NavMesh& nav = eng::NavMesh::Current();
  // Returns before the current path is touched; a failed calculation below clears it instead.
  if (onMeshOnly && !nav.SamplePosition(goal, kSampleReach)) return false;
  // A path that gets just part of the way counts as a failure, so a bot does not set out for a
  // goal it cannot reach.
  if (nav.CalculatePath(position(), goal, path) != eng::NavPathStatus::Complete || path.corners.empty()) {
    resetPath();
    return false;
  }
  targetPoint = goal;
  currentPathPoint = 0;
  pathFound = true;
  return true;
}

// Returns false once the corners are used up. On reaching a corner it only advances the index and
// leaves Move as the caller set it, so steering to the next corner begins with the next call.
bool BotLogicUniversal::followPath(float reach) {
  const int corners = static_cast<int>(path.corners.size());
  if (currentPathPoint >= corners) return false;
  const eng::Vector3 corner = path.corners[static_cast<size_t>(currentPathPoint)];
  const eng::Vector3 here = position();
  if (Utils::CheckPlanarDistance(here, corner, reach)) {
    ++currentPathPoint;
    return true;
  }
  move() = toStick(corner - here);
  return true;
}

void BotLogicUniversal::wander() {
  if (inputOverrideByCollisionTimer > 0) return;
  // A frame that reaches a corner or picks a new goal therefore stands still.
  move() = {};
  if (pathFound) {
    // At the goal, or with the corners used up (the last one lies a hair off the goal), a new
    // goal follows at once.
    if (!Utils::CheckPlanarDistance(position(), targetPoint, 0.6f) && followPath(0.6f)) return;
    resetPath();
  }
  pickWanderGoal();
}

// Tries ever less demanding goals and returns whether a path was set; on failure wander asks again
// in its next frame.
bool BotLogicUniversal::pickWanderGoal() {
  const eng::Vector3 here = position();
  // 1. A ready power-up nearby.
  if (std::optional<eng::Vector3> bonus = readyPowerUpNear(here, bonusChaseRange))
    if (pathTo(flat(*bonus))) return true;
  // 2. Somewhere around the local player (inside the ring when there is one).
  const Character* me = GameCore::Me.get();
  const BattleRoyaleRing* r = ring.get();
  WayPoints* ways = GameCore::Waypoints.get();
  for (int i = 0; i < 10; ++i) {
    eng::Vector3 base;
    if (r) {
      // Drawn in its own statement because C++ leaves the order of evaluating call arguments open,
      // and a seeded match needs x to take the first draw.
      const float dx = range(-1.0f, 1.0f);
      const eng::Vector3 dir = eng::Vector3(dx, 0, range(-1.0f, 1.0f)).normalized();
      base = r->randomCenter + dir * range(0.05f, 0.7f * r->radius());
    } else {
      eng::Transform* w = ways ? ways->GetRandomPointNearCharacter(me, 10, nullptr) : nullptr;
      const float dx = range(-5.0f, 5.0f);
      base = (w ? w->position() : eng::Vector3()) + eng::Vector3(dx, 0, range(-5.0f, 5.0f));
    }
    base.y = 0;
    eng::Vector3 goal = base;
    if (me && (!r || !r->IsOutside(me->transform()->position()))) {
      const eng::Vector3 mine = flat(me->transform()->position());
      // Here base gives just the direction, and the distance from the player is drawn anew. With
      // the player at (10, 0, 0), base at (10, 0, 20) and a draw of 6 the goal is (10, 0, 6). When
      // the player is outside the ring, base itself stays the goal.
      goal = mine + (base - mine).normalized() * range(4.0f, 15.0f);
      goal.y = 0;
    }
    if (pathTo(goal)) return true;
  }
  // 3. A way point near the local player.
  eng::Transform* w = ways ? ways->GetRandomPointNearCharacter(me, 10, nullptr) : nullptr;
  // The last resort skips the test for a goal on the mesh; the path must still be complete.
  return w && pathTo(flat(w->position()), false);
}

void BotLogicUniversal::runInsideRing() {
  BattleRoyaleRing* r = ring.get();
  if (!r) return;
  // Drops a path left over from wandering, and one whose end the shrinking ring has since left
  // outside.
  if (!isRunningInside || (pathFound && !path.corners.empty() && r->IsOutside(path.corners.back()))) resetPath();
  move() = {};
  if (pathFound && !path.corners.empty()) {
    if (!Utils::CheckPlanarDistance(position(), path.corners.back(), 0.5f)) {
      followPath(0.5f);
      // Tells update to discard this path once the ring run is over.
      isInside = false;
      return;
    }
    resetPath();
  }
  // The draw covers a square, yet its corners still lie within the circle: with radius 20 the
  // farthest point is (14, 14), about 19.8 from the centre.
  const float reach = 0.7f * r->radius();
  bool found = false;
  for (int i = 0; i < 4 && !found; ++i) {
    const float dx = range(-reach, reach);
    const eng::Vector3 goal = flat(r->randomCenter) + eng::Vector3(dx, 0, range(-reach, reach));
    if (pathTo(goal)) {
      found = true;
      // Keeps the run going for 1.5 seconds even if the bot crosses the 85% line sooner, so it
      // does not turn back right at the edge.
      runningInsideTimer = 1.5f;
    }
  }
  // After four misses the centre is tried without the mesh test. The new path is followed from the
  // next frame on.
  if (!found) pathTo(flat(r->randomCenter), false);
  isInside = false;
}

void BotLogicUniversal::CollisionWithObstacle(const eng::Collision& collision) {
  if (!isObstacleContact(collision)) return;
  move() = toStick(collision.GetContact(0).normal);
  // The turn lasts 0.1 to 0.2 seconds, long enough to come off the obstacle before normal steering
  // resumes.
  inputOverrideByCollisionTimer = range(0.1f, 0.2f);
}

}  // namespace Kelvane
