// What a player feels of the arenas: the load of a match scene (objects, colliders and the
// navigation mesh) and one frame of the world view drawn offscreen with 16 fighters, their
// trails and a few particle bursts. Run from the repository root (scripts/bench does), where
// the assets are found as ./assets.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/Core.h"
#include "data/GameData.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/WorldEffects.h"
#include "platform/render/WorldView.h"
#include "platform/resources/Resources.h"
#include "scenes/arena/ArenaScenes.h"
#include "bench/StandInFighters.h"

namespace {

struct World {
  eng::Engine engine;
  World() {
    eng::Resources::SetRoot(eng::Resources::FindDefaultRoot());
    eng::Input::SetScreenSize(540, 960);
    Kelvane::Core::GameData = std::make_shared<Kelvane::GameData>();  // no bounce to "First"
    Kelvane::RegisterArenaScenes();
  }
  ~World() { Kelvane::Core::GameData.reset(); }
  void Load(const std::string& scene) {
    eng::SceneManager::LoadScene(scene);
    engine.Step(1.0f / 60.0f);
  }
};

void BM_LoadArenaScene(benchmark::State& state) {
  World w;
  const auto& names = Kelvane::ArenaSceneNames();
  size_t i = 0;
  for (auto _ : state) {
    w.Load(names[i++ % names.size()]);
    benchmark::DoNotOptimize(Kelvane::ArenaScene::Current());
  }
}
BENCHMARK(BM_LoadArenaScene)->Unit(benchmark::kMillisecond);

void BM_DrawArenaFrame(benchmark::State& state) {
  World w;
  w.Load("Arena_E");
  auto sdl = eng::SdlRenderer::CreateOffscreen(540, 960);
  if (!sdl) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  benchparts::AddStandInFighters(true);
  for (int f = 0; f < 10; ++f) w.engine.Step(1.0f / 60.0f);
  for (auto _ : state) {
    sdl->BeginFrame(eng::Color::black());
    eng::WorldView::Stats st = eng::WorldView::Draw(*sdl);
    sdl->EndFrame();
    benchmark::DoNotOptimize(st);
  }
}
BENCHMARK(BM_DrawArenaFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
