#pragma once
// A character's input state: the local player's controller reads InputManager, a bot's brain
// writes the same fields into its BotController, and the character reads them in its frame step
// either way.
#include <string>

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

// A bot's input, written by its brain. The roster, the brains and the respawn rules come with
// the bots' own work; until then a bot stands still.
class BotController : public PlayerInput {
 public:
  int skinId = 1;
  int weaponId = 0;  // 0: the default weapon
  std::string botName = "Bot";
};

}  // namespace Kelvane
