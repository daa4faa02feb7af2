// What the backend keeps when its server processes share a store or die, on the loopback
// interface. The servers run as their own processes (kelvane-server); the simulated players run
// on a few client threads, each player on kept-alive connections from an address of its own.
// - BM_TwoServersOnePostgres/N/T/S: two servers on one PostgreSQL database; each of N players
//   logs in on one server, then writes a counter in its user data through one server and reads
//   it back through the other, alternating, with up to T ms of think time; with S = 1 each round
//   also posts the statistics of a match through the writing server. A read that does not show
//   the last acknowledged write counts as a lost write.
// - BM_KillUnderWrites/S/N: N players write an increasing counter in their user data as fast as
//   they are answered; the server process gets SIGKILL in the middle, a new one starts on the
//   same store (S = 0: a SQLite file, 1: a PostgreSQL database) and every player's counter is
//   read: below the last acknowledged value it counts as a lost write.
// PostgreSQL: a throwaway server of the benchmark's own (tests/postgres/test_server.sh), stopped
// at exit; those rows are skipped with a message when it cannot start. Reported as counters:
// players, acknowledged writes, lost writes, errors (failed requests other than those the kill
// cut). Every run has a hard time bound. KV_BENCH_VERBOSE=1 prints each failed request.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "MatchStatistics.h"
#include "PostgresBenchServer.h"
#include "ServerProcess.h"
#include "platform/engine/Json.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using asio::awaitable;
using eng::Json;
using Clock = std::chrono::steady_clock;

constexpr int kClientThreads = 4;
constexpr int kTwoServerRounds = 10;                    // write-and-read rounds per player
constexpr auto kRunLimit = std::chrono::seconds(120);  // every phase of a run ends by then
constexpr auto kKillAfter = std::chrono::seconds(3);   // of writing, before the SIGKILL
constexpr const char* kCounterKey = "Counter";

bool Verbose() { return std::getenv("KV_BENCH_VERBOSE") != nullptr; }

// A player's login credential: the same one in every phase of a run, so a player logging in
// again after a restart reaches the same account.
std::string Credential(int player) {
  std::string s = "d" + std::to_string(::getpid()) + "p" + std::to_string(player) + "-";
  return s + std::string(64 - s.size(), 'a');
}

struct Answer {
  unsigned status = 0;
  Json body;
};

// One kept-alive connection of a player to one server.
class Connection {
 public:
  explicit Connection(const asio::any_io_executor& ex) : stream_(ex) {}

  awaitable<bool> Open(int source, int port) {
    beast::error_code ec;
    stream_.socket().open(tcp::v4(), ec);
    if (!ec) stream_.socket().bind(tcp::endpoint(kvbench::SourceAddress(source), 0), ec);
    if (ec) co_return Failed("bind", ec);
    stream_.expires_after(std::chrono::seconds(30));
    co_await stream_.async_connect(
        tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port)),
        asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return Failed("connect", ec);
    stream_.socket().set_option(tcp::no_delay(true), ec);
    co_return true;
  }

  // The answer of /api/`op`, or nothing when the connection failed (then closed).
  awaitable<std::optional<Answer>> Call(const char* op, const Json& body, const std::string& ticket) {
    http::request<http::string_body> req{http::verb::post, std::string("/api/") + op, 11};
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::content_type, "application/json");
    if (!ticket.empty()) req.set(http::field::authorization, "Bearer " + ticket);
    req.body() = body.dump();
    req.prepare_payload();
    beast::error_code ec;
    stream_.expires_after(std::chrono::seconds(30));
    co_await http::async_write(stream_, req, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
      Failed(op, ec);
      co_return std::nullopt;
    }
    http::response<http::string_body> res;
    co_await http::async_read(stream_, buffer_, res, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
      Failed(op, ec);
      co_return std::nullopt;
    }
    Answer a;
    a.status = res.result_int();
    if (auto j = eng::JsonParse(res.body()); j && j->is_object()) a.body = std::move(*j);
    if (a.status != 200 && Verbose()) std::fprintf(stderr, "%s: %u %s\n", op, a.status, res.body().c_str());
    co_return a;
  }

  // The session ticket of a login (creating the account when there is none), or "".
  awaitable<std::string> Login(int player) {
    const Json body = {{"credential", Credential(player)}, {"createAccount", true}};
    const std::string none;
    auto a = co_await Call("login", body, none);
    std::string ticket;
    if (a && a->status == 200 && a->body.contains("ticket") && a->body["ticket"].is_string())
      ticket = a->body["ticket"].get<std::string>();
    co_return ticket;
  }

  // Writes the counter; true when the server acknowledged it.
  awaitable<std::optional<bool>> WriteCounter(const std::string& ticket, long value) {
    const Json body = {{"data", {{kCounterKey, std::to_string(value)}}}};
    auto a = co_await Call("updateUserData", body, ticket);
    if (!a) co_return std::nullopt;
    co_return a->status == 200;
  }

  // The counter as stored (0 when the player never wrote one), or nothing on a failure.
  awaitable<std::optional<long>> ReadCounter(const std::string& ticket) {
    const Json body = Json::object();
    auto a = co_await Call("getUserData", body, ticket);
    if (!a || a->status != 200) co_return std::nullopt;
    const Json* data = a->body.contains("data") ? &a->body["data"] : nullptr;
    if (!data || !data->is_object()) co_return std::nullopt;
    if (!data->contains(kCounterKey)) co_return 0L;
    const Json& v = (*data)[kCounterKey];
    if (!v.is_string()) co_return std::nullopt;
    co_return std::strtol(v.get<std::string>().c_str(), nullptr, 10);
  }

 private:
  bool Failed(const char* what, const beast::error_code& ec) {
    if (Verbose()) std::fprintf(stderr, "%s: %s\n", what, ec.message().c_str());
    beast::error_code ignored;
    stream_.socket().close(ignored);
    return false;
  }
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
};

struct Tally {
  std::atomic<long> acknowledged{0}, lost{0}, errors{0}, requests{0};
  std::mutex mu;
  std::vector<float> latenciesMs;
};

// Runs `body(player)` for every player as its own coroutine on a few client threads, to the end.
void RunPlayers(int players, const std::function<awaitable<void>(int)>& body) {
  asio::io_context io;
  for (int i = 0; i < players; ++i) asio::co_spawn(asio::make_strand(io), body(i), asio::detached);
  std::vector<std::thread> threads;
  for (int t = 0; t < kClientThreads; ++t) threads.emplace_back([&io] { io.run(); });
  for (auto& t : threads) t.join();
}

awaitable<void> Think(std::mt19937& rng, int maxMs) {
  if (maxMs <= 0) co_return;
  asio::steady_timer timer(co_await asio::this_coro::executor);
  timer.expires_after(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, maxMs)(rng)));
  beast::error_code ec;
  co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
}

// A temporary folder for a run's SQLite store and server logs, removed at the end.
struct RunFolder {
  std::filesystem::path path;
  explicit RunFolder(const std::string& name)
      : path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~RunFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string Log() const { return (path / "requests.log").string(); }
};

// A new database on the benchmark's PostgreSQL server (started on first use, stopped at
// exit), or "" with `why` set.
std::string FreshPostgresDatabase(std::string& why) {
  static kvbench::PostgresBenchServer postgres("kv-durability-pg");
  static std::atomic<int> serial{0};
  std::string conninfo = postgres.CreateDatabase("durability" + std::to_string(++serial));
  if (conninfo.empty()) why = postgres.why();
  return conninfo;
}

void Report(benchmark::State& state, Tally& t, int players) {
  state.counters["players"] = players;
  state.counters["acknowledged_writes"] = static_cast<double>(t.acknowledged.load());
  state.counters["lost_writes"] = static_cast<double>(t.lost.load());
  state.counters["errors"] = static_cast<double>(t.errors.load());
}

void BM_TwoServersOnePostgres(benchmark::State& state) {
  kvbench::RaiseDescriptorLimit();
  const int players = static_cast<int>(state.range(0));
  const int thinkMs = static_cast<int>(state.range(1));
  const bool statistics = state.range(2) == 1;
  RunFolder folder("kv-two-servers");
  std::string why;
  const std::string store = FreshPostgresDatabase(why);
  if (store.empty()) return state.SkipWithError(why.c_str());
  kvbench::ServerProcess a(store, folder.Log()), b(store, folder.Log());
  if (a.port() <= 0 || b.port() <= 0) return state.SkipWithError("a server did not start");
  const int ports[2] = {a.port(), b.port()};
  for (auto _ : state) {
    Tally t;
    const auto start = Clock::now();
    const auto deadline = start + kRunLimit;
    RunPlayers(players, [&](int i) -> awaitable<void> {
      const auto ex = co_await asio::this_coro::executor;
      std::mt19937 rng(static_cast<unsigned>(i * 7919 + 1));
      std::vector<float> ms;
      Connection conn[2] = {Connection(ex), Connection(ex)};
      co_await Think(rng, thinkMs);
      std::string ticket;
      const bool first = co_await conn[0].Open(i, ports[0]);
      bool second = false;
      if (first) second = co_await conn[1].Open(i, ports[1]);
      if (second) ticket = co_await conn[i % 2].Login(i);
      if (ticket.empty()) {
        ++t.errors;
        co_return;
      }
      long acknowledged = 0;
      for (int k = 1; k <= kTwoServerRounds && Clock::now() < deadline; ++k) {
        co_await Think(rng, thinkMs);
        Connection& writer = conn[(i + k) % 2];
        Connection& reader = conn[(i + k + 1) % 2];
        auto sent = Clock::now();
        const auto wrote = co_await writer.WriteCounter(ticket, k);
        ms.push_back(std::chrono::duration<float, std::milli>(Clock::now() - sent).count());
        if (!wrote) {
          ++t.errors;
          break;
        }
        if (*wrote) {
          acknowledged = k;
          ++t.acknowledged;
        } else {
          ++t.errors;
        }
        if (statistics) {
          const Json body = kvbench::MatchStatistics(i, k);
          sent = Clock::now();
          const auto posted = co_await writer.Call("updateStatistics", body, ticket);
          ms.push_back(std::chrono::duration<float, std::milli>(Clock::now() - sent).count());
          if (!posted || posted->status != 200) ++t.errors;
          if (!posted) break;
        }
        sent = Clock::now();
        const auto read = co_await reader.ReadCounter(ticket);
        ms.push_back(std::chrono::duration<float, std::milli>(Clock::now() - sent).count());
        if (!read) {
          ++t.errors;
          continue;
        }
        if (*read != acknowledged) ++t.lost;
      }
      std::lock_guard<std::mutex> lock(t.mu);
      t.latenciesMs.insert(t.latenciesMs.end(), ms.begin(), ms.end());
    });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    auto& v = t.latenciesMs;
    std::sort(v.begin(), v.end());
    Report(state, t, players);
    state.counters["requests_per_s"] = static_cast<double>(v.size()) / seconds;
    state.counters["p99_ms"] = v.empty() ? 0.0 : static_cast<double>(v[static_cast<size_t>(0.99 * (v.size() - 1))]);
  }
}

void BM_KillUnderWrites(benchmark::State& state) {
  kvbench::RaiseDescriptorLimit();
  const bool postgres = state.range(0) == 1;
  const int players = static_cast<int>(state.range(1));
  RunFolder folder("kv-kill-writes");
  std::string why;
  const std::string store = postgres ? FreshPostgresDatabase(why) : (folder.path / "server.sqlite").string();
  if (store.empty()) return state.SkipWithError(why.c_str());
  for (auto _ : state) {
    Tally t;
    std::vector<long> acknowledged(static_cast<size_t>(players), 0);
    std::atomic<bool> killed{false};
    std::atomic<long> cut{0};  // requests the kill cut short
    const auto start = Clock::now();
    {
      kvbench::ServerProcess server(store, folder.Log());
      if (server.port() <= 0) return state.SkipWithError("the server did not start");
      const int port = server.port();
      std::thread killer([&] {
        while (Clock::now() - start < kKillAfter) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        killed = true;
        server.Kill();
      });
      RunPlayers(players, [&](int i) -> awaitable<void> {
        Connection conn(co_await asio::this_coro::executor);
        std::string ticket;
        if (co_await conn.Open(i, port)) ticket = co_await conn.Login(i);
        if (ticket.empty()) {
          ++(killed ? cut : t.errors);
          co_return;
        }
        for (long k = 1; Clock::now() - start < kRunLimit; ++k) {
          const auto wrote = co_await conn.WriteCounter(ticket, k);
          if (!wrote) {
            ++(killed ? cut : t.errors);
            co_return;
          }
          if (*wrote) {
            acknowledged[static_cast<size_t>(i)] = k;
            ++t.acknowledged;
          } else {
            ++t.errors;
          }
        }
      });
      killer.join();
    }
    // A new server on the same store: every acknowledged write is there.
    kvbench::ServerProcess again(store, folder.Log());
    if (again.port() <= 0) return state.SkipWithError("the server did not start again on the store");
    RunPlayers(players, [&](int i) -> awaitable<void> {
      Connection conn(co_await asio::this_coro::executor);
      std::string ticket;
      std::optional<long> read;
      if (co_await conn.Open(i, again.port())) ticket = co_await conn.Login(i);
      if (!ticket.empty()) read = co_await conn.ReadCounter(ticket);
      if (!read) {
        ++t.errors;
      } else if (*read < acknowledged[static_cast<size_t>(i)]) {
        ++t.lost;
        if (Verbose()) std::fprintf(stderr, "player %d: %ld after %ld acknowledged\n", i, *read, acknowledged[static_cast<size_t>(i)]);
      }
    });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    Report(state, t, players);
    state.counters["cut_by_kill"] = static_cast<double>(cut.load());
  }
}

// Players, think time (ms), statistics posts (0 or 1).
BENCHMARK(BM_TwoServersOnePostgres)
    ->Args({1000, 200, 0})
    ->Args({1000, 200, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Store (0: SQLite, 1: PostgreSQL), players.
BENCHMARK(BM_KillUnderWrites)
    ->ArgNames({"postgres", "players"})
    ->Args({0, 200})
    ->Args({1, 200})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
