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

// A server on 127.0.0.1 with a fresh store, stopped and removed when the object dies.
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

// The embedded store of the data directory `dataDir`, used as that install's account (its
// credential file is made when missing). Runs requests directly, on the calling thread.
class EmbeddedAccount {
 public:
  explicit EmbeddedAccount(const std::string& dataDir);
  // The player id (the account is created on first use).
  const std::string& playerId() const { return playerId_; }
  // Sets the values; nullopt removes a key.
  void Write(const std::map<std::string, std::optional<std::string>>& values);
  std::map<std::string, std::string> Read();
  eng::BackendReply Call(eng::BackendOp op, eng::Json body);

 private:
  std::unique_ptr<eng::BackendStore> store_;
  std::string playerId_, ticket_;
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
