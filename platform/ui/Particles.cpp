/*
 * Simulates short-lived discs and draws them around the rectangle's pivot. Emit adds them, Update
 * moves and ages them by the frame time, and DrawContent converts their y-up offsets to output
 * pixels.
 */
#include "platform/ui/Particles.h"

#include <cmath>

#include "platform/engine/Time.h"

namespace eng {

void UiParticles::Emit(int count) {
  // The cap is tested for each particle, so a request beyond maxParticles is cut short.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    Rng& rng = Random::Cosmetic();
    float ang = rng.Range(0.0f, 6.2831853f);
    float s = speed * (1 + rng.Range(-speedSpread, speedSpread));
    particles_.push_back({{}, {std::cos(ang) * s, std::sin(ang) * s}, 0});
    ++emitted_;
  }
}

void UiParticles::Advance(float dt) {
  if (dt <= 0) return;
  // Clamped so that strong damping stops a particle instead of reversing it: damping 5 over 0.3
  // seconds would give -0.5.
  float keep = std::max(0.0f, 1 - damping * dt);
  for (P& p : particles_) {
    p.pos += p.vel * dt;
    p.vel *= keep;
    p.age += dt;
  }
  std::erase_if(particles_, [&](const P& p) { return p.age >= lifetime; });
}

void UiParticles::Update() { Advance(Time::deltaTime()); }

void UiParticles::DrawContent(IRenderer& r, const Rect& px, float scale, const Color* overrideColor, float alpha) {
  RectTransform* rt = rectTransform();
  // The pivot in output pixels: the rectangle's corner plus the pivot fraction (y down).
  Vector2 pivot = rt ? rt->pivot() : Vector2{0.5f, 0.5f};
  Vector2 origin{px.x + px.width * pivot.x, px.y + px.height * (1 - pivot.y)};
  for (const P& p : particles_) {
    Color c = overrideColor ? *overrideColor : color * tint();
    // Fades linearly: age 0.5 of lifetime 2 leaves 0.75.
    float life = lifetime > 0 ? 1 - p.age / lifetime : 0;
    c.a *= alpha * life;
    r.FillDisc({origin.x + p.pos.x * scale, origin.y - p.pos.y * scale}, size * 0.5f * scale, c);
  }
}

}  // namespace eng
