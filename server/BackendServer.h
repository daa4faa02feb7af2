#pragma once
// The game's backend server: the backend store behind a small HTTP front, for many players.
//
// Every operation is "POST /api/<operation>" with a JSON body; the session ticket of the login
// comes in "Authorization: Bearer <ticket>". Answers are JSON: 200 with the result, or an
// error status with {"code", "message"}. "GET /health" answers {"ok": true}.
// Requests run on a pool of threads; the store keeps one SQLite connection per busy thread
// (WAL journal, so readers do not wait for the writer).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/backend/BackendStore.h"

namespace httplib {
class Server;
}

namespace Kelvane {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: any free port
  std::string storePath = "kelvane-server.sqlite";
  int threads = 8;
  size_t maxBodyBytes = 1u << 20;
  // HTTPS when both are given.
  std::string certFile, keyFile;
  // UTC ticks (default: the system clock).
  std::function<int64_t()> clock;
  eng::StoreConfig store;
};

class BackendServer {
 public:
  // Opens the store, binds and starts serving on a thread of its own. nullptr with `error`.
  static std::unique_ptr<BackendServer> Start(ServerOptions options, std::string* error);
  ~BackendServer();
  BackendServer(const BackendServer&) = delete;
  BackendServer& operator=(const BackendServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" (https when serving TLS).
  std::string url() const;
  // Stops accepting, finishes running requests and joins. Safe to call twice.
  void Stop();

  // The HTTP status of an error code.
  static int StatusOf(const std::string& code);

 private:
  BackendServer() = default;
  ServerOptions options_;
  std::unique_ptr<eng::BackendStore> store_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  int port_ = 0;
  bool tls_ = false;
};

// UTC ticks of the system clock.
int64_t SystemUtcTicks();

}  // namespace Kelvane
