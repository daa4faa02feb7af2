#include "harness/BackendTestSupport.h"

#include "platform/backend/Backend.h"
#include "platform/device/Device.h"
#include "services/AuthManager.h"
#include "platform/engine/Time.h"

namespace kvtest {

LoopbackServer::LoopbackServer(Kelvane::ServerOptions options) {
  options.host = "127.0.0.1";
  options.port = 0;
  options.storePath = dir_.File("server.sqlite");
  if (options.threads <= 0 || options.threads > 8) options.threads = 4;
  std::string error;
  server_ = Kelvane::BackendServer::Start(std::move(options), &error);
  if (!server_) throw std::runtime_error("the loopback server did not start: " + error);
}

LoopbackServer::~LoopbackServer() { server_->Stop(); }

EmbeddedAccount::EmbeddedAccount(const std::string& dataDir) {
  std::string error;
  store_ = eng::BackendStore::Open(dataDir + "/" + eng::Backend::kStoreFileName, {}, &error);
  if (!store_) throw std::runtime_error(error);
  auto credential = eng::Backend::Credential(dataDir, &error);
  if (!credential) throw std::runtime_error(error);
  eng::BackendReply r = Call(eng::BackendOp::Login, {{"credential", *credential}, {"createAccount", true}});
  if (!r.ok) throw std::runtime_error("login: " + r.message);
  playerId_ = r.body["playerId"].get<std::string>();
  ticket_ = r.body["ticket"].get<std::string>();
}

eng::BackendReply EmbeddedAccount::Call(eng::BackendOp op, eng::Json body) {
  eng::BackendCall call;
  call.op = op;
  call.body = std::move(body);
  call.ticket = ticket_;
  call.nowTicks = eng::Clock::UtcNowTicks();
  return store_->Handle(call);
}

void EmbeddedAccount::Write(const std::map<std::string, std::optional<std::string>>& values) {
  eng::Json data = eng::Json::object();
  for (const auto& [k, v] : values) {
    if (v) data[k] = *v;
    else data[k] = nullptr;
  }
  eng::BackendReply r = Call(eng::BackendOp::UpdateUserData, {{"data", data}});
  if (!r.ok) throw std::runtime_error("write: " + r.message);
}

std::map<std::string, std::string> EmbeddedAccount::Read() {
  eng::BackendReply r = Call(eng::BackendOp::GetUserData, eng::Json::object());
  if (!r.ok) throw std::runtime_error("read: " + r.message);
  std::map<std::string, std::string> out;
  for (auto it = r.body["data"].begin(); it != r.body["data"].end(); ++it) out[it.key()] = it->get<std::string>();
  return out;
}

ClientSwitches::ClientSwitches(std::function<void(eng::BackendClient&)> setup) {
  Kelvane::AuthManager::MakeClient = [this, setup] {
    last_ = eng::Backend::MakeClient(eng::Device::DataDir());
    if (setup) setup(*last_);
    return last_;
  };
}

ClientSwitches::~ClientSwitches() { Kelvane::AuthManager::MakeClient = nullptr; }

double FrameClock() { return eng::Time::realtimeAsDouble(); }

}  // namespace kvtest
