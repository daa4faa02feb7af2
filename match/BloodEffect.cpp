/*
 * Collects child particle systems once and replays a single system on a timer.
 */
#include "match/BloodEffect.h"

namespace Kelvane {

void BloodEffect::Awake() {
  particles.clear();
  for (eng::ParticleSystem* p : GetComponentsInChildren<eng::ParticleSystem>(true)) particles.emplace_back(p);
}

void RunParticle::Awake() {
  sys = GetComponent<eng::ParticleSystem>();
  timer = eng::Random::Cosmetic().Range(0.0f, period);
}

void RunParticle::Update() {
  timer += eng::Time::deltaTime();
  if (timer <= period) return;
  // The overshoot is dropped, so real intervals run slightly longer than period.
  timer = 0;
  if (sys) sys->Play();
}

}  // namespace Kelvane
