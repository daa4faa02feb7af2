// The world view's cost with many small discs: an arena with 16 fighters (facing and weapon
// marks, trails) plus `gems` gem-sized disc sprites scattered over and around the arena (about
// a third of them off screen), drawn into an offscreen picture. Second argument: 1 = the gems
// are batched discs (WorldSprite::batched), 0 = drawn one by one. Third argument: 0 = the SDL
// offscreen back end (its software rasteriser included), 1 = a null back end (the view's own work). Also a raw DiscBatch of 3,000
// discs. Run from anywhere (the assets are found from the source folder).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/Core.h"
#include "data/GameData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/WorldEffects.h"
#include "platform/render/WorldView.h"
#include "platform/resources/Resources.h"
#include "scenes/arena/ArenaScenes.h"
#include "bench/StandInFighters.h"

namespace {

void BM_DrawArenaWithGems(benchmark::State& state) {
  eng::Log::SetEcho(false);
  eng::Engine engine;
  eng::Resources::SetRoot(std::string(KV_SOURCE_DIR) + "/assets");
  eng::Input::SetScreenSize(540, 960);
  Kelvane::Core::GameData = std::make_shared<Kelvane::GameData>();  // no bounce to "First"
  Kelvane::RegisterArenaScenes();
  eng::SceneManager::LoadScene("Arena_E");
  engine.Step(1.0f / 60.0f);
  auto sdl = eng::SdlRenderer::CreateOffscreen(540, 960);
  if (!sdl) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  benchparts::AddStandInFighters(false);
  const int gems = static_cast<int>(state.range(0));
  const bool batched = state.range(1) == 1;
  uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < gems; ++i) {
    eng::GameObject* g = eng::GameObject::Create("Gem");
    g->transform()->SetPosition({(next() - 0.5f) * 30, 0, (next() - 0.5f) * 40});
    auto* s = g->AddComponent<eng::WorldSprite>();
    s->radius = 0.12f;
    s->order = eng::WorldSprite::kOrderGround;
    s->color = eng::Color(0.3f, 0.9f, 0.4f, 1);
    s->batched = batched;
  }
  for (int f = 0; f < 10; ++f) engine.Step(1.0f / 60.0f);
  // Third argument 1: a null back end, so only the view's own work is timed.
  eng::NullRenderer null(540, 960);
  eng::IRenderer& r = state.range(2) == 1 ? static_cast<eng::IRenderer&>(null) : *sdl;
  eng::WorldView::Stats st;
  for (auto _ : state) {
    r.BeginFrame(eng::Color::black());
    st = eng::WorldView::Draw(r);
    r.EndFrame();
    benchmark::DoNotOptimize(st);
  }
  state.counters["drawn"] = st.sprites;
  state.counters["culled"] = st.culled;
  state.counters["disc_calls"] = st.batches;
  Kelvane::Core::GameData.reset();
}
BENCHMARK(BM_DrawArenaWithGems)
    ->Args({0, 0, 0})->Args({3000, 0, 0})->Args({3000, 1, 0})
    ->Args({0, 0, 1})->Args({3000, 0, 1})->Args({3000, 1, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_DiscBatch3000(benchmark::State& state) {
  auto sdl = eng::SdlRenderer::CreateOffscreen(540, 960);
  if (!sdl) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  eng::DiscBatch batch;
  for (auto _ : state) {
    sdl->BeginFrame(eng::Color::black());
    for (int i = 0; i < 3000; ++i)
      batch.Add({static_cast<float>(i % 60) * 9, static_cast<float>(i / 60) * 19}, 4, eng::Color(0.3f, 0.9f, 0.4f, 1));
    batch.Flush(*sdl);
    sdl->EndFrame();
  }
}
BENCHMARK(BM_DiscBatch3000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
