/*
 * Plays the local character by writing the move axis and the fire button instead of moving the
 * character directly. While enabled, Frame runs on every onUpdateDelta event: it keeps a brain
 * bound to the current character, chooses between walking to the next arena's gate, standing still
 * after the game and running the bot logic, and passes the outcome to write. The brain builds on
 * BotLogicUniversal, with its own aiming, wander goals and walking to a fixed point. All driving
 * state sits in one PilotState, shared by the static functions.
 */
#include "match/Autopilot.h"

#include <algorithm>
#include <limits>

#include "core/Core.h"
#include "core/GlobalEvents.h"
#include "core/InputManager.h"
#include "core/Utils.h"
#include "data/GameSettings.h"
#include "match/Bullet.h"
#include "match/CharWeapon.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/MatchPieces.h"
#include "match/MatchUI.h"
#include "match/PUNConnection.h"
#include "platform/input/Input.h"
#include "platform/render/WorldView.h"

namespace Kelvane {

namespace {

constexpr const char* kFireButton = "Fire1";

eng::Vector3 flat(eng::Vector3 p) {
  p.y = 0;
  return p;
}

struct PilotState {
  bool enabled = false;
  eng::HandlerToken frameHandler;
  std::unique_ptr<AutopilotBrain> brain;
  eng::Ref<Character> driven;
  bool wasPlaying = false;
  bool wrote = false;  // the last frame wrote a move or held fire
};

PilotState& state() {
  static PilotState s;
  return s;
}

// After a frame that moved or fired, one more idle call still gets through to zero the axis and
// release the button. Further idle calls return early, so they do not overwrite a person's input.
void write(eng::Vector2 move, bool fire) {
  PilotState& s = state();
  if (!s.wrote && move == eng::Vector2() && !fire) return;  // leaves the keys and the stick alone
  InputManager::WriteAxis(InputManager::MoveAxisName, move);
  eng::Input::SetButton(kFireButton, fire);
  s.wrote = move != eng::Vector2() || fire;
}

// The trigger that leads on to the next arena, once a won arena has placed the player on the
// island.
eng::Transform* nextArenaGate() {
  if (!PUNConnection::GameEnded || GameCore::TargetGameMode != GameMode::Arena) return nullptr;
  NextArenaTeleport* gate = eng::GameObject::FindObjectOfType<NextArenaTeleport>();
  return gate ? gate->transform() : nullptr;
}

}  // namespace

// ---- the brain ---------------------------------------------------------------------------------

void AutopilotBrain::Begin(Character* player) {
  InitFor(player);
  setUp();
}

// Frame calls this each time play starts, including after a respawn, so every life begins without
// a path or target and with newly drawn chase and aim values.
void AutopilotBrain::onSpawned() {
  resetPath();
  targetPlayer = nullptr;
  updateTargetTimer = eng::Random::Range(-0.25f, 0.25f);
  attackPlayer = true;
  prioritizeLocalPlayer = false;
  bonusChaseRange = 7;
  maxChaseDistance = eng::Random::Range(10.0f, 12.0f);
  aimAngle = eng::Random::Range(3.0f, 6.0f);
  const float rx = eng::Random::Range(-0.2f, 0.2f);
  randomVector2 = {rx, eng::Random::Range(-0.2f, 0.2f)};
}

// A missing character or weapon gives a range of 0.
float AutopilotBrain::weaponDistance() const {
  const Character* self = Steered();
  const CharWeapon* w = self ? self->weapon.get() : nullptr;
  return w ? w->Range() : 0.0f;
}

eng::Vector3 AutopilotBrain::aimPoint(const Character& target) const {
  const eng::Vector3 at = flat(target.transform()->position());
  const Character* self = Steered();
  if (!self) return at;
  // The speed a throw of the player leaves with (Bullet::Throw).
  const float perk = PerkValueOrNeutral(self->perksProgress.get(), PerkType::BulletSpeed);
  const float speed = std::max(self->BulletSpeed() * Bullet::kPlayerFactor * perk, Bullet::kMinPlayerSpeed);
  // Flight time is measured to where the target stands now, so the lead is an estimate. At
  // distance 10 and speed 20 the flight takes 0.5, and a target moving at 2 is aimed at 1 ahead of
  // its position.
  const float flight = Utils::GetPlanarDistance(position(), at) / speed;
  return at + flat(target.velocity) * flight;
}

std::optional<eng::Vector3> AutopilotBrain::NearestGemOnScreen(eng::Vector3 from) {
  const BonusesSpawner* bonuses = GameCore::Bonuses.get();
  if (!bonuses) return std::nullopt;
  std::optional<eng::Vector3> best;
  float bestDistance = std::numeric_limits<float>::infinity();
  // Cell by cell in grid order (the same order every run), the first of equally near ones wins.
  for (int x = BonusesSpawner::FirstEven(bonuses->minx); x <= bonuses->maxx; x += 2)
    for (int z = BonusesSpawner::FirstEven(bonuses->minz); z <= bonuses->maxz; z += 2) {
      if (!bonuses->HasPoint(x, z)) continue;
      const eng::GameObject* gem = bonuses->points.at(Utils::Pairing(x, z)).get();
      // Inactive gems are passed over, and the next check drops those no camera sees, so the pilot
      // does not chase gems outside the view.
      if (!gem->activeInHierarchy()) continue;
      const auto* look = gem->GetComponent<eng::WorldSprite>();
      if (!look || !look->IsVisibleToAnyCamera()) continue;
      const float d = Utils::GetPlanarDistance(from, gem->transform()->position());
      if (d < bestDistance) {
        bestDistance = d;
        best = flat(gem->transform()->position());
      }
    }
  return best;
}

// Tries the nearest living opponent, then the nearest visible gem, then the base class's choice,
// moving on whenever no path is found. If the nearest opponent cannot be reached, the second
// nearest is not tried.
bool AutopilotBrain::pickWanderGoal() {
  const Character* self = Steered();
  const eng::Vector3 here = position();
  // The nearest opponent in play.
  const Character* nearest = nullptr;
  float nearestDistance = std::numeric_limits<float>::infinity();
  for (const eng::Ref<Character>& other : GameCore::PlayersInRoom) {
    const Character* o = other.get();
    if (!o || o == self || !o->Spawned || o->isDead()) continue;
    const float d = Utils::GetPlanarDistance(here, o->transform()->position());
    if (d < nearestDistance) {
      nearestDistance = d;
      nearest = o;
    }
  }
  if (nearest && pathTo(flat(nearest->transform()->position()), false)) return true;
  if (std::optional<eng::Vector3> gem = NearestGemOnScreen(here))
    if (pathTo(*gem, false)) return true;
  return BotLogicUniversal::pickWanderGoal();
}

eng::Vector2 AutopilotBrain::WalkTo(eng::Vector3 goal) {
  goal = flat(goal);
  if (Utils::CheckPlanarDistance(position(), goal, 0.3f)) return {};
  // The current path is kept while its end lies within 0.1 of the goal, so a still goal does not
  // cause a new search every frame. If no path is found, or following it fails, the stick points
  // straight at the goal.
  if (!pathFound || !Utils::CheckPlanarDistance(targetPoint, goal, 0.1f)) {
    resetPath();
    if (!pathTo(goal, false)) return toStick(goal - position());
  }
  // Cleared so that no direction from an earlier frame is left over when followPath adds none.
  move() = {};
  if (!followPath(0.5f)) {
    resetPath();
    return toStick(goal - position());
  }
  return MoveOut();
}

// ---- driving -----------------------------------------------------------------------------------

void Autopilot::SetEnabled(bool on) {
  PilotState& s = state();
  // Enabling twice would otherwise add a second handler and overwrite the token needed to remove
  // the first.
  if (on == s.enabled) return;
  s.enabled = on;
  if (on) {
    s.frameHandler = GlobalEvents::onUpdateDelta.Add([](float dt) { Frame(dt); });
  } else {
    GlobalEvents::onUpdateDelta.Remove(s.frameHandler);
    s.frameHandler = {};
    // Lets go of any move or fire still held from the last driven frame; with the handler removed,
    // no later frame would do it.
    write({}, false);
    s.brain.reset();
    s.driven = nullptr;
    s.wasPlaying = false;
  }
}

bool Autopilot::Enabled() { return state().enabled; }

// Null until Frame has made a brain. The pointer dies when the pilot is disabled, the match is
// left or the character changes, so fetch it anew instead of storing it.
AutopilotBrain* Autopilot::Brain() { return state().brain.get(); }

void Autopilot::OnPlayerCollision(const eng::Collision& collision) {
  PilotState& s = state();
  if (s.enabled && s.brain && s.wasPlaying) s.brain->Touched(collision);
}

void Autopilot::Frame(float dt) {
  PilotState& s = state();
  Character* me = GameCore::Me.get();
  if (!me || !GameCore::IsHere()) {
    write({}, false);
    s.brain.reset();
    s.driven = nullptr;
    s.wasPlaying = false;
    return;
  }
  // A different character gets a new brain, and clearing wasPlaying makes onSpawned run for it
  // below before its first update.
  if (!s.brain || s.driven.get() != me) {
    s.brain = std::make_unique<AutopilotBrain>();
    s.brain->Begin(me);
    s.driven = me;
    s.wasPlaying = false;
  }
  const bool playing = me->Spawned && !me->isDead() && !me->isVictory;
  // Death or victory releases the input but keeps the brain, so a respawn of the same character
  // goes through onSpawned alone.
  if (!playing) {
    s.wasPlaying = false;
    write({}, false);
    return;
  }
  if (!s.wasPlaying) {
    s.brain->onSpawned();
    s.wasPlaying = true;
  }
  eng::Vector2 move;
  bool fire = false;
  // Has to be tested before GameEnded: a gate is returned only once the game has ended, so in the
  // opposite order the walk to it would never happen.
  if (eng::Transform* gate = nextArenaGate()) {
    move = s.brain->WalkTo(gate->position());
  } else if (PUNConnection::GameEnded) {
    move = {};
  } else {
    s.brain->update(dt);
    move = s.brain->MoveOut();
    fire = s.brain->FireOut();
  }
  // The first match's input tutorial: once the player has moved, a throw completes its fire
  // step (and brings the bots in).
  if (Core::FirstLaunch && MatchUI::MoveStepComplete() && !MatchUI::FireStepComplete()) fire = true;
  write(move, fire);
}

}  // namespace Kelvane
