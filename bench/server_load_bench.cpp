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
// KV_BENCH_VERBOSE=1 prints each failed request.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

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

// The server process, stopped with SIGTERM when the object goes.
class ServerProcess {
 public:
  ServerProcess() {
    dir_ = std::filesystem::temp_directory_path() / ("kv-server-load-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    const std::string log = (dir_ / "requests.log").string();
    posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string store = (dir_ / "server.sqlite").string();
    // KV_BENCH_SERVER_EXE: another build of the server to compare with (given only the store).
    const char* other = std::getenv("KV_BENCH_SERVER_EXE");
    const char* threads = std::getenv("KV_BENCH_SERVER_THREADS");
    std::vector<std::string> args = {other ? other : KV_SERVER_EXE, "--port", "0", "--store", store};
    if (!other) {
      args.insert(args.end(), {"--no-rate-limits", "--threads", threads ? threads : "8"});
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, args[0].c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    // "kelvane-server: listening on http://127.0.0.1:PORT (store ...)"
    std::string line;
    char c;
    while (pid_ > 0 && line.find('\n') == std::string::npos && ::read(out[0], &c, 1) == 1) line += c;
    ::close(out[0]);
    const size_t colon = line.rfind(':', line.find(" (store"));
    if (colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 1);
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  int port() const { return port_; }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// 127.1.x.y, one per index.
asio::ip::address_v4 SourceAddress(int i) {
  return asio::ip::address_v4((127u << 24) | (1u << 16) | (static_cast<unsigned>(i / 250) << 8) |
                              static_cast<unsigned>(i % 250 + 1));
}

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
    stream_.socket().bind(tcp::endpoint(SourceAddress(index_), 0), ec);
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
    if (step_ == 3 || (step_ - 6) % 2 == 0) return {"updateStatistics", Statistics()};
    return {"getLeaderboard", {{"statistic", (step_ / 2) % 2 ? "KillsDaily" : "BestScore"}, {"maxResults", 20}}};
  }
  Json Statistics() const {
    static const char* names[] = {"PlayerLevel",   "Weapon",         "Kills",     "KillsDaily",
                                  "KillsWeekly",   "MaxKills",       "MaxKillsDaily", "MaxKillsWeekly",
                                  "BestScore",     "BestScoreDaily", "BestScoreWeekly", "GamePlayed"};
    Json list = Json::array();
    for (int i = 0; i < 12; ++i) {
      int v = (index_ * 37 + i * 11 + step_) % 30;
      if (i == 11) v = 1;
      list.push_back({{"name", names[i]}, {"value", v}});
    }
    return {{"statistics", std::move(list)}};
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
    socket_.bind(tcp::endpoint(SourceAddress(20'000 + index_), 0), ec);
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

void RaiseDescriptorLimit() {
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
    r.rlim_cur = r.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &r);
  }
}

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

void RunPlayers(benchmark::State& state, int players, int thinkMs, int idle, int slow) {
  RaiseDescriptorLimit();
  ServerProcess server;
  if (server.port() <= 0) return state.SkipWithError("the server did not start");
  PlayAgainst(state, server.port(), players, thinkMs, idle, slow);
}

// The HTTP front alone, in this process, with a handler that answers at once: what the front
// carries whatever the store (fewer players, since both ends of every connection are here).
void BM_FrontOnly(benchmark::State& state) {
  RaiseDescriptorLimit();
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
