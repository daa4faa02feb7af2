#pragma once
// Small looks of the match: the blood particles of hits (the match's one instance is
// GameCore::Blood) and a particle system that plays on its own every `period`.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/WorldEffects.h"

namespace Kelvane {

// The blood of hits: a hit asks it to bleed where the target stands, turned like the
// projectile. It shows nothing for now: Emit leaves its particle systems alone.
class BloodEffect : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::ParticleSystem>> particles;  // under its object, collected when made
  int currentIndex = 0;
  eng::Ref<eng::ParticleSystem> tmp;

  void Emit(eng::Vector3 /*position*/, eng::Vector3 /*eulerAngles*/) {}
  void Awake() override;
};

// Plays its object's particle system every `period` seconds, starting at a random phase (the
// cosmetic stream, so it never changes a match). It leaves the frame rate to the settings.
class RunParticle : public eng::Behaviour {
 public:
  float period = 1;  // seconds, set on the template
  float timer = 0;
  eng::Ref<eng::ParticleSystem> sys;

  void Awake() override;
  void Update() override;
};

}  // namespace Kelvane
