/*
 * Answers the game's API calls: it checks each request, applies the rate limits, passes the call
 * to a store and turns the reply into an HTTP answer. Start opens or adopts the store, builds the
 * limiters and then starts the HTTP front, whose workers call Handle; Handle answers the health
 * check itself and sends well-formed API addresses on to HandleApi. Several workers can be in
 * Handle at once, sharing the store, the limiters and the options. These must therefore be in
 * place before the front starts, and the front must stop before they are destroyed.
 */
#include "server/BackendServer.h"

#include <chrono>
#include <functional>

namespace Kelvane {
namespace be = eng::backend_error;

int64_t SystemUtcTicks() {
  using namespace std::chrono;
  // Counts in steps of 100 ns: one second after the Unix epoch gives 10,000,000, so the function
  // returns the constant below plus 10,000,000.
  const int64_t unix100ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
  return 621'355'968'000'000'000LL + unix100ns;
}

int BackendServer::StatusOf(const std::string& code) {
  if (code == be::kInvalidTicket) return 401;
  if (code == be::kNotAllowed) return 403;
  if (code == be::kAccountNotFound) return 404;
  if (code == be::kValueTooLarge) return 413;
  if (code == be::kTooManyRequests) return 429;
  if (code == be::kStoreError) return 500;
  // Codes not listed above, such as kInvalidRequest and kInvalidStatisticValue, end here as 400.
  return 400;
}

ServerLimits ServerLimits::None() {
  ServerLimits l;
  // The rules are listed by hand: one added to ServerLimits but not here would keep its default
  // and still apply under None().
  for (RateRule* r : {&l.loginPerAddress, &l.loginPerCredential, &l.accountsPerAddress, &l.statisticsPerAddress,
                      &l.statisticsPerCredential})
    *r = RateRule{0.0, 0.0};
  return l;
}

namespace {

class SqliteServerStore : public ServerStore {
 public:
  explicit SqliteServerStore(std::unique_ptr<eng::BackendStore> store) : store_(std::move(store)) {}
  eng::BackendReply Handle(const eng::BackendCall& call) override { return store_->Handle(call); }
  bool Ping(std::string* why) override { return store_->Ping(why); }

 private:
  std::unique_ptr<eng::BackendStore> store_;
};

FrontAnswer Json(int status, const eng::Json& body, std::string operation) {
  FrontAnswer a;
  a.status = status;
  a.body = body.dump();
  a.operation = std::move(operation);
  return a;
}

FrontAnswer Error(const std::string& code, const std::string& message, std::string operation) {
  FrontAnswer a = Json(BackendServer::StatusOf(code), {{"code", code}, {"message", message}}, std::move(operation));
  a.cause = code + ": " + message;
  return a;
}

FrontAnswer TooMany(int retryAfter, const std::string& what, std::string operation) {
  FrontAnswer a = Error(be::kTooManyRequests, "too many " + what + "; try again later", std::move(operation));
  a.retryAfterSeconds = retryAfter;
  return a;
}

// Limits are timed on the steady clock, so neither a change of the system time nor a custom
// options.clock moves them.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A key for a secret that is never kept itself.
std::string Digest(const std::string& secret) { return std::to_string(std::hash<std::string>{}(secret)); }

// Letters only, so "/api/" alone, a query string or a further slash is not an operation and gets
// the 404 of Handle.
bool IsOperationName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

}  // namespace

std::unique_ptr<ServerStore> OpenSqliteServerStore(const std::string& path, eng::StoreConfig config,
                                                   std::string* error) {
  auto store = eng::BackendStore::Open(path, std::move(config), error);
  if (!store) return nullptr;
  return std::make_unique<SqliteServerStore>(std::move(store));
}

struct BackendServer::Limiters {
  explicit Limiters(const ServerLimits& l)
      : loginAddress(l.loginPerAddress),
        loginCredential(l.loginPerCredential),
        accountsAddress(l.accountsPerAddress),
        statsAddress(l.statisticsPerAddress),
        statsCredential(l.statisticsPerCredential) {}
  RateLimiter loginAddress, loginCredential, accountsAddress, statsAddress, statsCredential;
};

std::unique_ptr<BackendServer> BackendServer::Start(ServerOptions options, std::string* error) {
  std::unique_ptr<BackendServer> s(new BackendServer());
  if (!options.clock) options.clock = SystemUtcTicks;
  s->store_ = options.backingStore;
  if (!s->store_) {
    std::string why;
    s->store_ = OpenSqliteServerStore(options.storePath, options.store, &why);
    if (!s->store_) {
      if (error) *error = why;
      return nullptr;
    }
  }
  s->limiters_ = std::make_unique<Limiters>(options.limits.value_or(ServerLimits{}));
  FrontOptions f;
  f.host = options.host;
  f.port = options.port;
  f.ioThreads = options.ioThreads;
  f.workers = options.threads > 0 ? options.threads : 8;
  f.maxBodyBytes = options.maxBodyBytes;
  f.maxConnectionsPerAddress = options.maxConnectionsPerAddress;
  f.headerTimeout = options.headerTimeout;
  f.bodyTimeout = options.bodyTimeout;
  f.idleTimeout = options.idleTimeout;
  f.certFile = options.certFile;
  f.keyFile = options.keyFile;
  f.log = options.log;
  // Moved only after the front's settings were copied out, and before the front starts, because
  // HandleApi reads clock and scoreRules from options_ on the workers.
  s->options_ = std::move(options);
  BackendServer* self = s.get();
  // The raw pointer stays valid: the object sits on the heap, and its destructor stops the front
  // before the members go.
  s->front_ = HttpFront::Start(std::move(f), [self](const FrontRequest& r) { return self->Handle(r); }, error);
  if (!s->front_) return nullptr;
  s->port_ = s->front_->port();
  s->tls_ = s->front_->tls();
  return s;
}

FrontAnswer BackendServer::Handle(const FrontRequest& r) {
  static const std::string kApi = "/api/";
  if (r.target == "/health") {
    if (r.method != "GET") return Error(be::kInvalidRequest, "no such address", "health");
    std::string why;
    if (store_->Ping(&why)) return Json(200, {{"ok", true}, {"store", true}}, "health");
    FrontAnswer a = Json(503, {{"ok", false}, {"store", false}, {"message", "the store does not answer"}}, "health");
    a.cause = "the store does not answer: " + why;
    return a;
  }
  if (r.method == "POST" && r.target.rfind(kApi, 0) == 0 && IsOperationName(r.target.substr(kApi.size())))
    return HandleApi(r, r.target.substr(kApi.size()));
  // kInvalidRequest alone would give 400, so the status is replaced; the body keeps the code.
  FrontAnswer a = Error(be::kInvalidRequest, "no such address", "-");
  a.status = 404;
  return a;
}

FrontAnswer BackendServer::HandleApi(const FrontRequest& r, const std::string& opName) {
  auto op = eng::BackendOpFromName(opName);
  if (!op) return Error(be::kInvalidRequest, "unknown operation", "-");
  std::string why;
  auto body = eng::JsonParse(r.body, &why);
  if (!body || !body->is_object()) return Error(be::kInvalidRequest, "the body must be a JSON object", opName);
  eng::BackendCall call;
  call.op = *op;
  call.body = std::move(*body);
  if (r.authorization.rfind("Bearer ", 0) == 0) call.ticket = r.authorization.substr(7);

  Limiters& lim = *limiters_;
  const double now = SteadySeconds();
  bool creationTaken = false, creationRefused = false;
  int creationWait = 0;
  if (*op == eng::BackendOp::Login) {
    // Take gives 0 when the call may pass, otherwise the seconds to wait. The address is charged
    // first, so a login refused for its credential has still used up one of its address.
    if (int wait = lim.loginAddress.Take(r.peer, now)) return TooMany(wait, "logins from this address", opName);
    // A missing credential becomes a null value, which skips the credential rule and leaves the
    // verdict to the store.
    const eng::Json& cred = call.body.contains("credential") ? call.body["credential"] : eng::Json();
    if (cred.is_string())
      if (int wait = lim.loginCredential.Take(Digest(cred.get<std::string>()), now))
        return TooMany(wait, "logins of this account", opName);
    if (call.body.value("createAccount", false)) {
      // Out of new accounts for this address: existing ones still log in.
      creationWait = lim.accountsAddress.Take(r.peer, now);
      creationTaken = creationWait == 0;
      if (!creationTaken) {
        call.body["createAccount"] = false;
        creationRefused = true;
      }
    }
  } else if (*op == eng::BackendOp::UpdateStatistics) {
    if (int wait = lim.statsAddress.Take(r.peer, now)) return TooMany(wait, "statistics posts from this address", opName);
    if (int wait = lim.statsCredential.Take(Digest(call.ticket), now))
      return TooMany(wait, "statistics posts of this player", opName);
    // Checked after the limits, so refused posts count against them too.
    if (auto refusal = CheckStatisticsPost(call.body, options_.scoreRules))
      return Error(be::kInvalidStatisticValue, *refusal, opName);
  }

  call.nowTicks = options_.clock();
  eng::BackendReply reply = store_->Handle(call);
  // Only a real creation keeps its charge: a login that found an existing account, or failed,
  // hands it back.
  if (creationTaken && !(reply.ok && reply.body.value("newlyCreated", false))) lim.accountsAddress.GiveBack(r.peer);
  // The store was asked without createAccount, so a missing account here means one would have been
  // needed: the client gets 429 and the wait instead of 404.
  if (creationRefused && !reply.ok && reply.code == be::kAccountNotFound)
    return TooMany(creationWait, "new accounts from this address", opName);
  if (!reply.ok) return Error(reply.code, reply.message, opName);
  return Json(200, reply.body, opName);
}

BackendServer::~BackendServer() { Stop(); }

std::string BackendServer::url() const {
  // The wildcard address means every interface and is not one to connect to, so loopback stands in
  // for it.
  std::string host = options_.host == "0.0.0.0" ? "127.0.0.1" : options_.host;
  return std::string(tls_ ? "https://" : "http://") + host + ":" + std::to_string(port_);
}

void BackendServer::Stop() {
  if (front_) front_->Stop();
}

}  // namespace Kelvane
