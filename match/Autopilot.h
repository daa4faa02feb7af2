#pragma once
// The local player's autopilot: unattended runs (a headless game without an input script) play
// real matches with it. It drives the player exactly as a person would: each frame it writes
// InputManager's "move" axis and holds or releases the "Fire1" button, and the player's own
// controller reads them.
//
// It thinks with the bots' universal brain (the same target choice, chase, throw, flight,
// ring run and obstacle turn), configured as a capable player; the player's stats, speed and
// level stay the record's. Where a bot would stroll near the player, the autopilot goes after
// the nearest opponent in play, else the nearest gem on screen. In the first match it follows
// the input tutorial (it moves, then holds fire until the fire step is done); on the island
// after a won arena it walks into the next-arena teleport.
//
// Its draws come from the game's seeded source, so a seeded unattended run plays the same
// match every time.
#include <memory>
#include <optional>

#include "match/BotLogicUniversal.h"

namespace Kelvane {

class AutopilotBrain : public BotLogicUniversal {
 public:
  // Takes the local player.
  void Begin(Character* player);
  // A fresh life: the fight values of a capable player (nothing of the character changes).
  void onSpawned() override;
  StatsContainer GetEquipStats() override { return {}; }
  const char* Name() const override { return "Autopilot"; }
  // Walks the navigation mesh to `goal` (a new path when the goal moved); zero at the goal.
  eng::Vector2 WalkTo(eng::Vector3 goal);
  // Obstacle contacts of the player's body.
  void Touched(const eng::Collision& collision) { CollisionWithObstacle(collision); }

  // The whole flight of the player's throws (the ThrowDistance perk included).
  float weaponDistance() const override;
  // Where the target will be when the throw reaches it (its present velocity kept for the
  // flight time at the player's projectile speed), without the bots' jitter.
  eng::Vector3 aimPoint(const Character& target) const override;

  // The nearest gem of the arena's gem grid that a camera sees, or none.
  static std::optional<eng::Vector3> NearestGemOnScreen(eng::Vector3 from);

 protected:
  bool pickWanderGoal() override;
};

class Autopilot {
 public:
  // Switches the autopilot on (it drives every match from the next frame on) or off.
  static void SetEnabled(bool on);
  static bool Enabled();
  // One frame of driving; the frame hub calls it while enabled.
  static void Frame(float deltaTime);
  // The brain now driving the player, or null (tests).
  static AutopilotBrain* Brain();
  // The player's body met something (PlayerController forwards it).
  static void OnPlayerCollision(const eng::Collision& collision);
};

}  // namespace Kelvane
