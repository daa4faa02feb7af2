#pragma once
// The brain of every bot outside the first match's tutorial.
//
// Strength: a skill level from -1 to 11 (drawn from the arena roster's range in Arena, 0
// elsewhere) sets what the bot fights like (whether it attacks the player, whom it looks at
// first, how far it goes for a power-up), its speed, and a point budget that buys its equipment,
// skin and weapon (180 + 120 x skill points, 20 a step; computed once per brain). Its starting
// health and match level come from the arena and the mode.
//
// Every frame, in this order: the aim jitter; then either the run back inside the ring (while
// at 0.85 of the ring's radius or beyond, and for at least 1.5 s after choosing a goal inside),
// or the fight: a target chosen every 0.4 s (the first acceptable character of the room in a
// circle that puts the local player first for skills 3 and 4 and last otherwise), chased and
// thrown at while the weapon is in hand, fled from while it reloads; or, without a target, a
// walk over the navigation mesh (to a ready power-up nearby, else around the local player, else
// to a way point near it). An obstacle the body touches sets the stick away from it for 0.1 to
// 0.2 s.
//
// The paths are navigation-mesh corners kept in one buffer of up to 100 per brain and reused
// until their goal is reached; target choice runs 2.5 times a second, not every frame.
#include <array>
#include <optional>

#include "data/GameSettings.h"
#include "match/BotLogic.h"

namespace Kelvane {

class BattleRoyaleRing;

class BotLogicUniversal : public BotLogicBase {
 public:
  static constexpr int kMinSkill = -1;
  static constexpr int kMaxSkill = 11;
  static constexpr float kTargetInterval = 0.4f;  // seconds between target choices
  // The budget of a skill level (-1..11).
  static int BudgetForSkill(int skill) { return 180 + 120 * skill; }
  // A skill level held within -1..11 (a value outside is logged).
  static int ClampSkill(int skill);

  // One of the five equipment slots the budget buys: quality index 0..4 (q1..q5), -1 for none.
  struct Slot {
    int quality = -1;
    int level = 0;
  };
  enum SlotIndex { Armour = 0, Weapon = 1, Skin = 2, Ring1 = 3, Ring2 = 4 };
  // What `points` buys, in passes of five visits alternating quality and level (20 a visit).
  static std::array<Slot, 5> BuySlots(int points);

  int worldId = 0, arenaIndex = 0;
  bool firstSpawn = false;
  ArenaBot arenaData;
  int skillLevel = 0;

  float maxChaseDistance = 10;
  float aimAngle = 3;  // degrees
  float bonusChaseRange = 5;
  bool prioritizeLocalPlayer = false;
  bool attackPlayer = false;
  eng::Vector2 randomVector2;

  eng::Ref<Character> targetPlayer;
  eng::Vector3 targetPoint;  // the current walk goal

  eng::NavPath path;  // corners of the current walk (up to 100)
  int currentPathPoint = 0;
  bool pathFound = false;

  eng::Ref<BattleRoyaleRing> ring;
  bool isInside = true;
  bool isRunningInside = false;
  float runningInsideTimer = 0;

  float updateRandomOffsetTimer = 0;
  float updateTargetTimer = 0;
  float shotTimer = 0;
  float timerAfterShoot = 0;
  float pauseTimeAfterShoot = 0;
  float updateRunFromTargetTimer = 0;
  float inputOverrideByCollisionTimer = 0;
  eng::Vector3 aimingRandomOffset;

  void InitArenaValues(int worldId, int arenaIndex, bool firstSpawn) override;
  void Init(BotController* controller) override;
  StatsContainer GetEquipStats() override;
  void onSpawned() override;
  void update(float deltaTime) override;
  void CollisionWithObstacle(const eng::Collision& collision) override;
  const char* Name() const override { return "Universal"; }

  // One target choice now (what the 0.4 s step does).
  void chooseTarget();
  // Whether an obstacle lies on the way from this bot to `other` (within the weapon's reach).
  bool obstacleBetween(const Character& other) const;

  // ---- what the brain reads of the weapon and the pickups ----
  // The weapon is reloaded (the slot's hasWeaponInHands; never for an empty slot).
  bool weaponInHands() const;
  // How far a throw flies (the slot's distance; 0 for an empty hand).
  virtual float weaponDistance() const;
  // Where a chase aims and throws at `target`: its position plus the aim jitter.
  virtual eng::Vector3 aimPoint(const Character& target) const;
  // The position of the first ready power-up stand within `radius` (BonusesSpawner's
  // GetBonusInRaius), or none.
  static std::optional<eng::Vector3> readyPowerUpNear(eng::Vector3 position, float radius);

 protected:
  // Init's own part: the ring of the mode, an empty path, the pause after a throw.
  void setUp();
  // Picks and paths a new walk goal; false when none was found this frame.
  virtual bool pickWanderGoal();
  // A path from the bot to `goal` that becomes the current one; with `onMeshOnly` only for a
  // goal within 0.05 of the navigation mesh. False (and no path) when none is found.
  bool pathTo(eng::Vector3 goal, bool onMeshOnly = true);
  void resetPath();
  // Follows the current corners (advancing within `reach` of one); false when they are used up.
  bool followPath(float reach);
  eng::Vector3 position() const;

 private:
  void chase();
  void runFromTarget(float deltaTime);
  void wander();
  void runInsideRing();
  void updateTarget(float deltaTime);

  bool equipComputed_ = false;
  StatsContainer equipStats_;
};

}  // namespace Kelvane
