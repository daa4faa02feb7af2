// Cost of one physics step of a busy arena: 15 characters walking between walls and 100
// projectiles in flight, each projectile that meets a wall returned to its pool and lent again.
#include <benchmark/benchmark.h>

#include <cmath>

#include "tests/platform/physics/SeededArena.h"

namespace {

using eng::testscene::SeededArena;

void BM_ArenaStep(benchmark::State& state) {
  SeededArena arena(7);
  for (int i = 0; i < 50; ++i) arena.Step();  // settle
  for (auto _ : state) {
    arena.Step();
    benchmark::DoNotOptimize(arena.world.Events().data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArenaStep);

void BM_Raycast(benchmark::State& state) {
  SeededArena arena(7);
  const uint32_t mask = eng::Layers::GetMask({"Obstacles"});
  float a = 0;
  for (auto _ : state) {
    a += 0.37f;
    auto hit = arena.world.Raycast({0, 0}, {std::cos(a), std::sin(a)}, 30, mask);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_Raycast);

}  // namespace

BENCHMARK_MAIN();
