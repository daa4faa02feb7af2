/*
 * Builds a fixed state machine for a character in its constructor and then only advances it each
 * frame. Gameplay code sets the parameters, the transitions choose the state from them, and the
 * run clip's events come back through onEvent to be passed on as the two step events. The order in
 * which transitions are added matters, because earlier ones take priority.
 */
#include "platform/render/CharacterAnimator.h"

#include <algorithm>

#include "platform/engine/Time.h"

namespace eng {
namespace {

// Lengths are raised to at least a millisecond, so a zero or negative timing never yields an empty
// clip.
UiClip MakeClip(const char* name, float length, UiClip::Wrap wrap) {
  UiClip c;
  c.name = name;
  c.length = std::max(1e-3f, length);
  c.wrap = wrap;
  return c;
}

using Cond = Animator::Condition;
using Mode = Animator::Mode;

}  // namespace

CharacterAnimator::CharacterAnimator(const Timing& timing) : timing_(timing) {
  AddParameter(kRun, ParamType::Bool);
  AddParameter(kDead, ParamType::Bool);
  AddParameter(kThrow, ParamType::Trigger);
  AddParameter(kVictory, ParamType::Trigger);
  AddParameter(kLobby, ParamType::Bool);
  AddParameter(kSpeedFactor, ParamType::Float);
  AddParameter(kWeaponType, ParamType::Int);
  SetFloat(kSpeedFactor, 1.0f);

  AddState({"Idle", MakeClip("Idle", timing_.idleLength, UiClip::Wrap::Loop), 1});
  UiClip run = MakeClip("Run", timing_.runCycle, UiClip::Wrap::Loop);
  run.On(timing_.stepLeftAt, kStepLeft);
  run.On(timing_.stepRightAt, kStepRight);
  // Timing may place the right step before the left, so the events are put in time order here,
  // before AddState receives its copy of the clip.
  std::sort(run.events.begin(), run.events.end(),
            [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
  AddState({"Run", run, 1});
  AddState({"Throw", MakeClip("Throw", timing_.throwLength, UiClip::Wrap::Once), 1});
  AddState({"Dead", MakeClip("Dead", timing_.deathLength, UiClip::Wrap::ClampForever), 1});
  AddState({"Victory", MakeClip("Victory", timing_.victoryLength, UiClip::Wrap::ClampForever), 1});
  AddState({"Lobby", MakeClip("Lobby", timing_.idleLength, UiClip::Wrap::Loop), 1});

  // Any-state transitions, highest priority first.
  AddTransition({"", "Dead", {Cond{kDead, Mode::If, 0}}, false, 1});
  AddTransition({"", "Lobby", {Cond{kLobby, Mode::If, 0}}, false, 1});
  // The any-state entries for Victory and Throw exclude Dead and Lobby themselves, so a trigger
  // cannot pull the character out of either pose.
  AddTransition({"", "Victory",
                 {Cond{kVictory, Mode::If, 0}, Cond{kDead, Mode::IfNot, 0}, Cond{kLobby, Mode::IfNot, 0}}, false, 1});
  AddTransition({"", "Throw",
                 {Cond{kThrow, Mode::If, 0}, Cond{kDead, Mode::IfNot, 0}, Cond{kLobby, Mode::IfNot, 0}}, false, 1});
  // State to state.
  AddTransition({"Dead", "Idle", {Cond{kDead, Mode::IfNot, 0}}, false, 1});
  AddTransition({"Lobby", "Idle", {Cond{kLobby, Mode::IfNot, 0}}, false, 1});
  AddTransition({"Idle", "Run", {Cond{kRun, Mode::If, 0}}, false, 1});
  AddTransition({"Run", "Idle", {Cond{kRun, Mode::IfNot, 0}}, false, 1});
  // Both exits wait for the throw to end. This one must come before the unconditional exit to
  // Idle, which would otherwise win even while Run is set.
  AddTransition({"Throw", "Run", {Cond{kRun, Mode::If, 0}}, true, 1});
  AddTransition({"Throw", "Idle", {}, true, 1});
  AddTransition({"Victory", "Run", {Cond{kRun, Mode::If, 0}}, false, 1});

  // Owned by this component: the handler is dropped with it.
  onEvent.Add(
      [this](const std::string& name) {
        if (name == kStepLeft) onStepLeft.Invoke();
        else if (name == kStepRight) onStepRight.Invoke();
      },
      this);
}

// A frame of 0.02 s at factor 1.5 advances the clips by 0.03 s; a factor of 0 or below freezes
// them.
void CharacterAnimator::Update() { Advance(Time::deltaTime() * std::max(0.0f, GetFloat(kSpeedFactor))); }

}  // namespace eng
