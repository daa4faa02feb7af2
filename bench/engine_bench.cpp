// Frame cost of the engine core: idle behaviours, waiting routines, instantiate + destroy.
#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

using namespace eng;

namespace {
class Idle : public Behaviour {
 public:
  int n = 0;
  void Update() override { ++n; }
};
class Host : public Behaviour {};

// At 1/60 s a step, one wait lasts about 60000 steps, so a measured step mostly finds the routines
// still waiting.
Routine Waiting() {
  for (;;) co_await WaitSeconds(1000.0f);
}

void BM_StepIdleBehaviours(benchmark::State& st) {
  Log::SetEcho(false);
  Engine e;
  for (int i = 0; i < st.range(0); ++i) GameObject::Create("Idle")->AddComponent<Idle>();
  // One step outside the timed loop keeps first-frame work on the new objects out of the result.
  e.Step(1.0f / 60);
  for (auto _ : st) e.Step(1.0f / 60);
  // Counting one item per behaviour and step makes the reported rate independent of the Arg
  // value's scale.
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(BM_StepIdleBehaviours)->Arg(1000);

void BM_StepWaitingRoutines(benchmark::State& st) {
  Log::SetEcho(false);
  Engine e;
  auto* host = GameObject::Create("Host")->AddComponent<Host>();
  for (int i = 0; i < st.range(0); ++i) host->StartCoroutine(Waiting());
  e.Step(1.0f / 60);
  for (auto _ : st) e.Step(1.0f / 60);
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(BM_StepWaitingRoutines)->Arg(10000);

void BM_InstantiateDestroy(benchmark::State& st) {
  Log::SetEcho(false);
  Engine e;
  Templates::Register("BenchThing", [](GameObject& root) {
    root.AddComponent<Idle>();
    GameObject::Create("Child", root.transform())->AddComponent<Idle>();
  });
  for (auto _ : st) {
    GameObject* go = Templates::Instantiate("BenchThing");
    Object::Destroy(go);
    // No Step runs in this loop, so the destroyed objects are flushed by hand in each iteration
    // and their removal is part of the measured time.
    e.FlushDestroyed();
  }
  // The library may call this function several times while it settles the iteration count, so each
  // call removes what it registered.
  Templates::Unregister("BenchThing");
}
BENCHMARK(BM_InstantiateDestroy);
}  // namespace

BENCHMARK_MAIN();
