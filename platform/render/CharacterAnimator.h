#pragma once
// The animation seam of a fighter's model: the state animator of platform/ui/Animation.h set up
// with a character's states, parameters and footstep events, advanced in scaled game time
// multiplied by the "SpeedFactor" parameter.
//
// States: "Idle" (default), "Run" (a looping cycle with the footstep events), "Throw" (a short
// one-shot, back to Run or Idle when it ends), "Dead" (held), "Victory" (held until the fighter
// runs again) and "Lobby" (the hero's pose on the menu screens).
// Parameters: bool "Run", bool "Dead", trigger "Throw", trigger "Victory", bool "Lobby_b",
// float "SpeedFactor" (1 by default), int "WeaponType_n".
// Transitions, by priority: Dead (any state) > Lobby (any state) > Victory, then Throw (any
// state, alive and not in the lobby pose); Idle <-> Run by "Run"; Dead -> Idle when "Dead"
// clears; Lobby -> Idle when "Lobby_b" clears; Victory -> Run once "Run" is set.
// Footsteps: the run cycle raises "StepLeft" and "StepRight" at set times of each loop, through
// onStepLeft / onStepRight and the animator's onEvent.
#include "platform/engine/Event.h"
#include "platform/ui/Animation.h"

namespace eng {

class CharacterAnimator : public Animator {
 public:
  static constexpr const char* kRun = "Run";
  static constexpr const char* kDead = "Dead";
  static constexpr const char* kThrow = "Throw";
  static constexpr const char* kVictory = "Victory";
  static constexpr const char* kLobby = "Lobby_b";
  static constexpr const char* kSpeedFactor = "SpeedFactor";
  static constexpr const char* kWeaponType = "WeaponType_n";
  static constexpr const char* kStepLeft = "StepLeft";
  static constexpr const char* kStepRight = "StepRight";

  // Clip lengths and event times, seconds at speed factor 1.
  struct Timing {
    float runCycle = 0.6f;
    float stepLeftAt = 0.15f;   // inside the run cycle
    float stepRightAt = 0.45f;
    float throwLength = 0.35f;
    float idleLength = 1.0f;
    float victoryLength = 1.2f;
    float deathLength = 0.8f;
  };

  CharacterAnimator() : CharacterAnimator(Timing{}) {}
  explicit CharacterAnimator(const Timing& timing);

  const Timing& timing() const { return timing_; }
  Event<> onStepLeft;
  Event<> onStepRight;

  // Scaled frame time x "SpeedFactor" (a negative factor counts as 0).
  void Update() override;

 private:
  Timing timing_;
};

}  // namespace eng
