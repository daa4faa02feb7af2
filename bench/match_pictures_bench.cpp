// What pictures cost a match frame: the whole game booted headless to the lobby, then the first
// arena played as a match (the fighters on their spawn points, the player throwing all the
// time, the gem grid, power-up stands, traps, the ring), drawn offscreen at 540 x 960 with every
// world look and sprite as its emoji picture, against the same frame with the emoji font turned
// off (every sprite a placeholder, every world look its plain shape). Goal: pictures cost no
// more than 10 % more frame time.
//
// BM_MatchDraw/<0|1>: one frame drawn again and again (the world view, then the interface), the
// game held still, so both draw the same frame; 0 = pictures, 1 = placeholders. Counters: pictures and picture draw calls of
// the world, sprites drawn, heap allocations per draw.
// BM_MatchFrame/<0|1>: whole engine frames (the match runs on and draws through the engine's
// hooks), 600 of them each.
//
// Heap allocations on this back end come from SDL's software rasteriser (temporary surfaces for
// blended triangles and scaled copies); the view and the renderer's own code make none (the
// headless figure is bench/frame_alloc_bench).
#define KV_COUNTING_ALLOCATOR_IMPL
#include "bench/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/Core.h"
#include "data/GameData.h"
#include "match/GameCore.h"
#include "match/GameStates.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/WorldView.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Emoji.h"
#include "platform/ui/UiSystem.h"
#include "profile/PlayerData.h"
#include "scenes/Scenes.h"
#include "ui/UICore.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kArena = 101;  // the first arena of the first world

// A game in a match, headless, with its own data folder (removed at the end). One for the
// whole program, so every benchmark draws the same match.
class MatchGame {
 public:
  MatchGame() {
    eng::Log::SetEcho(false);
    std::string dir = (std::filesystem::temp_directory_path() / "kvbench-match-XXXXXX").string();
    if (char* p = mkdtemp(dir.data())) dir_ = p;
    eng::Device::SetTestMode(true);
    eng::Device::Reset();
    eng::Device::SetDataDir(dir_);
    eng::PlayerPrefs::Open(dir_);
    eng::Resources::SetRoot(std::string(KV_SOURCE_DIR) + "/assets");
    eng::Resources::ClearCache();
    eng::Input::Reset();
    engine_ = std::make_unique<eng::Engine>();
    eng::InstallInputSystem();
    Kelvane::InstallGameSystems();
    eng::PlayerPrefs::SetInt("fs", 1);
    eng::PlayerPrefs::SetInt("FirstPlay", 1);
    eng::SceneManager::LoadScene("First");
  }
  ~MatchGame() {
    eng::Input::SetButton("Fire1", false);
    eng::UiSystem::SetRenderer(nullptr);
    engine_.reset();
    eng::PlayerPrefs::Close();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  // Boots to the lobby and starts the arena; the reason when it does not get there.
  std::string Start() {
    using namespace Kelvane;
    auto inLobby = [] {
      eng::Scene* s = eng::SceneManager::GetActiveScene();
      return Core::UI && Core::UI->state == UIState::Lobby && s && s->name() == "Lobby";
    };
    // Start-up also waits on a reader thread (wall-clock time): up to ten minutes of game time.
    if (!StepUntil(inLobby, 60 * 600)) return "the lobby was not reached";
    const ArenaData* arena = Core::GameData->Worlds.GetArena(Core::Player.NewBalance().l, kArena);
    if (!arena) return "the first arena is not in the data";
    GameCore::TargetGameMode = GameMode::Arena;
    GameCore::CurrentArenaData = *arena;
    Core::StartGame(false);
    auto inGame = [] { return GameCore::IsHere() && GameCore::States && GameCore::States->state == GameState::Game; };
    if (!StepUntil(inGame, 60 * 30)) return "the match did not start";
    // The player throws all the time: weapons in flight in every frame.
    eng::Input::SetButton("Fire1", true);
    StepUntil([] { return false; }, 50);
    return {};
  }
  eng::Engine& engine() { return *engine_; }

 private:
  template <typename F>
  bool StepUntil(F done, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      if (!engine_->Step(kDt)) return false;
    }
    return done();
  }
  std::string dir_;
  std::unique_ptr<eng::Engine> engine_;
};

MatchGame* gGame = nullptr;
std::string gWhy;

// An offscreen renderer whose sprites are pictures, or placeholders (the emoji font turned off
// while it first looks them up, and while it draws).
struct Screen {
  explicit Screen(bool placeholders) {
    eng::EmojiFont::SetDisabledForTesting(placeholders);
    sdl = eng::SdlRenderer::CreateOffscreen(540, 960);
  }
  ~Screen() { eng::EmojiFont::SetDisabledForTesting(false); }
  std::unique_ptr<eng::SdlRenderer> sdl;
};

bool Ready(benchmark::State& state, const Screen& screen, bool placeholders) {
  if (!gWhy.empty()) {
    state.SkipWithError(gWhy.c_str());
    return false;
  }
  if (!placeholders && !eng::EmojiFont::Available()) {
    state.SkipWithError("colour emoji font not installed");
    return false;
  }
  if (!screen.sdl) {
    state.SkipWithError("no offscreen renderer");
    return false;
  }
  return true;
}

void BM_MatchDraw(benchmark::State& state) {
  const bool placeholders = state.range(0) == 1;
  Screen screen(placeholders);
  if (!Ready(state, screen, placeholders)) return;
  eng::SdlRenderer& sdl = *screen.sdl;
  eng::WorldView::Stats st;
  int drawn = 0;
  auto frame = [&] {
    sdl.BeginFrame(eng::Color::black());
    st = eng::WorldView::Draw(sdl);
    eng::UiSystem::LayoutAll();
    drawn = eng::UiSystem::Draw(sdl);
    sdl.EndFrame();
  };
  for (int i = 0; i < 3; ++i) frame();  // pictures and texts made
  kvbench::AllocCounter::CountThisThread();
  const kvbench::AllocCounts before = kvbench::AllocCounter::Now();
  for (auto _ : state) frame();
  const kvbench::AllocCounts d = kvbench::AllocCounter::Since(before);
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(d.allocations), benchmark::Counter::kAvgIterations);
  state.counters["world_sprites"] = st.sprites;
  state.counters["world_pictures"] = st.pictures;
  state.counters["picture_calls"] = st.pictureCalls;
  state.counters["ui_graphics"] = drawn;
}
BENCHMARK(BM_MatchDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MatchFrame(benchmark::State& state) {
  const bool placeholders = state.range(0) == 1;
  Screen screen(placeholders);
  if (!Ready(state, screen, placeholders)) return;
  eng::UiSystem::SetRenderer(screen.sdl.get());
  for (int i = 0; i < 3; ++i) gGame->engine().Step(kDt);
  for (auto _ : state)
    if (!gGame->engine().Step(kDt)) state.SkipWithError("the engine stopped");
  state.counters["world_pictures"] = eng::WorldView::lastStats().pictures;
  eng::UiSystem::SetRenderer(nullptr);
}
BENCHMARK(BM_MatchFrame)->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  auto game = std::make_unique<MatchGame>();
  gGame = game.get();
  gWhy = game->Start();
  benchmark::RunSpecifiedBenchmarks();
  gGame = nullptr;
  game.reset();
  benchmark::Shutdown();
  return 0;
}
