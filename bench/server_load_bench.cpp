// The backend server under a bounded load on the loopback interface: 1,000 simulated players,
// each going once through a session of the game (login, read of the record, write of the
// record, the twelve statistics, a top-20 board and the own row), spread over client threads
// that keep one connection each. Reported: requests per second and the latency percentiles.
// The store starts empty and lives in a temporary folder; the run stops by itself.
// KV_BENCH_VERBOSE=1 prints each failed request.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/BackendServer.h"

namespace {

using eng::Json;
using Clock = std::chrono::steady_clock;

constexpr int kPlayers = 1000;

std::string Credential(int player, int run) {
  std::string s = "p" + std::to_string(run) + "x" + std::to_string(player) + "-";
  while (s.size() < 64) s += 'a';
  return s;
}

Json Statistics(int player) {
  const char* names[] = {"PlayerLevel", "Weapon",         "Kills",     "KillsDaily",     "KillsWeekly",     "MaxKills",
                         "MaxKillsDaily", "MaxKillsWeekly", "BestScore", "BestScoreDaily", "BestScoreWeekly", "GamePlayed"};
  Json list = Json::array();
  for (int i = 0; i < 12; ++i) list.push_back({{"name", names[i]}, {"value", (player * 37 + i * 11) % 500}});
  return {{"statistics", std::move(list)}};
}

void BM_ServerSessions(benchmark::State& state) {
  const int clientThreads = static_cast<int>(state.range(0));
  const auto dir = std::filesystem::temp_directory_path() / ("kv-server-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Kelvane::ServerOptions opt;
  opt.storePath = (dir / "server.sqlite").string();
  opt.threads = clientThreads;
  std::string error;
  auto server = Kelvane::BackendServer::Start(opt, &error);
  if (!server) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string record(600, 'r');
  int run = 0;
  std::vector<double> latencies;
  std::atomic<int> failures{0};
  double seconds = 0;
  for (auto _ : state) {
    ++run;
    std::vector<std::vector<double>> perThread(clientThreads);
    std::atomic<int> next{0};
    // The connections are opened one after another before the clock starts (the listening
    // socket's queue is short), then every thread starts at once.
    std::mutex connecting;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    Clock::time_point start;
    std::vector<std::thread> threads;
    for (int t = 0; t < clientThreads; ++t)
      threads.emplace_back([&, t] {
        httplib::Client http("127.0.0.1", server->port());
        http.set_keep_alive(true);
        http.set_tcp_nodelay(true);
        http.set_read_timeout(10, 0);
        {
          std::lock_guard<std::mutex> lock(connecting);
          http.Get("/health");
        }
        if (++ready == clientThreads) {
          start = Clock::now();
          go = true;
        }
        while (!go) std::this_thread::yield();
        auto call = [&](const char* op, const Json& body, const std::string& ticket) -> Json {
          httplib::Headers h;
          if (!ticket.empty()) h.emplace("Authorization", "Bearer " + ticket);
          const auto t0 = Clock::now();
          auto r = http.Post((std::string("/api/") + op).c_str(), h, body.dump(), "application/json");
          perThread[t].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
          if (!r || r->status != 200) {
            if (std::getenv("KV_BENCH_VERBOSE")) std::fprintf(stderr, "%s: %d %s\n", op, r ? r->status : -1, r ? r->body.c_str() : httplib::to_string(r.error()).c_str());
            ++failures;
            return Json();
          }
          auto j = eng::JsonParse(r->body);
          return j ? *j : Json();
        };
        for (int p = next++; p < kPlayers; p = next++) {
          Json login = call("login", {{"credential", Credential(p, run)}, {"createAccount", true}}, "");
          if (!login.is_object() || !login.contains("ticket")) continue;
          const std::string ticket = login["ticket"];
          call("getUserData", Json::object(), ticket);
          call("updateUserData", {{"data", {{"NewBalance", record}, {"Equipment", record}}}}, ticket);
          call("updateStatistics", Statistics(p), ticket);
          call("getLeaderboard", {{"statistic", "Kills"}, {"maxResults", 20}}, ticket);
          call("getLeaderboardAroundPlayer", {{"statistic", "Kills"}, {"maxResults", 1}}, ticket);
        }
      });
    for (auto& th : threads) th.join();
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& v : perThread) latencies.insert(latencies.end(), v.begin(), v.end());
  }
  server->Stop();
  std::filesystem::remove_all(dir);
  std::sort(latencies.begin(), latencies.end());
  auto pct = [&](double q) { return latencies.empty() ? 0.0 : latencies[static_cast<size_t>(q * (latencies.size() - 1))]; };
  state.counters["requests_per_s"] = benchmark::Counter(static_cast<double>(latencies.size()) / seconds);
  state.counters["p50_ms"] = pct(0.50);
  state.counters["p99_ms"] = pct(0.99);
  state.counters["max_ms"] = latencies.empty() ? 0.0 : latencies.back();
  state.counters["failures"] = failures.load();
  state.counters["players"] = kPlayers;
}

// Client threads (= server threads): a handful and a busy front.
BENCHMARK(BM_ServerSessions)->Arg(8)->Arg(32)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
