// What a full arena match costs a frame: the booted game plays an Arena match in the largest
// arena scene (Arena_E, arena 105) with the local player on the autopilot, as many bots as any
// arena scene holds at once (the battle royale's count, which is also the largest arena target
// less the player), a gem on every cell of that arena's gem grid and every pooled projectile of
// the weapons the fighters hold in flight. Run from the repository root (scripts/bench does).
//
// Measured per frame (one Engine::Step plus the projectiles' flight, 1/60 s of game time):
// the median and the 99th percentile of the wall-clock time, the heap allocations of the
// steady frames (a counting allocator is linked into this program) and the frames simulated per
// second; headless (arg 0), or drawing the world and the interface offscreen (arg 1).
//
// Stand-ins until the pickups and the weapons are in: the gems are the pooled gem objects
// placed on the grid (drawn, not picked up), and the projectiles are the pooled projectile
// objects moved along their throws by this program (drawn with their trails, no bodies).
#define KV_COUNTING_ALLOCATOR_IMPL
#include "bench/CountingAllocator.h"
#include "bench/BootedGame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/Core.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "data/WeaponsData.h"
#include "match/Autopilot.h"
#include "match/BotsManager.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameStates.h"
#include "match/MatchPieces.h"
#include "platform/render/SdlRenderer.h"
#include "platform/ui/UiSystem.h"
#include "profile/PlayerData.h"

namespace {

using namespace Kelvane;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kArenaId = 105;  // its first scene is Arena_E, the largest floor

// A thrown weapon stand-in: one pooled projectile object flying from its thrower.
struct Flight {
  eng::GameObject* object;
  eng::Ref<Character> owner;
  eng::Vector3 from, direction;
  float travelled = 0;
};

struct FullMatch {
  kvbench::BootedGame game;
  eng::Engine* engine = game.engine.get();
  std::vector<Flight> flights;
  int bots = 0, gems = 0;
  std::string error;

  FullMatch() { eng::Input::SetScreenSize(540, 960); }
  ~FullMatch() { Autopilot::SetEnabled(false); }

  template <typename F>
  bool runUntil(F done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i)
      if (!engine->Step(kDt)) return false;
    return done();
  }

  bool Start() {
    // Start-up also waits on a reader thread: up to ten minutes of game time.
    if (!runUntil([this] { return game.InLobby(); }, 600)) return fail("no lobby");
    const ArenaData* arena = Core::GameData->Worlds.GetArena(Core::Player.NewBalance().l, kArenaId);
    if (!arena) return fail("no arena 105");
    GameCore::TargetGameMode = GameMode::Arena;
    GameCore::CurrentArenaData = *arena;
    Autopilot::SetEnabled(true);
    Core::StartGame(false);
    if (!runUntil([] { return GameCore::IsHere() && GameCore::States && GameCore::States->state == GameState::Game; }, 10))
      return fail("the match did not start");
    // As many bots as a match in an arena scene has at once.
    const BotsSettings& counts = Core::GameSettings->Bots;
    int most = counts.BotsNumberBattleRoyale;
    for (const LeagueData& league : Core::GameData->Worlds.leagues)
      for (const WorldData& w : league.worlds)
        for (const ArenaData& a : w.arenas) most = std::max(most, a.targetBotsNumber - 1);
    while (GameCore::Bots->BotsNumber() < most) GameCore::Bots->SpawnBot();
    bots = GameCore::Bots->BotsNumber();
    placeGems();
    if (!runUntil([] { return GameCore::Bots->SpawnedBotsNumber() == GameCore::Bots->BotsNumber(); }, 2))
      return fail("the bots did not spawn");
    launchProjectiles();
    // Warm up: the brains have paths, the pools and caches are filled.
    for (int i = 0; i < 600; ++i) Frame();
    return error.empty();
  }

  bool fail(const char* why) {
    error = why;
    return false;
  }

  // A gem on every even cell between the gem corners.
  void placeGems() {
    const Corners& c = GameCore::Bonuses->corners;
    if (!c.leftBottom || !c.rightTop) return;
    const std::string& gem = Core::GameSettings->Prefabs.pointPrefabs.front();
    const eng::Vector3 lb = c.leftBottom->position(), rt = c.rightTop->position();
    auto even = [](float v) { int i = static_cast<int>(std::ceil(v)); return i % 2 == 0 ? i : i + 1; };
    for (int x = even(lb.x); x <= static_cast<int>(rt.x); x += 2)
      for (int z = even(lb.z); z <= static_cast<int>(rt.z); z += 2)
        if (eng::GameObject* g = Core::GetFromPool(gem)) {
          g->transform()->SetPosition({static_cast<float>(x), 0, static_cast<float>(z)});
          ++gems;
        }
  }

  // Every pooled projectile of every weapon a fighter holds, in flight from its fighters.
  void launchProjectiles() {
    std::vector<Character*> fighters;
    for (const eng::Ref<Character>& c : GameCore::PlayersInRoom)
      if (c) fighters.push_back(c.get());
    std::vector<std::string> templates;
    for (Character* c : fighters) {
      const std::string& t = Core::WeaponsData->GetView(c->WeaponId()).bulletPrefab;
      if (!t.empty() && std::find(templates.begin(), templates.end(), t) == templates.end()) templates.push_back(t);
    }
    size_t k = 0;
    for (const std::string& t : templates)
      for (int i = 0; i < 20; ++i) {
        eng::GameObject* g = Core::GetFromPool(t);
        if (!g) break;
        Character* owner = fighters[k++ % fighters.size()];
        const float a = static_cast<float>(k) * 2.399f;
        flights.push_back({g, owner, owner->transform()->position(), {std::cos(a), 0, std::sin(a)},
                           static_cast<float>(i % 9)});
      }
  }

  void flyProjectiles() {
    const float travel = Core::WeaponsData->baseBulletTravelDistance;
    for (Flight& f : flights) {
      f.travelled += 8 * kDt;
      if (f.travelled > travel) {
        f.travelled = 0;
        if (f.owner) f.from = f.owner->transform()->position();
      }
      f.object->transform()->SetPosition(f.from + f.direction * f.travelled);
    }
  }

  bool Frame() {
    flyProjectiles();
    return engine->Step(kDt);
  }
};

__attribute__((noinline)) void RunMatchFrames(benchmark::State& st, FullMatch& m) {
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(st.max_iterations));
  kvbench::AllocCounter::CountThisThread();
  const kvbench::AllocCounts before = kvbench::AllocCounter::Now();
  for (auto _ : st) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!m.Frame()) st.SkipWithError("the engine stopped");
    const auto t1 = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  const kvbench::AllocCounts d = kvbench::AllocCounter::Since(before);
  std::sort(micros.begin(), micros.end());
  double sum = 0;
  for (double v : micros) sum += v;
  auto at = [&](double q) { return micros[std::min(micros.size() - 1, static_cast<size_t>(q * static_cast<double>(micros.size())))]; };
  st.counters["median_us"] = at(0.5);
  st.counters["p99_us"] = at(0.99);
  st.counters["sim_fps"] = sum > 0 ? 1e6 * static_cast<double>(micros.size()) / sum : 0;
  st.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(d.allocations), benchmark::Counter::kAvgIterations);
  st.counters["bots"] = m.bots;
  st.counters["gems"] = m.gems;
  st.counters["projectiles"] = static_cast<double>(m.flights.size());
}

void BM_FullArenaMatchFrame(benchmark::State& st) {
  const bool draw = st.range(0) == 1;
  std::unique_ptr<eng::SdlRenderer> offscreen;
  FullMatch m;
  if (draw) {
    offscreen = eng::SdlRenderer::CreateOffscreen(540, 960);
    if (!offscreen) {
      st.SkipWithError("no offscreen renderer");
      return;
    }
    eng::UiSystem::SetRenderer(offscreen.get());
  }
  if (!m.Start()) {
    std::fprintf(stderr, "match: %s\n", m.error.c_str());
    st.SkipWithError(m.error.c_str());
    eng::UiSystem::SetRenderer(nullptr);
    return;
  }
  RunMatchFrames(st, m);
  eng::UiSystem::SetRenderer(nullptr);
}
BENCHMARK(BM_FullArenaMatchFrame)->Arg(0)->Arg(1)->Iterations(1800)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
