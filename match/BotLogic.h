#pragma once
// Bot brains: what steers a bot. A brain belongs to one life of one bot: its BotController
// makes a new one at the bot's creation and at every spawn (the old one is gone at once and
// gets no further calls), and calls it every frame while the bot is in play. A brain writes
// only the controller's Move and Fire (and the bot's weaponId and skinId); the character turns,
// moves and throws from them exactly as it does from the player's stick.
//
// Move is the stick direction in the frame of the scene's "ForwardDirection" object (x right,
// y up the screen); a brain turns its world directions into that frame (toStick).
//
// Every draw of a brain comes from the game's one seeded source (eng::Random), so the same seed
// gives the same match.
#include "match/PlayerInput.h"
#include "platform/engine/Engine.h"
#include "platform/nav/NavMesh.h"

namespace eng {
struct Collision;
}

namespace Kelvane {

class Character;

class BotLogicBase {
 public:
  virtual ~BotLogicBase() = default;

  // Takes the bot: its controller, character and transform; Move to zero, Fire off.
  virtual void Init(BotController* controller);
  // The equipment stats of the bot's next life (empty here).
  virtual StatsContainer GetEquipStats();
  virtual void onSpawned() {}
  virtual void update(float /*deltaTime*/) {}
  // The bot's body met something (every contact the body reports, in its first frame).
  virtual void CollisionWithObstacle(const eng::Collision& /*collision*/) {}
  virtual void InitArenaValues(int /*worldId*/, int /*arenaIndex*/, bool /*firstSpawn*/) {}
  virtual void InitGeneralValues(bool /*firstSpawn*/) {}

  // "Universal", "IOTutorial", ... (logs and tests).
  virtual const char* Name() const = 0;

  Character* Steered() const;
  // The input this brain wrote last (its controller's, or its own when it steers without one).
  eng::Vector2 MoveOut() const;
  bool FireOut() const;

 protected:
  // Takes a character without a bot controller (the local player's autopilot): the input goes
  // to this brain's own fields, read back with MoveOut and FireOut.
  void InitFor(Character* steered);

  eng::Vector2& move();
  bool& fire();
  // A world direction on the ground as a stick direction (normalised; zero for zero).
  eng::Vector2 toStick(eng::Vector3 worldDirection) const;
  // Whether the collision is with an obstacle that stops characters and has a contact point.
  static bool isObstacleContact(const eng::Collision& collision);

  eng::Ref<BotController> c;
  eng::Ref<eng::Transform> t;
  eng::Ref<Character> character;

 private:
  eng::Vector2 ownMove_;
  bool ownFire_ = false;
};

// A brain that does nothing (never chosen).
class BotLogicEmpty : public BotLogicBase {
 public:
  const char* Name() const override { return "Empty"; }
};

// The bots of the first match: named "Bot", weapon 24 and skin 10, slower than the player; they
// stand where they spawned and never throw. An obstacle they are pushed against turns them
// away from it, and they keep walking that way (nothing stops them again).
class BotLogicIOTutorial : public BotLogicBase {
 public:
  static constexpr int kWeaponId = 24;
  static constexpr int kSkinId = 10;
  static constexpr int kArmourId = 1;

  float maxChaseDistance = 10;
  float aimAngle = 5;  // degrees
  eng::Vector2 randomVector2;
  float pauseTimeAfterShoot = 0;
  float inputOverrideByCollisionTimer = 0;
  bool pathFound = false;
  eng::NavPath path;

  void Init(BotController* controller) override;
  StatsContainer GetEquipStats() override;
  void onSpawned() override;
  void update(float /*deltaTime*/) override {}
  void CollisionWithObstacle(const eng::Collision& collision) override;
  const char* Name() const override { return "IOTutorial"; }
};

}  // namespace Kelvane
