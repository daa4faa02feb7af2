// The soak run: whole unattended headless games, as the executable plays them from a first
// start (the autopilot in matches and in the lobby), one per seed, each an hour of game time at
// the default frame time. Every game minute it samples the resident memory, the live engine
// objects, the pooled objects, the textures of the offscreen renderer (the screen is drawn
// twice a game second), and the player's progress: matches, level, worlds reached, coins and gems,
// saves written. It reports the samples, whether anything grows after the first ten minutes,
// every error line, whether the saved record loads at the end, and a balance table of every
// arena over all seeds (matches, wins, the player's deaths, median match length).
//
// Environment: KV_SOAK_SECONDS (game seconds per seed, default 3600), KV_SOAK_SEEDS (default
// "3 5 7"). The verdicts are counters: grows (1 when a figure's fitted rise from minute ten to
// the end passes its allowance: memory 5 %, objects 2 %, pooled 3 %, textures 5 % of its
// mean), errors, record_loads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "BootedGame.h"
#include "app/Run.h"
#include "core/Core.h"
#include "core/PoolController.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/PUNConnection.h"
#include "platform/device/AtomicFile.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/render/Screenshots.h"
#include "profile/LocalSave.h"
#include "profile/PlayerData.h"

namespace {

using Kelvane::Core;
using Kelvane::GameCore;

double envNumber(const char* name, double fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atof(v) : fallback;
}

std::vector<uint32_t> seeds() {
  const char* v = std::getenv("KV_SOAK_SEEDS");
  std::istringstream in(v && *v ? v : "3 5 7");
  std::vector<uint32_t> out;
  for (uint32_t s; in >> s;) out.push_back(s);
  return out;
}

long rssKb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

std::map<std::string, size_t> poolSizes() {
  std::map<std::string, size_t> sizes;
  if (Core* core = Core::Instance.get())
    for (const auto& [name, pool] : core->pools)
      if (pool) sizes[name] = pool->instanses.size();
  return sizes;
}

size_t pooled() {
  size_t n = 0;
  if (Core* core = Core::Instance.get())
    for (const auto& [name, pool] : core->pools)
      if (pool) n += pool->instanses.size();
  return n;
}

// The worlds of the player's league whose first arena is open.
int worldsReached() {
  if (!Core::GameData) return 0;
  const auto& leagues = Core::GameData->Worlds.leagues;
  const size_t league = static_cast<size_t>(Core::Player.CurrentLeagueIndex());
  if (league >= leagues.size()) return 0;
  int n = 0;
  for (const Kelvane::WorldData& world : leagues[league].worlds)
    if (!world.arenas.empty() && Core::Player.IsArenaUnlocked(world.arenas.front().id)) ++n;
  return n;
}

struct Sample {
  int minute;
  long rss;
  size_t objects, pools, textures;
  int matches, level, worlds;
  int64_t coins, gems;
  int saves;
};

// One match as the soak saw it.
struct Match {
  int arena;  // 0: the tutorial
  bool won;
  int deaths;
  double seconds;
};

// Follows the matches frame by frame: a match begins with a new match core and ends when the
// game ends (or the core goes).
struct MatchWatch {
  std::vector<Match> done;
  const GameCore* core = nullptr;
  Match current{};
  double startedAt = 0;
  bool wasDead = false;

  void Frame(double now) {
    const GameCore* here = GameCore::Instance.get();
    const Kelvane::Character* me = GameCore::Me.get();
    if (core && (here != core || Kelvane::PUNConnection::GameEnded)) {
      current.won = me && here == core && !me->isDead();
      current.seconds = now - startedAt;
      done.push_back(current);
      core = nullptr;
    }
    if (!core && here && me && !Kelvane::PUNConnection::GameEnded) {
      core = here;
      current = {};
      current.arena = GameCore::TutorialGame || !GameCore::CurrentArenaData ? 0 : GameCore::CurrentArenaData->id;
      startedAt = now;
      wasDead = false;
    }
    if (core && me) {
      const bool dead = me->isDead();
      if (dead && !wasDead) ++current.deaths;
      wasDead = dead;
    }
  }
};

// The screen is drawn offscreen this often (game seconds), so the renderer's texture caches
// age as a window's would (a text unused for 120 drawn frames is dropped, a picture after 600).
constexpr double kDrawEvery = 0.5;

std::atomic<int> g_saves{0};
std::vector<Match> g_allMatches;

// Growth after the first ten minutes: the least-squares line through the samples from minute
// ten on, as its rise over that window relative to the window's mean (a leak shows as a
// slope; what is on screen or in play at a sample only scatters the points).
template <typename F>
double rise(const std::vector<Sample>& s, F value) {
  constexpr size_t kSettled = 10;  // minutes
  if (s.size() < kSettled + 3) return 0;
  double n = 0, st = 0, sy = 0, stt = 0, sty = 0;
  for (size_t i = kSettled; i < s.size(); ++i) {
    const double t = static_cast<double>(i), y = value(s[i]);
    n += 1;
    st += t;
    sy += y;
    stt += t * t;
    sty += t * y;
  }
  const double slope = (n * sty - st * sy) / (n * stt - st * st);
  const double mean = sy / n;
  return mean > 0 ? slope * static_cast<double>(s.size() - 1 - kSettled) / mean : 0;
}

void BM_Soak(benchmark::State& state, uint32_t seed) {
  const double seconds = envNumber("KV_SOAK_SECONDS", 3600);
  std::vector<Sample> samples;
  std::vector<std::string> errors;
  bool loads = false;
  std::map<std::string, size_t> poolsAt10, poolsAtEnd;
  for (auto _ : state) {
    kvbench::TempData data, shots;
    samples.clear();
    errors.clear();
    MatchWatch watch;
    g_saves = 0;
    Kelvane::ThreadSaver::BeforeWrite = [] { ++g_saves; };
    const int sink = eng::Log::AddSink([&errors](const eng::LogLine& line) {
      static std::mutex m;  // the save worker logs too
      std::lock_guard<std::mutex> lock(m);
      if (line.level == eng::LogLevel::Error && errors.size() < 50) errors.push_back(line.text);
    });
    eng::Log::SetEcho(false);
    app::Options o;
    o.headless = true;
    o.seconds = seconds;
    o.seed = seed;
    o.dataDir = data.path;
    o.assets = std::string(KV_SOURCE_DIR) + "/assets";
    o.screenshotEvery = 600;  // a look at the game every ten minutes
    o.screenshotDir = shots.path;
    app::RunHooks hooks;
    const int64_t perMinute = app::HeadlessFrames(60, o.dt);
    const int64_t perDraw = app::HeadlessFrames(kDrawEvery, o.dt);
    hooks.beforeFrame = [&](int64_t frame) {
      watch.Frame(static_cast<double>(frame) * o.dt);
      if (frame % perDraw == 0) eng::DrawScreenshotFrame();
      if (frame % perMinute != 0) return;
      if (frame / perMinute == 10) poolsAt10 = poolSizes();
      poolsAtEnd = poolSizes();
      Kelvane::PlayerBalanceNew& b = Core::Player.NewBalance();
      samples.push_back({static_cast<int>(frame / perMinute), rssKb(), eng::ObjectTable::LiveCount(), pooled(),
                         eng::Screenshots::TexturesHeld(), static_cast<int>(watch.done.size()), b.Level() + 1,
                         worldsReached(), Core::Player.GetMoney(Kelvane::MoneyType::Soft),
                         Core::Player.GetMoney(Kelvane::MoneyType::Hard), g_saves.load()});
    };
    const int rc = app::RunGame(o, hooks);
    eng::Log::RemoveSink(sink);
    Kelvane::ThreadSaver::BeforeWrite = nullptr;
    eng::Log::SetEcho(true);
    if (rc != 0) state.SkipWithError("the game run failed");
    const std::optional<std::string> text = eng::ReadFile(data.path + "/" + Kelvane::PlayerData::kSaveFileName, Kelvane::PlayerData::kMaxSaveFileBytes);
    Kelvane::PlayerData saved;
    loads = text && Kelvane::PlayerData::ParseSaveText(*text, saved);
    g_allMatches.insert(g_allMatches.end(), watch.done.begin(), watch.done.end());
  }

  std::printf("\nseed %u: minute  rss_kb  objects  pooled  textures  matches  level  worlds  coins  gems  saves\n", seed);
  for (const Sample& s : samples)
    std::printf("        %6d %7ld %8zu %7zu %9zu %8d %6d %7d %6lld %5lld %6d\n", s.minute, s.rss, s.objects, s.pools,
                s.textures, s.matches, s.level, s.worlds, static_cast<long long>(s.coins),
                static_cast<long long>(s.gems), s.saves);
  for (const std::string& e : errors) std::printf("seed %u error: %s\n", seed, e.c_str());
  for (const auto& [name, size] : poolsAtEnd)
    if (poolsAt10.count(name) && poolsAt10[name] != size)
      std::printf("seed %u: pool %s grew from %zu (minute 10) to %zu\n", seed, name.c_str(), poolsAt10[name], size);
  // The allowed rise from minute ten to the end, as a share of the mean.
  const double rss = rise(samples, [](const Sample& s) { return static_cast<double>(s.rss); });
  const double objects = rise(samples, [](const Sample& s) { return static_cast<double>(s.objects); });
  const double pools = rise(samples, [](const Sample& s) { return static_cast<double>(s.pools); });
  const double textures = rise(samples, [](const Sample& s) { return static_cast<double>(s.textures); });
  std::printf("seed %u: rise after minute 10 (share of the mean): rss %+.3f, objects %+.3f, pooled %+.3f, textures %+.3f\n",
              seed, rss, objects, pools, textures);
  const bool growth = rss > 0.05 || objects > 0.02 || pools > 0.03 || textures > 0.05;
  if (!samples.empty()) {
    const Sample& last = samples.back();
    state.counters["matches"] = last.matches;
    state.counters["level"] = last.level;
    state.counters["worlds"] = last.worlds;
    state.counters["coins"] = static_cast<double>(last.coins);
    state.counters["gems"] = static_cast<double>(last.gems);
    state.counters["saves"] = last.saves;
  }
  long peak = 0;
  for (const Sample& s : samples) peak = std::max(peak, s.rss);
  state.counters["peak_rss_kb"] = static_cast<double>(peak);
  state.counters["grows"] = growth ? 1 : 0;
  state.counters["errors"] = static_cast<double>(errors.size());
  state.counters["record_loads"] = loads ? 1 : 0;
}

// The balance table of every arena over the seeds run so far.
void printBalance() {
  std::map<int, std::vector<Match>> byArena;
  for (const Match& m : g_allMatches) byArena[m.arena].push_back(m);
  std::printf("\narena     matches  wins  deaths  median_s\n");
  for (auto& [arena, list] : byArena) {
    std::vector<double> lengths;
    int wins = 0, deaths = 0;
    for (const Match& m : list) {
      lengths.push_back(m.seconds);
      wins += m.won ? 1 : 0;
      deaths += m.deaths;
    }
    std::sort(lengths.begin(), lengths.end());
    const size_t n = lengths.size();
    const double median = n % 2 ? lengths[n / 2] : (lengths[n / 2 - 1] + lengths[n / 2]) / 2;
    std::printf("%-9s %7zu %5d %7d %9.1f\n", arena ? std::to_string(arena).c_str() : "tutorial", n, wins, deaths,
                median);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (uint32_t seed : seeds())
    benchmark::RegisterBenchmark(("soak/seed:" + std::to_string(seed)).c_str(), BM_Soak, seed)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  printBalance();
  benchmark::Shutdown();
  return 0;
}
