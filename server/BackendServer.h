#pragma once
// The game's backend server: a store behind an event-driven HTTP front, for many players.
//
// Every operation is "POST /api/<operation>" with a JSON body; the session ticket of the login
// comes in "Authorization: Bearer <ticket>". Answers are JSON: 200 with the result, or an
// error status with {"code", "message"}. "GET /health" answers {"ok": true, "store": true}, or
// 503 with "store": false and the cause when the store does not answer.
//
// Connections are carried by a few I/O threads (see HttpFront.h); store work runs on a pool of
// `threads` workers. Abuse limits: account creations, logins and statistics posts are rate
// limited per address and per credential (429 with Retry-After), and a statistics post may not
// claim more than its matches can give (see StatisticsChecks.h). One log line per request.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/HttpFront.h"
#include "server/RateLimiter.h"
#include "server/ServerStore.h"
#include "server/StatisticsChecks.h"

namespace Kelvane {

// Each rule per address and per credential (a login's credential, or the ticket of a session).
struct ServerLimits {
  RateRule loginPerAddress{2.0, 60};
  RateRule loginPerCredential{0.2, 5};
  RateRule accountsPerAddress{1.0 / 60.0, 10};  // new accounts
  RateRule statisticsPerAddress{5.0, 120};
  RateRule statisticsPerCredential{0.5, 10};
  // Every rule off (load tests, the tests of the store through HTTP).
  static ServerLimits None();
};

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: any free port
  std::string storePath = "kelvane-server.sqlite";
  int threads = 8;     // store workers
  int ioThreads = 2;
  size_t maxBodyBytes = 1u << 20;
  int maxConnectionsPerAddress = 256;
  std::chrono::milliseconds headerTimeout{10'000}, bodyTimeout{10'000}, idleTimeout{60'000};
  // HTTPS when both are given.
  std::string certFile, keyFile;
  // UTC ticks (default: the system clock).
  std::function<int64_t()> clock;
  eng::StoreConfig store;
  // The store to serve; empty: the SQLite file `storePath`.
  std::shared_ptr<ServerStore> backingStore;
  // Empty: the production limits (ServerLimits{}).
  std::optional<ServerLimits> limits;
  ScoreRules scoreRules = ScoreRules::Shipped();
  // The request log and the server's errors; empty: standard error.
  std::function<void(const std::string& line)> log;
};

class BackendServer {
 public:
  // Opens the store, binds and starts serving. nullptr with `error`.
  static std::unique_ptr<BackendServer> Start(ServerOptions options, std::string* error);
  ~BackendServer();
  BackendServer(const BackendServer&) = delete;
  BackendServer& operator=(const BackendServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" (https when serving TLS).
  std::string url() const;
  // Stops accepting, finishes the requests in flight and joins. Safe to call twice.
  void Stop();
  int openConnections() const { return front_ ? front_->openConnections() : 0; }

  // The HTTP status of an error code.
  static int StatusOf(const std::string& code);

  struct Limiters;

 private:
  BackendServer() = default;
  FrontAnswer Handle(const FrontRequest& request);
  FrontAnswer HandleApi(const FrontRequest& request, const std::string& opName);

  ServerOptions options_;
  std::shared_ptr<ServerStore> store_;
  std::unique_ptr<Limiters> limiters_;
  std::unique_ptr<HttpFront> front_;
  int port_ = 0;
  bool tls_ = false;
};

// UTC ticks of the system clock.
int64_t SystemUtcTicks();

}  // namespace Kelvane
