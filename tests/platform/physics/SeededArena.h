#pragma once
// A small seeded physics scene shared by the determinism test and the step benchmark:
// 15 characters wandering between walls and 100 projectiles flying; a projectile that meets a
// wall is returned to its pool and lent again elsewhere.
#include <cmath>
#include <functional>
#include <vector>

#include "platform/engine/Time.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"

namespace eng::testscene {

class SeededArena {
 public:
  static constexpr float kDt = 0.02f;

  explicit SeededArena(uint32_t seed) : rng_(seed) {
    Layers::ResetToDefaults();
    auto wall = [&](Vector2 c, Vector2 h) {
      BodyDef bd;
      bd.type = BodyType::Static;
      bd.position = c;
      ShapeDef sd = ShapeDef::Box(h);
      sd.layer = Layers::NameToLayer("Obstacles");
      world.AddShape(world.CreateBody(bd), sd);
    };
    wall({0, 15}, {15, 0.5f});
    wall({0, -15}, {15, 0.5f});
    wall({15, 0}, {0.5f, 15});
    wall({-15, 0}, {0.5f, 15});
    for (int i = 0; i < 6; ++i)
      wall({rng_.Range(-10.f, 10.f), rng_.Range(-10.f, 10.f)}, {rng_.Range(0.3f, 2.f), rng_.Range(0.3f, 2.f)});
    for (int i = 0; i < 15; ++i) {
      BodyDef bd;
      bd.position = randomPoint();
      BodyId b = world.CreateBody(bd);
      ShapeDef sd = ShapeDef::Circle(0.5f);
      sd.layer = Layers::NameToLayer("Player");
      world.AddShape(b, sd);
      chars.push_back(b);
      heading.push_back({rng_.Range(-1.f, 1.f), rng_.Range(-1.f, 1.f)});
    }
    for (int i = 0; i < 100; ++i) {
      BodyDef bd;
      bd.position = randomPoint();
      float a = rng_.Range(0.f, 6.2831853f);
      bd.velocity = Vector2(std::cos(a), std::sin(a)) * rng_.Range(5.f, 12.f);
      bd.bullet = true;
      BodyId b = world.CreateBody(bd);
      ShapeDef sd = ShapeDef::Circle(0.15f);
      sd.isTrigger = true;
      sd.layer = Layers::NameToLayer("Bullet");
      world.AddShape(b, sd);
      projs.push_back(b);
    }
  }

  // One step; `onEvent` sees every contact event of the step.
  void Step(const std::function<void(const ContactEvent&)>& onEvent = {}) {
    for (size_t i = 0; i < chars.size(); ++i) {
      if (step_ % 25 == 0) heading[i] = {rng_.Range(-1.f, 1.f), rng_.Range(-1.f, 1.f)};
      world.SetVelocity(chars[i], {0, 0});
      world.MoveTo(chars[i], world.Position(chars[i]) + heading[i].normalized() * (4 * kDt));
    }
    world.Step(kDt);
    PhysicsWorld::DeferScope scope(world);
    for (const auto& e : world.Events()) {
      if (onEvent) onEvent(e);
      if (e.phase != ContactPhase::Enter || !e.trigger) continue;
      for (BodyId b : {e.bodyA, e.bodyB}) {
        if (world.ShapesOf(b).empty() || !world.IsShapeTrigger(world.ShapesOf(b).front()) || !world.IsBodyEnabled(b))
          continue;
        world.SetBodyEnabled(b, false);
        world.SetBodyEnabled(b, true);
        world.Teleport(b, randomPoint());
      }
    }
    ++step_;
  }

  PhysicsWorld world;
  std::vector<BodyId> chars, projs;
  std::vector<Vector2> heading;

 private:
  Vector2 randomPoint() { return {rng_.Range(-13.f, 13.f), rng_.Range(-13.f, 13.f)}; }
  Rng rng_;
  int step_ = 0;
};

}  // namespace eng::testscene
