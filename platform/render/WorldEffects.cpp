/*
 * Ages particles and trail points over game time and holds them in vectors that are read back
 * through const accessors. Play resets the cycle and fires the burst; after that Update passes the
 * frame time to Simulate, which moves and removes old particles before emitting new ones through
 * Emit and EmitOne. cycleTime_ and rateCarry_ carry the emission state from one step to the next.
 * A trail has no cycle: LateUpdate samples the object's position against the game clock.
 */
#include "platform/render/WorldEffects.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Time.h"

namespace eng {

// ---- ParticleSystem --------------------------------------------------------------------------

void ParticleSystem::Play() {
  // Particles still alive stay and count towards maxParticles, so a replay can get a smaller
  // burst.
  playing_ = true;
  paused_ = false;
  emitting_ = true;
  cycleTime_ = 0;
  rateCarry_ = 0;
  if (burstCount > 0) Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  paused_ = false;
  emitting_ = false;
  if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) { Emit(EmitParams{}, count); }

void ParticleSystem::Emit(const EmitParams& params, int count) {
  for (int i = 0; i < count; ++i) {
    // Requests over the maximum are dropped, not queued; a negative maximum counts as 0.
    if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles)) break;
    EmitOne(params);
  }
}

void ParticleSystem::EmitOne(const EmitParams& p) {
  Rng& rng = Random::Cosmetic();
  Particle q;
  Vector3 origin = p.position ? *p.position : transform()->position();
  if (!p.position && shapeRadius > 0) {
    // The circle's y becomes world z. A position given by the caller skips this scatter.
    Vector2 d = rng.insideUnitCircle() * shapeRadius;
    origin += Vector3{d.x, 0, d.y};
  }
  q.position = origin;
  if (p.velocity) {
    q.velocity = *p.velocity;
  } else {
    const float a = rng.Range(0.0f, 2.0f * Mathf::PI);
    // Clamping to 1 keeps the speed from changing sign: speed 2 with spread 0.5 gives 1 to 3.
    const float spread = Mathf::Clamp01(startSpeedSpread);
    const float speed = startSpeed * (1.0f + rng.Range(-spread, spread));
    q.velocity = {std::cos(a) * speed, upwardSpeed, std::sin(a) * speed};
  }
  // The floor keeps age / lifetime in Simulate from dividing by zero.
  q.lifetime = std::max(1e-3f, p.startLifetime ? *p.startLifetime : startLifetime);
  q.startSize = std::max(0.0f, p.startSize ? *p.startSize : startSize);
  q.size = q.startSize;
  if (p.startRotation) {
    q.rotation = *p.startRotation;
  } else {
    q.rotation = startRotation + (startRotationSpread != 0 ? rng.Range(-startRotationSpread, startRotationSpread) : 0.0f);
  }
  q.startColor = p.startColor ? *p.startColor : startColor;
  q.color = q.startColor;
  particles_.push_back(q);
  ++emittedTotal_;
}

void ParticleSystem::Simulate(float dt) {
  if (paused_ || !(dt > 0)) return;
  // Motion, ageing and death.
  const float keep = std::max(0.0f, 1.0f - damping * dt);
  // Damping is linear per step and slows only x and z: 1.5 over 0.1 s keeps 0.85 of the speed.
  for (Particle& q : particles_) {
    q.age += dt;
    q.position += q.velocity * dt;
    if (gravity != 0) {
      q.velocity.y -= gravity * dt;
      if (q.position.y < 0) {
        q.position.y = 0;
        q.velocity.y = 0;
      }
    }
    q.velocity.x *= keep;
    q.velocity.z *= keep;
    q.rotation += rotationSpeed * dt;
    const float t = Mathf::Clamp01(q.age / q.lifetime);
    q.size = q.startSize * Mathf::LerpUnclamped(1.0f, endSizeFactor, t);
    q.color = q.startColor;
    if (fadeOut) q.color.a = q.startColor.a * (1.0f - t);
  }
  // Removing the dead first frees places under maxParticles for this step's emission.
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& q) { return q.age >= q.lifetime; }),
                   particles_.end());
  // Then emission (new particles start at age 0): the rate over time, and a burst at the start
  // of each new cycle.
  if (playing_ && emitting_) {
    const float cycle = std::max(1e-3f, duration);
    float remaining = dt;
    for (int guard = 0; remaining > 0 && guard < 64; ++guard) {
      const float step = std::min(remaining, cycle - cycleTime_);
      // The fraction is carried over: 10 per second at 0.25 s steps emits 2, then 3.
      rateCarry_ += rateOverTime * step;
      const int n = static_cast<int>(rateCarry_);
      rateCarry_ -= static_cast<float>(n);
      if (n > 0) Emit(n);
      if (step >= remaining) {
        cycleTime_ += remaining;
        remaining = 0;
      } else {
        cycleTime_ = cycle;
        remaining -= step;
      }
      if (cycleTime_ < cycle) break;
      if (!loop) {
        cycleTime_ = cycle;
        emitting_ = false;
        break;
      }
      cycleTime_ = 0;
      if (burstCount > 0) Emit(burstCount);
    }
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play();
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

// ---- TrailRenderer ---------------------------------------------------------------------------

void TrailRenderer::Sample(float now) {
  // Expiry runs even when not emitting, so a stopped trail still runs out.
  const float life = std::max(0.0f, time);
  points_.erase(std::remove_if(points_.begin(), points_.end(),
                               [&](const Point& p) { return now - p.bornAt > life; }),
                points_.end());
  if (!emitting) return;
  Vector3 here = transform()->position();
  // Distance is measured from the last kept point, so slow movement adds up until it reaches the
  // minimum.
  if (points_.empty() ||
      (here - points_.back().position).sqrMagnitude() >= minVertexDistance * minVertexDistance)
    points_.push_back({here, now});
}

void TrailRenderer::OnEnable() { points_.clear(); }

void TrailRenderer::LateUpdate() { Sample(Time::time()); }

}  // namespace eng
