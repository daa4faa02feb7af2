// Heap allocations and cost of one steady frame: the lobby of a booted game, an arena scene,
// and a screen with many widgets. "allocs/frame" counts every malloc, calloc and moving
// realloc made on the main thread during Engine::Step (a counting allocator is linked into
// this program); a steady frame should make none.
//
// Instruction counts per frame: run one benchmark under callgrind with collection only inside
// the measuring loop, e.g.
//   valgrind --tool=callgrind --toggle-collect='*RunFrames*'
//     build/bench/frame_alloc_bench --benchmark_filter=Lobby --benchmark_min_time=0.01
// (one command line); kvbench::MeasuredStep's inclusive cost divided by its calls is the
// cost of one frame.
#define KV_COUNTING_ALLOCATOR_IMPL
#include "bench/CountingAllocator.h"
#include "bench/BootedGame.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/Core.h"
#include "data/GameData.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "scenes/Scenes.h"
#include "ui/UICore.h"

namespace kvbench {

// The one call the benchmarks measure (kept out of line so callgrind can collect just it).
__attribute__((noinline)) bool MeasuredStep(eng::Engine& e) { return e.Step(1.0f / 60.0f); }

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Steps `st`'s iterations, one frame each, counting what they allocate.
__attribute__((noinline)) void RunFrames(benchmark::State& st, eng::Engine& e) {
  AllocCounter::CountThisThread();
  AllocCounts before = AllocCounter::Now();
  for (auto _ : st)
    if (!MeasuredStep(e)) st.SkipWithError("the engine stopped");
  AllocCounts d = AllocCounter::Since(before);
  st.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(d.allocations), benchmark::Counter::kAvgIterations);
  st.counters["bytes/frame"] = benchmark::Counter(static_cast<double>(d.bytes), benchmark::Counter::kAvgIterations);
}

void BM_LobbyFrame(benchmark::State& st) {
  BootedGame g;
  // Up to ten minutes of game time: start-up also waits on a reader thread (wall-clock time).
  for (int i = 0; i < 60 * 600 && !g.InLobby(); ++i) g.engine->Step(kDt);
  if (!g.InLobby()) {
    eng::Scene* s = eng::SceneManager::GetActiveScene();
    std::fprintf(stderr, "lobby not reached: scene %s\n", s ? s->name().c_str() : "none");
    st.SkipWithError("the lobby was not reached");
    return;
  }
  // Let the start-up's delayed work and the show animations end.
  for (int i = 0; i < 60 * 5; ++i) g.engine->Step(kDt);
  RunFrames(st, *g.engine);
}
BENCHMARK(BM_LobbyFrame)->Unit(benchmark::kMicrosecond);

// An arena scene on its own (no start-up), as the match runs in it: headless (arg 0) or
// drawing the world and the interface into a null back end (arg 1).
void BM_ArenaSceneFrame(benchmark::State& st) {
  eng::Log::SetEcho(false);
  eng::Resources::SetRoot(std::string(KV_SOURCE_DIR) + "/assets");
  eng::Input::Reset();
  eng::Input::SetScreenSize(540, 960);
  eng::Engine e;
  eng::InstallInputSystem();
  Kelvane::InstallGameSystems();
  Kelvane::Core::GameData = std::make_shared<Kelvane::GameData>();  // no bounce to "First"
  eng::NullRenderer null(540, 960);
  if (st.range(0) == 1) eng::UiSystem::SetRenderer(&null);
  eng::SceneManager::LoadScene("Arena_E");
  for (int i = 0; i < 120; ++i) e.Step(kDt);
  RunFrames(st, e);
  eng::UiSystem::SetRenderer(nullptr);
  Kelvane::Core::GameData.reset();
}
BENCHMARK(BM_ArenaSceneFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A screen with many widgets: a scroll view of `rows` rows (icon, two texts, a button with a
// label) in a vertical layout group, a grid of toggles and a slider, headless (second arg 0)
// or drawn into a null back end (1). Nothing changes between frames.
void BM_ManyWidgetsFrame(benchmark::State& st) {
  eng::Log::SetEcho(false);
  eng::Input::Reset();
  eng::Input::SetScreenSize(540, 960);
  eng::Engine e;
  eng::InstallInputSystem();
  eng::UiSystem::Install();
  eng::NullRenderer null(540, 960);
  if (st.range(1) == 1) eng::UiSystem::SetRenderer(&null);

  using eng::GameObject;
  using eng::Vector2;
  GameObject* canvas = eng::CreateUiObject("Canvas", nullptr);
  canvas->AddComponent<eng::Canvas>();
  canvas->AddComponent<eng::CanvasScaler>()->referenceResolution = {540, 960};
  GameObject* scroll = eng::CreateUiObject("Scroll", canvas, {500, 700});
  scroll->AddComponent<eng::Image>()->color = eng::Color(0.2f, 0.2f, 0.25f, 1);
  scroll->AddComponent<eng::Mask>();
  auto* sr = scroll->AddComponent<eng::ScrollRect>();
  GameObject* content = eng::CreateUiObject("Content", scroll, {500, 0});
  auto* crt = eng::RectTransform::Of(content);
  crt->SetAnchors({0, 1}, {1, 1});
  crt->SetPivot({0.5f, 1});
  auto* vl = content->AddComponent<eng::VerticalLayoutGroup>();
  vl->spacing = 6;
  vl->childForceExpandHeight = false;
  content->AddComponent<eng::ContentSizeFitter>()->verticalFit = eng::ContentSizeFitter::FitMode::PreferredSize;
  sr->content = crt;
  for (int i = 0; i < st.range(0); ++i) {
    GameObject* row = eng::CreateUiObject("Row" + std::to_string(i), content, {500, 80});
    row->AddComponent<eng::Image>()->color = eng::Color(0.3f, 0.3f, 0.35f, 1);
    auto* le = row->AddComponent<eng::LayoutElement>();
    le->preferredHeight = 80;
    auto* hl = row->AddComponent<eng::HorizontalLayoutGroup>();
    hl->padding = {8, 8, 8, 8};
    hl->spacing = 8;
    GameObject* icon = eng::CreateUiObject("Icon", row, {64, 64});
    icon->AddComponent<eng::Image>()->sprite = "Icons/row_icon";
    icon->AddComponent<eng::LayoutElement>()->preferredWidth = 64;
    GameObject* title = eng::CreateUiObject("Title", row, {200, 64});
    auto* t = title->AddComponent<eng::Text>();
    t->SetText("Quest number " + std::to_string(i));
    t->fontSize = 22;
    GameObject* reward = eng::CreateUiObject("Reward", row, {100, 64});
    reward->AddComponent<eng::Text>()->SetText(std::to_string(100 * i) + " coins");
    GameObject* btn = eng::CreateUiObject("Take", row, {120, 64});
    btn->AddComponent<eng::Image>()->color = eng::Color(0.2f, 0.7f, 0.3f, 1);
    btn->AddComponent<eng::Button>();
    GameObject* lbl = eng::CreateUiObject("Label", btn, {120, 64});
    eng::RectTransform::Of(lbl)->Stretch();
    lbl->AddComponent<eng::Text>()->SetText("Take");
    lbl->AddComponent<eng::Outline>();
  }
  GameObject* grid = eng::CreateUiObject("Grid", canvas, {500, 160});
  eng::RectTransform::Of(grid)->SetAnchoredPosition({0, -400});
  auto* gl = grid->AddComponent<eng::GridLayoutGroup>();
  gl->cellSize = {90, 70};
  auto* group = grid->AddComponent<eng::ToggleGroup>();
  for (int i = 0; i < 10; ++i) {
    GameObject* cell = eng::CreateUiObject("Tab" + std::to_string(i), grid);
    cell->AddComponent<eng::Image>();
    auto* tg = cell->AddComponent<eng::Toggle>();
    tg->SetGroup(group);
  }
  GameObject* slider = eng::CreateUiObject("Volume", canvas, {400, 30});
  eng::RectTransform::Of(slider)->SetAnchoredPosition({0, 420});
  slider->AddComponent<eng::Image>();
  slider->AddComponent<eng::Slider>()->SetValue(0.4f);

  for (int i = 0; i < 30; ++i) e.Step(kDt);
  RunFrames(st, e);
  eng::UiSystem::SetRenderer(nullptr);
  eng::UiSystem::Uninstall();
}
BENCHMARK(BM_ManyWidgetsFrame)->Args({60, 0})->Args({60, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kvbench

BENCHMARK_MAIN();
