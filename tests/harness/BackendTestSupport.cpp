/*
 * Turns the backend client's callback answers into plain blocking calls for tests, and runs a real
 * server for them on the loopback address. Each Account request goes through RunOne: it is sent,
 * Settle pumps the client, and an error report kept by the callback is thrown as
 * std::runtime_error. The Account constructor logs in first, because Read asks for the player id
 * that the login stored.
 */
#include "harness/BackendTestSupport.h"

#include "platform/backend/SqlDriver.h"

#include "platform/backend/Backend.h"
#include "platform/device/Device.h"
#include "services/AuthManager.h"
#include "platform/engine/Time.h"

namespace kvtest {

LoopbackServer::LoopbackServer(Kelvane::ServerOptions options) {
  options.host = "127.0.0.1";
  // Port 0 lets the system choose a free port, so servers running side by side don't collide;
  // url() gives the address to use.
  options.port = 0;
  // A PostgreSQL store stays as given (tests that run several servers on one database).
  if (!eng::IsPostgresAddress(options.storePath)) options.storePath = dir_.File("server.sqlite");
  // Counts outside 1 to 8 become 4: both 0 and 16 give 4, while 8 stays.
  if (options.threads <= 0 || options.threads > 8) options.threads = 4;
  // The store's own behaviour through HTTP: the abuse limits only where a test asks for them.
  if (!options.limits) options.limits = Kelvane::ServerLimits::None();
  if (!options.log) options.log = [](const std::string&) {};
  std::string error;
  server_ = Kelvane::BackendServer::Start(std::move(options), &error);
  if (!server_) throw std::runtime_error("the loopback server did not start: " + error);
}

// A constructor that threw never gets here, so server_ is set. The store's folder is removed after
// the stop, as members are destroyed later.
LoopbackServer::~LoopbackServer() { server_->Stop(); }

Account::Account(const std::string& dataDir, std::optional<std::string> credential) {
  std::string error;
  if (!credential) credential = eng::Backend::Credential(dataDir, &error);
  if (!credential) throw std::runtime_error(error);
  client_ = eng::Backend::MakeClient(dataDir);
  client_->SetWaitForAnswers(true);
  std::optional<std::string> failure;
  client_->LoginWithDevice(
      *credential, true, "", [this](const std::string& id) { playerId_ = id; },
      [&failure](const eng::BackendError& e) { failure = e.report; });
  Settle();
  // An empty id without a failure means that no login answer came within Settle's pumps.
  if (failure || playerId_.empty()) throw std::runtime_error("login: " + failure.value_or("no answer"));
}

void Account::Settle(int pumps) {
  // The bound keeps a request that is never answered from hanging the test.
  for (int i = 0; i < pumps && client_->PendingCount() > 0; ++i) client_->Pump();
}

namespace {
// Runs one request of `a` to its end; throws with the report on an error answer.
template <typename Send>
void RunOne(Account& a, const char* what, Send send) {
  std::optional<std::string> failure;
  send([&failure](const eng::BackendError& e) { failure = e.report; });
  a.Settle();
  if (failure) throw std::runtime_error(std::string(what) + ": " + *failure);
}
}  // namespace

void Account::Write(const std::map<std::string, std::optional<std::string>>& values) {
  RunOne(*this, "write", [&](auto err) { client_->UpdateUserData(values, {}, [] {}, err); });
}

std::map<std::string, std::string> Account::Read() {
  std::map<std::string, std::string> out;
  RunOne(*this, "read", [&](auto err) {
    // An answer without data reads as an empty map.
    client_->GetUserData(playerId_, [&out](const eng::UserDataResult& r) { out = r.data.value_or(eng::UserData{}); }, err);
  });
  return out;
}

void Account::Statistics(const std::vector<eng::StatisticValue>& values) {
  RunOne(*this, "statistics", [&](auto err) { client_->UpdatePlayerStatistics(values, [] {}, err); });
}

void Account::SetDisplayName(const std::string& name) {
  RunOne(*this, "display name", [&](auto err) { client_->UpdateDisplayName(name, [](const std::string&) {}, err); });
}

ClientSwitches::ClientSwitches(std::function<void(eng::BackendClient&)> setup) {
  Kelvane::AuthManager::MakeClient = [this, setup] {
    // Shared ownership keeps the latest client valid for client() even after the game drops its
    // own reference.
    last_ = eng::Backend::MakeClient(eng::Device::DataDir());
    if (setup) setup(*last_);
    return last_;
  };
}

// The factory captured this object's address, so it must not outlive it.
ClientSwitches::~ClientSwitches() { Kelvane::AuthManager::MakeClient = nullptr; }

double FrameClock() { return eng::Time::realtimeAsDouble(); }

}  // namespace kvtest
