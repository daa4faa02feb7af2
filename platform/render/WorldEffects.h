#pragma once
// World effects as components: particle systems (puffs, sparks, blood, muzzle flashes) and
// trails (behind thrown weapons). They simulate in scaled game time in their Update, also
// headless, where tests count their particles; the world view (WorldView.h) draws them.
// Their random draws come from the cosmetic stream, so effects never change a match.
//
// Particles live in world space: a particle keeps moving where it was born even when the
// system's object moves on. Velocities lie on the ground plane (X/Z) plus an upward part.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"

namespace eng {

class ParticleSystem : public Behaviour {
 public:
  // Main module.
  float duration = 1.0f;        // seconds of one emission cycle
  bool loop = false;            // start a new cycle when one ends
  bool playOnAwake = false;     // Play when the object is enabled
  float startLifetime = 0.6f;   // seconds
  float startSpeed = 2.0f;      // world units per second, outwards on the ground plane
  float startSpeedSpread = 0.5f;  // +- fraction of startSpeed
  float upwardSpeed = 0.0f;     // world units per second, along +Y
  float startSize = 0.25f;      // diameter, world units
  float endSizeFactor = 0.4f;   // size at the end of life, as a fraction of the start size
  float startRotation = 0.0f;   // degrees about the view axis
  float startRotationSpread = 0.0f;  // +- degrees
  float rotationSpeed = 0.0f;   // degrees per second
  Color startColor = Color::white();
  bool fadeOut = true;          // alpha falls to 0 over the lifetime
  float damping = 1.5f;         // speed lost per second, as a fraction
  float gravity = 0.0f;         // world units per second squared, downwards (particles stop at y = 0)
  int maxParticles = 200;
  // Emission.
  float rateOverTime = 0.0f;    // particles per second while emitting
  int burstCount = 8;           // particles at the start of each cycle
  float shapeRadius = 0.0f;     // particles start within this circle on the ground plane

  struct Particle {
    Vector3 position, velocity;
    float age = 0, lifetime = 1;
    float size = 0.25f;       // current diameter
    float startSize = 0.25f;
    float rotation = 0;       // degrees
    Color color;              // current colour (alpha faded)
    Color startColor;
  };

  // Overrides for one Emit call; unset fields take the system's start values.
  struct EmitParams {
    std::optional<Vector3> position;  // world; default: the system's position (within the shape)
    std::optional<Vector3> velocity;
    std::optional<float> startSize;
    std::optional<float> startRotation;
    std::optional<float> startLifetime;
    std::optional<Color> startColor;
  };

  // Starts (or restarts) a cycle: the burst is emitted at once, then the rate over time.
  void Play();
  // Stops emitting; the particles alive live out their lifetime (or vanish with clear).
  void Stop(bool clear = false);
  void Pause() { paused_ = true; }
  void Clear() { particles_.clear(); }
  // Emits `count` particles now, whether playing or not (the maximum still holds).
  void Emit(int count);
  void Emit(const EmitParams& params, int count);

  // Play was called and Stop not since (a cycle that ends without loop stops playing once its
  // last particle dies).
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  // Still inside an emission cycle.
  bool isEmitting() const { return playing_ && !paused_ && emitting_; }
  // Emitting or with particles alive.
  bool IsAlive() const { return isEmitting() || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Particles emitted since the object was made (tests, and effects that count).
  int64_t emittedTotal() const { return emittedTotal_; }
  // Seconds into the current cycle.
  float time() const { return cycleTime_; }
  const std::vector<Particle>& particles() const { return particles_; }

  // Advances by `dt` seconds of game time (Update calls it with the frame time).
  void Simulate(float dt);

  void OnEnable() override;
  void Update() override;

 protected:
  void OnEnabledStateChanged(bool on) override;

 private:
  int viewSlot_ = -1;  // in the world view's list
  void EmitOne(const EmitParams& p);
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool paused_ = false;
  bool emitting_ = false;
  float cycleTime_ = 0;
  float rateCarry_ = 0;
  int64_t emittedTotal_ = 0;
};

// A fading ribbon behind a moving object: a point is added whenever the object has moved at
// least minVertexDistance while emitting; points older than `time` seconds are dropped.
// Enabling the object (a pooled projectile shown again) starts a fresh trail, so it never
// streaks from where the object was last seen.
class TrailRenderer : public Behaviour {
 public:
  float time = 0.3f;               // seconds a point lasts
  float startWidth = 0.25f;        // world units at the head
  float endWidth = 0.0f;           // at the tail
  Color startColor = Color::white();
  Color endColor{1, 1, 1, 0};
  float minVertexDistance = 0.1f;  // world units
  bool emitting = true;

  struct Point {
    Vector3 position;
    float bornAt = 0;  // game time
  };

  void Clear() { points_.clear(); }
  int positionCount() const { return static_cast<int>(points_.size()); }
  Vector3 GetPosition(int i) const { return points_.at(static_cast<size_t>(i)).position; }
  const std::vector<Point>& points() const { return points_; }
  // Age of the point i in seconds at game time `now`.
  float AgeOf(int i, float now) const { return now - points_.at(static_cast<size_t>(i)).bornAt; }

  // Drops the old points and adds the object's position at game time `now` (LateUpdate does
  // this with the game clock).
  void Sample(float now);

  void OnEnable() override;
  void LateUpdate() override;

 protected:
  void OnEnabledStateChanged(bool on) override;

 private:
  int viewSlot_ = -1;  // in the world view's list
  std::vector<Point> points_;
};

}  // namespace eng
