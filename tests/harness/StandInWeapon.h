#pragma once
// A stand-in for the characters' weapons in whole-match tests: while a character in play holds
// Fire and its reload is over, the first foe in play straight ahead (within 15 degrees of its
// facing, closer than the throw distance, no obstacle between) takes one hit of the
// character's damage at once, through Character::ApplyHit as a thrown weapon's hit does; the
// reload is the character's shot delay. The local player's first throw of the first match marks
// the input tutorial's fire step, as the weapon does.
//
//   kvtest::StandInWeapons weapons;
//   m.RunUntil([&] { weapons.Frame(m.dt()); return ...; }, 60, "...");
#include <cmath>
#include <map>

#include "core/Core.h"
#include "core/Utils.h"
#include "data/WeaponsData.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameStates.h"
#include "match/MatchUI.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"

namespace kvtest {

class StandInWeapons {
 public:
  static constexpr float kConeDegrees = 15;
  int throws = 0;
  int hits = 0;

  void Frame(float dt) {
    using Kelvane::Character;
    using Kelvane::GameCore;
    if (!GameCore::States || GameCore::States->state != Kelvane::GameState::Game) return;
    const float distance = Kelvane::Core::WeaponsData ? Kelvane::Core::WeaponsData->baseBulletTravelDistance : 9;
    for (const eng::Ref<Character>& ref : GameCore::PlayersInRoom) {
      Character* c = ref.get();
      if (!c) continue;
      float& reload = reload_[c->viewID()];
      reload -= dt;
      if (!c->Spawned || c->isDead() || c->isVictory || !c->input || !c->input->Fire || reload > 0) continue;
      reload = (1.0f / c->charConfigs->shotsPerSecond) * c->perksProgress->shotDelayWithPerk();
      ++throws;
      if (c->isMine() && Kelvane::Core::FirstLaunch) Kelvane::MatchUI::SetFireStepComplete();
      if (Character* foe = foeAhead(*c, distance)) {
        c->ApplyHit(foe->viewID(), c->charConfigs->baseDamage, false, false, false);
        ++hits;
      }
    }
  }

 private:
  static Kelvane::Character* foeAhead(const Kelvane::Character& c, float distance) {
    using Kelvane::Character;
    const eng::Vector3 here = c.transform()->position();
    eng::Vector3 forward = c.transform()->forward();
    forward.y = 0;
    Character* best = nullptr;
    float bestDistance = distance;
    for (const eng::Ref<Character>& ref : Kelvane::GameCore::PlayersInRoom) {
      Character* o = ref.get();
      if (!o || o == &c || !o->Spawned || o->isDead()) continue;
      eng::Vector3 to = o->transform()->position() - here;
      to.y = 0;
      const float d = to.magnitude();
      if (d >= bestDistance || eng::Vector3::Angle(to, forward) > kConeDegrees) continue;
      if (eng::Physics::Raycast(here, to, d, eng::Layers::GetMask({"Obstacles"}))) continue;
      best = o;
      bestDistance = d;
    }
    return best;
  }

  std::map<int, float> reload_;
};

}  // namespace kvtest
