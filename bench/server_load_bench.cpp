// The backend server under bounded loads on the loopback interface. The server runs as its own
// process (kelvane-server, a store in a temporary folder, rate limits off since every player
// here is one machine); the simulated players run on a few client threads, each player on its
// own kept-alive connection from an address of its own (127.1.x.y), doing the game's sequence:
// login, read of the record, write of the record, the twelve statistics, a top-20 board and
// the own row, then rounds of statistics and a board.
// - BM_Players/N/T: N players at once with up to T ms of think time between requests.
// - BM_FrontOnly/N/T: the same players against the HTTP front alone (a handler that answers at
//   once), in this process: the front's own share.
// - BM_PlayersBesideIdleAndSlow/N: N players with think time while 1,000 connections stay idle
//   and 100 send one header byte every 4 s (reconnecting when the server cuts them off).
// Reported: requests per second, latency percentiles, errors. Every run has a hard time bound.
// KV_BENCH_STORE=postgres: the server's store is a new database on a throwaway PostgreSQL
// server of the benchmark's own instead of a new SQLite file (the default, KV_BENCH_STORE=sqlite).
// KV_BENCH_VERBOSE=1 prints each failed request.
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
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "MatchStatistics.h"
#include "PostgresBenchServer.h"
#include "ServerProcess.h"
#include "platform/engine/Json.h"
#include "server/HttpFront.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using eng::Json;
using Clock = std::chrono::steady_clock;

constexpr int kClientThreads = 4;
constexpr int kRounds = 5;  // statistics and a board, after the six opening requests
constexpr auto kRunLimit = std::chrono::seconds(150);

struct Results {
  std::mutex mu;
  std::vector<float> latenciesMs;
  std::atomic<int> errors{0};
  std::atomic<int> finished{0};
  void Add(const std::vector<float>& v) {
    std::lock_guard<std::mutex> lock(mu);
    latenciesMs.insert(latenciesMs.end(), v.begin(), v.end());
  }
};

class Player : public std::enable_shared_from_this<Player> {
 public:
  Player(asio::io_context& io, int index, int port, int thinkMs, int run, Results& results)
      : stream_(asio::make_strand(io)), timer_(stream_.get_executor()), index_(index), port_(port),
        thinkMs_(thinkMs), results_(results), rng_(static_cast<unsigned>(index * 7919 + run)) {
    std::string s = "r" + std::to_string(run) + "p" + std::to_string(index) + "-";
    credential_ = s + std::string(64 - s.size(), 'a');
  }
  ~Player() {
    results_.Add(latencies_);
    ++results_.finished;
  }

  void Start() { Think(thinkMs_ > 0 ? 1000 : 0, [self = shared_from_this()] { self->Connect(); }); }
  void Cancel() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] {
      self->stream_.socket().close();
      self->timer_.cancel();
    });
  }

 private:
  template <typename F>
  void Think(int maxMs, F next) {
    if (maxMs <= 0) return next();
    timer_.expires_after(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, maxMs)(rng_)));
    timer_.async_wait([next](beast::error_code ec) {
      if (!ec) next();
    });
  }

  void Connect() {
    beast::error_code ec;
    stream_.socket().open(tcp::v4(), ec);
    stream_.socket().bind(tcp::endpoint(kvbench::SourceAddress(index_), 0), ec);
    if (ec) return Fail("bind: " + ec.message());
    stream_.expires_after(std::chrono::seconds(30));
    stream_.async_connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port_)),
                          [self = shared_from_this()](beast::error_code e) {
                            if (e) return self->Fail("connect: " + e.message());
                            self->stream_.socket().set_option(tcp::no_delay(true));
                            self->Send();
                          });
  }

  // The request of the current step.
  std::pair<const char*, Json> Step() const {
    switch (step_) {
      case 0: return {"login", {{"credential", credential_}, {"createAccount", true}}};
      case 1: return {"getUserData", Json::object()};
      case 2: return {"updateUserData", {{"data", {{"NewBalance", std::string(600, 'r')}, {"Equipment", std::string(600, 'e')}}}}};
      case 4: return {"getLeaderboard", {{"statistic", "Kills"}, {"maxResults", 20}}};
      case 5: return {"getLeaderboardAroundPlayer", {{"statistic", "Kills"}, {"maxResults", 1}}};
      default: break;
    }
    if (step_ == 3 || (step_ - 6) % 2 == 0) return {"updateStatistics", kvbench::MatchStatistics(index_, step_)};
    return {"getLeaderboard", {{"statistic", (step_ / 2) % 2 ? "KillsDaily" : "BestScore"}, {"maxResults", 20}}};
  }
  void Send() {
    auto [op, body] = Step();
    op_ = op;
    req_ = {};
    req_.method(http::verb::post);
    req_.target(std::string("/api/") + op);
    req_.version(11);
    req_.set(http::field::host, "127.0.0.1");
    req_.set(http::field::content_type, "application/json");
    if (!ticket_.empty()) req_.set(http::field::authorization, "Bearer " + ticket_);
    req_.body() = body.dump();
    req_.prepare_payload();
    sent_ = Clock::now();
    stream_.expires_after(std::chrono::seconds(30));
    http::async_write(stream_, req_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return self->Fail(std::string("write: ") + ec.message());
      self->res_ = {};
      http::async_read(self->stream_, self->buffer_, self->res_, [self](beast::error_code e, size_t) {
        if (e) return self->Fail(std::string("read: ") + e.message());
        self->OnAnswer();
      });
    });
  }

  void OnAnswer() {
    latencies_.push_back(std::chrono::duration<float, std::milli>(Clock::now() - sent_).count());
    if (res_.result_int() != 200) {
      ++results_.errors;
      if (std::getenv("KV_BENCH_VERBOSE")) std::fprintf(stderr, "%s: %u %s\n", op_, res_.result_int(), res_.body().c_str());
      if (step_ == 0) return Close();
    }
    if (step_ == 0) {
      auto j = eng::JsonParse(res_.body());
      if (j && j->is_object()) ticket_ = j->value("ticket", "");
    }
    if (++step_ >= 6 + 2 * kRounds) return Close();
    Think(thinkMs_, [self = shared_from_this()] { self->Send(); });
  }

  void Fail(const std::string& why) {
    ++results_.errors;
    if (std::getenv("KV_BENCH_VERBOSE")) std::fprintf(stderr, "player %d %s: %s\n", index_, op_, why.c_str());
    Close();
  }
  void Close() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.socket().close(ec);
  }

  beast::tcp_stream stream_;
  asio::steady_timer timer_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> req_;
  http::response<http::string_body> res_;
  int index_, port_, thinkMs_;
  Results& results_;
  std::mt19937 rng_;
  std::string credential_, ticket_;
  const char* op_ = "connect";
  int step_ = 0;
  Clock::time_point sent_;
  std::vector<float> latencies_;
};

// Connections that hold the server's attention without playing: idle ones, and slow ones
// sending one byte of a header every 4 s (each reconnects when the server cuts it off).
class Loiterer : public std::enable_shared_from_this<Loiterer> {
 public:
  Loiterer(asio::io_context& io, int index, int port, bool slow)
      : socket_(asio::make_strand(io)), timer_(socket_.get_executor()), index_(index), port_(port), slow_(slow) {}
  void Start() {
    beast::error_code ec;
    socket_.open(tcp::v4(), ec);
    socket_.bind(tcp::endpoint(kvbench::SourceAddress(20'000 + index_), 0), ec);
    socket_.async_connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port_)),
                          [self = shared_from_this()](beast::error_code e) {
                            if (e) return;
                            ++self->connects;
                            self->Watch();
                            if (self->slow_) self->Dribble();
                          });
  }
  void Stop() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
      self->stopped_ = true;
      beast::error_code ec;
      self->socket_.close(ec);
      self->timer_.cancel();
    });
  }
  int connects = 0;

 private:
  void Watch() {  // the server closing the connection: start again
    socket_.async_read_some(asio::buffer(sink_), [self = shared_from_this()](beast::error_code ec, size_t) {
      if (self->stopped_) return;
      if (!ec) return self->Watch();
      beast::error_code ignored;
      self->socket_.close(ignored);
      self->timer_.cancel();
      self->sent_ = 0;
      self->Start();
    });
  }
  void Dribble() {
    static const std::string head = "POST /api/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}";
    timer_.expires_after(std::chrono::seconds(4));
    timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (ec || self->stopped_) return;
      const char c = head[self->sent_++ % head.size()];
      beast::error_code wec;
      self->socket_.write_some(asio::buffer(&c, 1), wec);
      self->Dribble();
    });
  }
  tcp::socket socket_;
  asio::steady_timer timer_;
  int index_, port_;
  bool slow_, stopped_ = false;
  size_t sent_ = 0;
  char sink_[512];
};

void Report(benchmark::State& state, Results& results, double seconds, int players) {
  auto& v = results.latenciesMs;
  std::sort(v.begin(), v.end());
  auto pct = [&](double q) { return v.empty() ? 0.0 : static_cast<double>(v[static_cast<size_t>(q * (v.size() - 1))]); };
  state.counters["players"] = players;
  state.counters["requests"] = static_cast<double>(v.size());
  state.counters["requests_per_s"] = static_cast<double>(v.size()) / seconds;
  state.counters["p50_ms"] = pct(0.50);
  state.counters["p99_ms"] = pct(0.99);
  state.counters["max_ms"] = v.empty() ? 0.0 : static_cast<double>(v.back());
  state.counters["errors"] = results.errors.load();
}

// Runs `players` players (and the loiterers) to their end or the time bound.
void PlayAgainst(benchmark::State& state, int port, int players, int thinkMs, int idle, int slow) {
  int run = 0;
  for (auto _ : state) {
    ++run;
    asio::io_context io;
    Results results;
    std::vector<std::shared_ptr<Loiterer>> loiterers;
    for (int i = 0; i < idle + slow; ++i) {
      loiterers.push_back(std::make_shared<Loiterer>(io, i, port, i >= idle));
      loiterers.back()->Start();
    }
    std::vector<std::weak_ptr<Player>> all;
    for (int i = 0; i < players; ++i) {
      auto p = std::make_shared<Player>(io, i, port, thinkMs, run, results);
      all.push_back(p);
      p->Start();
    }
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int t = 0; t < kClientThreads; ++t) threads.emplace_back([&io] { io.run(); });
    while (results.finished.load() < players && Clock::now() - start < kRunLimit)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& w : all)
      if (auto p = w.lock()) {
        ++results.errors;  // still running at the bound
        p->Cancel();
      }
    for (auto& l : loiterers) l->Stop();
    loiterers.clear();
    all.clear();
    while (results.finished.load() < players) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    io.stop();
    for (auto& t : threads) t.join();
    state.SetIterationTime(seconds);
    Report(state, results, seconds, players);
  }
}

// The store of a run: a new SQLite file in `dir`, or with KV_BENCH_STORE=postgres a new database
// on a PostgreSQL server of the benchmark's own (started on first use, stopped at exit). "" with
// `why` set when there is none.
std::string FreshStore(const std::filesystem::path& dir, std::string& why) {
  const char* which = std::getenv("KV_BENCH_STORE");
  if (!which || std::string(which) == "sqlite") return (dir / "server.sqlite").string();
  if (std::string(which) != "postgres") {
    why = "KV_BENCH_STORE is sqlite or postgres";
    return "";
  }
  static kvbench::PostgresBenchServer postgres("kv-server-load-pg");
  static int serial = 0;
  std::string conninfo = postgres.CreateDatabase("load" + std::to_string(++serial));
  if (conninfo.empty()) why = postgres.why();
  return conninfo;
}

void RunPlayers(benchmark::State& state, int players, int thinkMs, int idle, int slow) {
  kvbench::RaiseDescriptorLimit();
  const auto dir = std::filesystem::temp_directory_path() / ("kv-server-load-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string why;
  const std::string store = FreshStore(dir, why);
  if (store.empty()) return state.SkipWithError(why.c_str());
  {
    kvbench::ServerProcess server(store, (dir / "requests.log").string());
    if (server.port() <= 0) {
      state.SkipWithError("the server did not start");
    } else {
      PlayAgainst(state, server.port(), players, thinkMs, idle, slow);
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// The HTTP front alone, in this process, with a handler that answers at once: what the front
// carries whatever the store (fewer players, since both ends of every connection are here).
void BM_FrontOnly(benchmark::State& state) {
  kvbench::RaiseDescriptorLimit();
  Kelvane::FrontOptions o;
  o.log = [](const std::string&) {};
  std::string error;
  auto front = Kelvane::HttpFront::Start(
      o,
      [](const Kelvane::FrontRequest& r) {
        Kelvane::FrontAnswer a;
        a.body = r.target == "/api/login" ? R"({"playerId":"P","ticket":"t"})" : "{}";
        a.operation = r.target;
        return a;
      },
      &error);
  if (!front) return state.SkipWithError(error.c_str());
  PlayAgainst(state, front->port(), static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 0, 0);
}

void BM_Players(benchmark::State& state) {
  RunPlayers(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 0, 0);
}
void BM_PlayersBesideIdleAndSlow(benchmark::State& state) {
  RunPlayers(state, static_cast<int>(state.range(0)), 1000, 1000, 100);
}

// Players at once, think time (ms): the game's pace for many players, then as fast as it goes.
BENCHMARK(BM_Players)
    ->Args({1000, 1000})
    ->Args({10000, 1000})
    ->Args({1000, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrontOnly)->Args({5000, 1000})->Args({1000, 0})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayersBesideIdleAndSlow)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
