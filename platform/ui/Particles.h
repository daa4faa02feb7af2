#pragma once
// A burst emitter for interface effects: Emit(n) starts n particles at the object's pivot that
// fly outwards, slow down and fade out. Draws discs; headless runs can count them. Its random
// draws come from the cosmetic stream, so effects never change a match.
#include <vector>

#include "platform/ui/Graphic.h"

namespace eng {

class UiParticles : public Graphic {
 public:
  UiParticles() { raycastTarget = false; }
  float lifetime = 0.8f;      // seconds
  float speed = 300;          // interface units per second at the start
  float speedSpread = 0.5f;   // +- fraction of speed
  float size = 12;            // disc diameter, interface units
  float damping = 2;          // speed lost per second, as a fraction
  int maxParticles = 500;

  void Emit(int count);
  void Clear() { particles_.clear(); }
  int aliveCount() const { return static_cast<int>(particles_.size()); }
  int emittedCount() const { return emitted_; }
  // Ages the particles (Update calls it with the frame time).
  void Advance(float dt);
  void Update() override;

  void DrawContent(IRenderer& r, const Rect& px, float scale, const Color* overrideColor, float alpha) override;

 private:
  struct P {
    Vector2 pos, vel;
    float age = 0;
  };
  std::vector<P> particles_;
  int emitted_ = 0;
};

}  // namespace eng
