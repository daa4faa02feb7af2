// Cost of one physics step of a busy arena: 15 characters walking between walls and 100
// projectiles in flight, each projectile that meets a wall returned to its pool and lent again.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using namespace eng;

constexpr float kDt = 0.02f;

struct Lcg {
  uint32_t s;
  float Range(float a, float b) {
    s = s * 1664525u + 1013904223u;
    return a + (b - a) * (static_cast<float>(s >> 8) / 16777216.0f);
  }
};

struct Arena {
  PhysicsWorld w;
  Lcg rng{7};
  std::vector<BodyId> chars, projs;
  std::vector<Vector2> heading;
  int step = 0;

  Arena() {
    auto wall = [&](Vector2 c, Vector2 h) {
      BodyDef bd;
      bd.type = BodyType::Static;
      bd.position = c;
      ShapeDef sd = ShapeDef::Box(h);
      sd.layer = Layers::NameToLayer("Obstacles");
      w.AddShape(w.CreateBody(bd), sd);
    };
    wall({0, 15}, {15, 0.5f});
    wall({0, -15}, {15, 0.5f});
    wall({15, 0}, {0.5f, 15});
    wall({-15, 0}, {0.5f, 15});
    for (int i = 0; i < 6; ++i) wall({rng.Range(-10, 10), rng.Range(-10, 10)}, {rng.Range(0.3f, 2), rng.Range(0.3f, 2)});
    for (int i = 0; i < 15; ++i) {
      BodyDef bd;
      bd.position = {rng.Range(-13, 13), rng.Range(-13, 13)};
      BodyId b = w.CreateBody(bd);
      ShapeDef sd = ShapeDef::Circle(0.5f);
      sd.layer = Layers::NameToLayer("Player");
      w.AddShape(b, sd);
      chars.push_back(b);
      heading.push_back({rng.Range(-1, 1), rng.Range(-1, 1)});
    }
    for (int i = 0; i < 100; ++i) {
      BodyDef bd;
      bd.position = {rng.Range(-13, 13), rng.Range(-13, 13)};
      float a = rng.Range(0, 6.2831853f);
      bd.velocity = Vector2(std::cos(a), std::sin(a)) * rng.Range(5, 12);
      bd.bullet = true;
      BodyId b = w.CreateBody(bd);
      ShapeDef sd = ShapeDef::Circle(0.15f);
      sd.isTrigger = true;
      sd.layer = Layers::NameToLayer("Bullet");
      w.AddShape(b, sd);
      projs.push_back(b);
    }
  }

  void Step() {
    for (size_t i = 0; i < chars.size(); ++i) {
      if (step % 25 == 0) heading[i] = {rng.Range(-1, 1), rng.Range(-1, 1)};
      w.SetVelocity(chars[i], {0, 0});
      w.MoveTo(chars[i], w.Position(chars[i]) + heading[i].normalized() * (4 * kDt));
    }
    w.Step(kDt);
    PhysicsWorld::DeferScope scope(w);
    for (const auto& e : w.Events()) {
      if (e.phase != ContactPhase::Enter || !e.trigger) continue;
      for (BodyId b : {e.bodyA, e.bodyB}) {
        if (w.ShapesOf(b).empty() || !w.IsShapeTrigger(w.ShapesOf(b).front()) || !w.IsBodyEnabled(b)) continue;
        w.SetBodyEnabled(b, false);
        w.SetBodyEnabled(b, true);
        w.Teleport(b, {rng.Range(-13, 13), rng.Range(-13, 13)});
      }
    }
    ++step;
  }
};

void BM_ArenaStep(benchmark::State& state) {
  Layers::ResetToDefaults();
  Arena arena;
  for (int i = 0; i < 50; ++i) arena.Step();  // settle
  for (auto _ : state) {
    arena.Step();
    benchmark::DoNotOptimize(arena.w.Events().data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArenaStep);

void BM_Raycast(benchmark::State& state) {
  Layers::ResetToDefaults();
  Arena arena;
  const uint32_t mask = Layers::GetMask({"Obstacles"});
  float a = 0;
  for (auto _ : state) {
    a += 0.37f;
    auto hit = arena.w.Raycast({0, 0}, {std::cos(a), std::sin(a)}, 30, mask);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_Raycast);

}  // namespace

BENCHMARK_MAIN();
