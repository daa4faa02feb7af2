// What a full arena match costs a frame: the booted game plays an Arena match in the largest
// arena scene (Arena_E, arena 105) with the local player on the autopilot, as many bots as any
// arena scene holds at once (the battle royale's count, which is also the largest arena target
// less the player), a gem on every cell of that arena's gem grid and every pooled projectile of
// the weapons the fighters hold in flight. Run from the repository root (scripts/bench does).
//
// Measured per frame (one Engine::Step, 1/60 s of game time, plus this program's top-up of the
// projectiles): the median and the 99th percentile of the wall-clock time, the heap allocations
// of the steady frames (a counting allocator is linked into this program) and the frames
// simulated per second; headless (arg 0), or drawing the world and the interface offscreen
// (arg 1).
//
// Everything is the game's own: the gems are the spawner's grid (filled on every cell the
// navigation mesh allows, refilled as the fighters collect them) and the projectiles are real
// thrown weapons (their bodies, contacts and hits), every pooled projectile of the weapons the
// fighters hold but one per fighter (kept for the fighters' own throws): each one that comes
// back to its pool is thrown again at once from a fighter.
// The fighters' health is topped up every frame, so that no death ends the match while it is
// measured (the brains still fight, throw and hit).
//
// The match starts on the same lobby frame with the same random state every run, so every run
// plays the same match (the "where" counter, a sum of the fighters' places at the end, shows it).
//
// Also measured: a plain match of 1, 5, 6, 14 and 32 fighters (the player and bots, no gem grid
// or extra projectiles), with the cost per fighter; and the frames that start a match, from the
// tap on Play to the first second of play (each frame's CPU time and allocations).
#define KV_COUNTING_ALLOCATOR_IMPL
#include "bench/CountingAllocator.h"
#include "bench/BootedGame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/Core.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "data/WeaponsData.h"
#include "match/Autopilot.h"
#include "match/BotsManager.h"
#include "core/PoolController.h"
#include "core/Utils.h"
#include "platform/engine/Time.h"
#include "match/CharSkin.h"
#include "match/CharWeapon.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameStates.h"
#include "match/MatchPieces.h"
#include "match/PerksProgress.h"
#include "platform/render/SdlRenderer.h"
#include "platform/ui/UiSystem.h"
#include "profile/PlayerData.h"

namespace {

using namespace Kelvane;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kArenaId = 105;  // its first scene is Arena_E, the largest floor
// The lobby frame on which the match starts (start-up reaches the lobby well before) and the
// random seed it starts with.
constexpr int64_t kStartFrame = 3600;
constexpr uint32_t kSeed = 12345;

// The projectiles of one weapon look: its pool and the fighters who hold that weapon.
struct ProjectilePool {
  PoolController* pool = nullptr;
  std::vector<eng::Ref<Character>> throwers;
  size_t kept = 0;  // how many this program keeps in flight
};

struct FullMatch {
  kvbench::BootedGame game;
  eng::Engine* engine = game.engine.get();
  std::vector<ProjectilePool> projectiles;
  int bots = 0, gems = 0, inFlight = 0;
  size_t throwCount = 0;
  std::string error;

  // 0: the full arena (its bots' count, the gem grid, the pools' projectiles); else a plain
  // match of this many fighters.
  int fighters = 0;
  int savedBotsNumber = -1;

  explicit FullMatch(int fighterCount = 0) : fighters(fighterCount) { eng::Input::SetScreenSize(540, 960); }
  ~FullMatch() {
    Autopilot::SetEnabled(false);
    if (savedBotsNumber >= 0 && Core::GameSettings) Core::GameSettings->Bots.BotsNumber = savedBotsNumber;
  }

  // Boots to the lobby and waits there until the start frame; then the match may start.
  bool ToLobby() {
    // Start-up also waits on a reader thread: up to ten minutes of game time.
    if (!runUntil([this] { return game.InLobby(); }, 600)) return fail("no lobby");
    // The same match every run, however long start-up took: the match starts on the same frame
    // (the same game time) with the same random state.
    while (eng::Time::frameCount() < kStartFrame)
      if (!engine->Step(kDt)) return fail("the engine stopped in the lobby");
    eng::Random::InitState(kSeed);
    Utils::rng().Seed(kSeed);
    return true;
  }

  // Asks for the match (arena 105, the autopilot playing).
  bool AskForMatch() {
    const ArenaData* arena = Core::GameData->Worlds.GetArena(Core::Player.NewBalance().l, kArenaId);
    if (!arena) return fail("no arena 105");
    GameCore::TargetGameMode = GameMode::Arena;
    GameCore::CurrentArenaData = *arena;
    if (fighters > 0 && Core::GameSettings) {
      savedBotsNumber = Core::GameSettings->Bots.BotsNumber;
      Core::GameSettings->Bots.BotsNumber = fighters - 1;
    }
    Autopilot::SetEnabled(true);
    Core::StartGame(false);
    return true;
  }

  static bool Playing() { return GameCore::IsHere() && GameCore::States && GameCore::States->state == GameState::Game; }

  template <typename F>
  bool runUntil(F done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) {
      if (GameCore::IsHere()) keepEveryoneAlive();
      if (!engine->Step(kDt)) return false;
    }
    return done();
  }

  bool Start() {
    if (!ToLobby() || !AskForMatch()) return false;
    if (!runUntil(&Playing, 10)) return fail("the match did not start");
    // As many bots as a match in an arena scene has at once (or the fighters asked for).
    const BotsSettings& counts = Core::GameSettings->Bots;
    int most = counts.BotsNumberBattleRoyale;
    for (const LeagueData& league : Core::GameData->Worlds.leagues)
      for (const WorldData& w : league.worlds)
        for (const ArenaData& a : w.arenas) most = std::max(most, a.targetBotsNumber - 1);
    if (fighters > 0) most = fighters - 1;
    while (GameCore::Bots->BotsNumber() < most) GameCore::Bots->SpawnBot();
    bots = GameCore::Bots->BotsNumber();
    if (fighters == 0) placeGems();
    if (!runUntil([] { return GameCore::Bots->SpawnedBotsNumber() == GameCore::Bots->BotsNumber(); }, 2))
      return fail("the bots did not spawn");
    if (fighters == 0) launchProjectiles();
    // Warm up: the brains have paths, the pools and caches are filled.
    for (int i = 0; i < 600; ++i) Frame();
    return error.empty();
  }

  bool fail(const char* why) {
    error = why;
    return false;
  }

  // The spawner's grid on every even cell near the navigation mesh (as many attempts as it
  // takes; the refill keeps it so).
  void placeGems() {
    BonusesSpawner* b = GameCore::Bonuses.get();
    if (!b) return;
    b->MaxBonuses = BonusesSpawner::kMaxBonuses;
    for (int before = -1; before != b->pointsNumber;) {
      before = b->pointsNumber;
      b->prewarm();
    }
    gems = b->pointsNumber;
  }

  // Every projectile of the weapons the fighters hold, in flight.
  void launchProjectiles() {
    for (const eng::Ref<Character>& c : GameCore::PlayersInRoom) {
      if (!c || !c->weapon || !c->weapon->chosenSlot().view) continue;
      const std::string& t = c->weapon->chosenSlot().view->bulletPrefab;
      auto it = Core::Instance->pools.find(t);
      if (t.empty() || it == Core::Instance->pools.end() || !it->second) continue;
      PoolController* pool = it->second.get();
      auto same = std::find_if(projectiles.begin(), projectiles.end(), [&](const ProjectilePool& p) { return p.pool == pool; });
      if (same == projectiles.end()) same = projectiles.insert(projectiles.end(), ProjectilePool{pool, {}});
      same->throwers.emplace_back(c.get());
    }
    // One projectile per fighter stays in the pool for the fighter's own throws (a pool with
    // nothing left grows).
    for (ProjectilePool& p : projectiles)
      p.kept = p.pool->instanses.size() > p.throwers.size() ? p.pool->instanses.size() - p.throwers.size() : 0;
    topUpProjectiles();
  }

  // Each free projectile of those pools leaves again from the next of its weapon's fighters, in
  // a direction of its own (the golden angle apart).
  void topUpProjectiles() {
    inFlight = 0;
    for (ProjectilePool& p : projectiles) {
      const PoolController& pool = *p.pool;
      size_t out = 0;
      for (size_t i = 0; i < pool.instanses.size(); ++i) out += !pool.isFree[i] && pool.instanses[i];
      for (; out < p.kept; ++throwCount) {
        Character* c = p.throwers[throwCount % p.throwers.size()].get();
        if (!c || !c->Spawned || c->isDead() || !c->skin) {
          ++throwCount;  // the next fighter's turn next frame
          break;
        }
        const float a = static_cast<float>(throwCount) * 2.399f;
        const eng::Vector3 from = c->transform()->position();
        if (!c->skin->spawnBullet({std::cos(a), 0, std::sin(a)}, from, from, c->transform()->rotation(),
                                  c->weapon->chosenSlot(), c, nullptr, 1))
          break;
        ++out;
      }
      inFlight += static_cast<int>(out);
    }
  }

  // Nobody dies while the match is measured (no hit takes a billion).
  static void keepEveryoneAlive() {
    constexpr int64_t kHealth = 1000000000;
    for (const eng::Ref<Character>& c : GameCore::PlayersInRoom)
      if (c && c->perksProgress && !c->isDead()) c->perksProgress->health = c->perksProgress->maxHealth = kHealth;
  }

  // The fighters' levels and experience, summed.
  struct Progress {
    int64_t levels = 0, exp = 0;
  };
  static Progress Now() {
    Progress p;
    for (const eng::Ref<Character>& c : GameCore::PlayersInRoom)
      if (c && c->perksProgress) {
        p.levels += c->perksProgress->gameLevel;
        p.exp += c->perksProgress->gameExp;
      }
    return p;
  }

  // A sum of the fighters' places, to compare runs.
  static double Where() {
    double sum = 0;
    for (const eng::Ref<Character>& c : GameCore::PlayersInRoom)
      if (c) {
        const eng::Vector3 p = c->transform()->position();
        sum += static_cast<double>(p.x) * 3 + static_cast<double>(p.z);
      }
    return sum;
  }

  bool Frame() {
    keepEveryoneAlive();
    topUpProjectiles();
    return engine->Step(kDt);
  }
};

__attribute__((noinline)) void RunMatchFrames(benchmark::State& st, FullMatch& m) {
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(st.max_iterations));
  kvbench::AllocCounter::CountThisThread();
  const kvbench::AllocCounts before = kvbench::AllocCounter::Now();
  // Frames where a fighter levelled up, and where one picked something up (experience grew
  // without a new level), are also counted apart: how many, and the most allocations of one.
  struct Kind {
    int frames = 0;
    uint64_t most = 0;
    void Add(uint64_t allocs) {
      ++frames;
      most = std::max(most, allocs);
    }
  } levelUps, pickups;
  FullMatch::Progress was = FullMatch::Now();
  for (auto _ : st) {
    const kvbench::AllocCounts frameStart = kvbench::AllocCounter::Now();
    const auto t0 = std::chrono::steady_clock::now();
    if (!m.Frame()) st.SkipWithError("the engine stopped");
    const auto t1 = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    const uint64_t allocs = kvbench::AllocCounter::Since(frameStart).allocations;
    const FullMatch::Progress now = FullMatch::Now();
    if (now.levels > was.levels) levelUps.Add(allocs);
    else if (now.exp != was.exp) pickups.Add(allocs);
    was = now;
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
  st.counters["levelups"] = levelUps.frames;
  st.counters["levelup_allocs_max"] = static_cast<double>(levelUps.most);
  st.counters["pickups"] = pickups.frames;
  st.counters["pickup_allocs_max"] = static_cast<double>(pickups.most);
  st.counters["bots"] = m.bots;
  st.counters["gems"] = m.gems;
  st.counters["projectiles"] = m.inFlight;
  // Where the fighters ended: the same figure on every run of the same build.
  st.counters["where"] = m.Where();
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

// A plain match of N fighters (the player and N - 1 bots) in the same arena, headless.
void BM_MatchFighters(benchmark::State& st) {
  FullMatch m(static_cast<int>(st.range(0)));
  if (!m.Start()) {
    std::fprintf(stderr, "match: %s\n", m.error.c_str());
    st.SkipWithError(m.error.c_str());
    return;
  }
  RunMatchFrames(st, m);
  st.counters["fighters"] = static_cast<double>(st.range(0));
  st.counters["us/fighter"] = st.counters["median_us"] / static_cast<double>(st.range(0));
}
BENCHMARK(BM_MatchFighters)->Arg(1)->Arg(5)->Arg(6)->Arg(14)->Arg(32)->Iterations(1800)->Unit(benchmark::kMicrosecond);

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The frames that start a full arena match: from the tap on Play in the lobby (the Loading
// screen, the scene load, the match's set-up and its bots) to the first second of play. Each
// frame's CPU time on this thread; the longest, and the allocations of that frame and of all.
void BM_MatchStartFrames(benchmark::State& st) {
  double longest = 0, total = 0;
  uint64_t longestAllocs = 0, allAllocs = 0;
  int frames = 0;
  for (auto _ : st) {
    FullMatch m;
    if (!m.ToLobby()) {
      st.SkipWithError(m.error.c_str());
      return;
    }
    kvbench::AllocCounter::CountThisThread();
    int afterStart = -1;
    bool asked = false;
    for (int i = 0; i < 20 * 60 && afterStart < 60; ++i) {
      const kvbench::AllocCounts before = kvbench::AllocCounter::Now();
      const double t0 = ThreadCpuMs();
      if (!asked) asked = m.AskForMatch();  // the tap: its frame counts
      if (!m.engine->Step(kDt)) break;
      const double ms = ThreadCpuMs() - t0;
      const uint64_t allocs = kvbench::AllocCounter::Since(before).allocations;
      ++frames;
      total += ms;
      allAllocs += allocs;
      if (ms > longest) {
        longest = ms;
        longestAllocs = allocs;
      }
      if (afterStart >= 0 || FullMatch::Playing()) ++afterStart;
    }
    if (afterStart < 0) st.SkipWithError("the match did not start");
  }
  st.counters["longest_ms"] = longest;
  st.counters["longest_allocs"] = static_cast<double>(longestAllocs);
  st.counters["frames"] = frames;
  st.counters["cpu_ms"] = total;
  st.counters["allocs"] = static_cast<double>(allAllocs);
}
BENCHMARK(BM_MatchStartFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
