#pragma once
// Test support for the backend: a loopback server on a free port with a store in a temporary
// folder, direct access to a data directory's embedded store, and the record's cloud copy.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "harness/GameHarness.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendStore.h"
#include "server/BackendServer.h"

namespace kvtest {

// A server on 127.0.0.1 with a fresh store, stopped and removed when the object dies. Unless the
// options say otherwise it has no rate limits and no request log.
class LoopbackServer {
 public:
  explicit LoopbackServer(Kelvane::ServerOptions options = {});
  ~LoopbackServer();
  Kelvane::BackendServer& server() { return *server_; }
  std::string url() const { return server_->url(); }

 private:
  TempDir dir_;
  std::unique_ptr<Kelvane::BackendServer> server_;
};

// An account on the configured back end (the embedded store of `dataDir`, or the server set
// with eng::Backend::SetServerUrl), driven by a client of its own that answers on each Pump.
// The credential is the data directory's (made when missing) unless one is given.
class Account {
 public:
  explicit Account(const std::string& dataDir, std::optional<std::string> credential = std::nullopt);
  const std::string& playerId() const { return playerId_; }
  eng::BackendClient& client() { return *client_; }
  // Each runs one request to its end and fails the test (throws) on an error answer.
  void Write(const std::map<std::string, std::optional<std::string>>& values);
  std::map<std::string, std::string> Read();
  void Statistics(const std::vector<eng::StatisticValue>& values);
  void SetDisplayName(const std::string& name);
  // Pumps until nothing is pending (at most `pumps` times).
  void Settle(int pumps = 100);

 private:
  std::shared_ptr<eng::BackendClient> client_;
  std::string playerId_;
};

// While it lives, the game's AuthManager gets its backend clients from here: the configured
// back end of the running data directory, set up by `setup` (faults, clock, timeout) before the
// first request. `client()` is the latest one made.
class ClientSwitches {
 public:
  explicit ClientSwitches(std::function<void(eng::BackendClient&)> setup = {});
  ~ClientSwitches();
  ClientSwitches(const ClientSwitches&) = delete;
  ClientSwitches& operator=(const ClientSwitches&) = delete;
  eng::BackendClient* client() const { return last_.get(); }

 private:
  std::shared_ptr<eng::BackendClient> last_;
};

// A clock of game time (unscaled, seconds) for timeouts and latency, so that a test's frames
// decide when a timeout falls.
double FrameClock();

}  // namespace kvtest
