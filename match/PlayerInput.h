#pragma once
// A character's input state: the local player's controller reads InputManager, a bot's brain
// writes the same fields into its BotController, and the character reads them in its frame step
// either way (Character::updateDelta calls input->update(dt) first, then reads Move; the
// weapon reads Fire).
#include <string>

#include "data/Equipment.h"
#include "platform/engine/Engine.h"
#include "platform/math/Vector.h"

namespace Kelvane {

class PlayerInput : public eng::Behaviour {
 public:
  eng::Vector2 Move;      // joystick direction: x right, y forward in the forward-direction frame
  eng::Vector2 Rotation;
  bool Fire = false;
  float TimeWithoutMove = 0;  // seconds the stick has rested

  // Once per frame from the character, before it reads the fields.
  virtual void update(float deltaTime) {
    if (Move.magnitude() < 0.05f) TimeWithoutMove += deltaTime;
    else TimeWithoutMove = 0;
  }
};

// The local player's input: InputManager's move, rotation and fire of this frame.
class PlayerController : public PlayerInput {
 public:
  void update(float deltaTime) override;
};

// A bot's input, written by its brain.
//
// Seam for the bots' work: the character calls, on its bot,
//   - at creation: Init(), RandomizeBot(true), GetEquipStats(); then reads skinId, weaponId and
//     botName;
//   - at every spawn: GetEquipStats() (the stats of its fresh config), RandomizeBot(firstSpawn),
//     then skinId, weaponId and botName again;
//   - every frame: update(dt), whose override runs the brain and writes Move and Fire.
// Until the brains exist a bot keeps its roster defaults below and stands still unless
// something writes its Move (tests do).
class BotController : public PlayerInput {
 public:
  int skinId = 1;
  int weaponId = 0;  // 0: the default weapon
  std::string botName = "Bot";

  void Init() {}
  void RandomizeBot(bool /*firstSpawn*/) {}
  // The bot's equipment stats for its next life: the base character values until the bots'
  // rosters draw equipment.
  StatsContainer GetEquipStats() const;
};

}  // namespace Kelvane
