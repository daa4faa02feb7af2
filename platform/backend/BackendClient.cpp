/*
 * Sends backend operations as JSON and hands their answers to callbacks from Pump. Each operation
 * builds a body and passes it to Request with a handler that turns the reply into `ok` or `err`;
 * Request logs it, sends it unless it is answered locally, and appends a Pending. The transport's
 * callback touches nothing but the Inbox, under its mutex. Pump matches inbox replies to pending
 * requests by id, applies timeouts, latency and faults, then runs the handlers. A login comes
 * first, since the ticket it stores goes with the other operations.
 */
#include "platform/backend/BackendClient.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"

namespace eng {
namespace be = backend_error;

// Answers that arrived from the transport, by request id (filled on the transport's threads).
struct BackendClient::Inbox {
  // Guards `replies`; `arrived` is signalled after an insert and wakes a pump that waits for
  // answers.
  std::mutex mu;
  std::condition_variable arrived;
  std::map<uint64_t, BackendReply> replies;
};

namespace {
double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Fail(const BackendClient::Failure& err, BackendOp op, const BackendReply& r) {
  if (err) err(MakeBackendError(op, r.code, r.message));
}
}  // namespace

BackendClient::BackendClient(std::unique_ptr<BackendTransport> transport)
    : transport_(std::move(transport)), inbox_(std::make_shared<Inbox>()), clock_(SteadySeconds),
      utc_([] { return Clock::UtcNowTicks(); }) {}

BackendClient::~BackendClient() {
  // The hook captures `this`, so it goes first. The transport is then reset by hand, because as
  // the first member declared it would otherwise be destroyed last, after the inbox pointer.
  DetachFromEngine();
  // The transport may still finish work (and write into the inbox, which it keeps alive).
  transport_.reset();
}

// ---- delivery ----------------------------------------------------------------------------------

void BackendClient::AttachToEngine() {
  DetachFromEngine();
  Engine* engine = Engine::Current();
  if (!engine) return;
  engine_ = engine;
  hookId_ = engine->AddHook(EnginePhase::Input, [this] { Pump(); });
}

void BackendClient::DetachFromEngine() {
  // engine_ may point to an engine that no longer exists, so it is used only while it is still the
  // current one.
  if (engine_ && Engine::Current() == engine_) engine_->RemoveHook(hookId_);
  engine_ = nullptr;
  hookId_ = 0;
}

void BackendClient::Pump() {
  if (pumping_) return;
  pumping_ = true;
  ++pumps_;
  {
    std::unique_lock<std::mutex> lock(inbox_->mu);
    if (waitForAnswers_) {
      // A timeout of 0 sets no limit for ordinary delivery, but a pump that blocks needs a bound
      // and takes the default.
      const double limit = timeout_ > 0 ? timeout_ : kDefaultTimeoutSeconds;
      // One deadline serves the whole loop: three unanswered requests with a limit of 10 s hold
      // the frame for 10 s, not 30. An answer already in the inbox is still accepted after the
      // deadline, since the wait tests its condition first.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
      for (Pending& p : pending_) {
        if (p.reply || p.fault == BackendFault::Hang || p.pumpAtSend >= pumps_) continue;
        if (!inbox_->arrived.wait_until(lock, deadline, [&] { return inbox_->replies.count(p.id) > 0; }))
          p.reply = BackendReply::Failure(be::kTimeout, "no answer within " + std::to_string(limit) + " s");
      }
    }
    for (Pending& p : pending_) {
      auto it = inbox_->replies.find(p.id);
      if (it == inbox_->replies.end()) continue;
      // The answer to a hanging request is taken out of the inbox and discarded, and a timeout set
      // by the wait above is not overwritten.
      if (p.fault != BackendFault::Hang && !p.reply) p.reply = std::move(it->second);
      inbox_->replies.erase(it);
    }
  }
  const double now = clock_();
  // Due requests leave pending_ before a handler runs, because a handler that calls Request
  // appends to pending_ and could invalidate the iterator.
  std::vector<Pending> ready;
  for (auto it = pending_.begin(); it != pending_.end();) {
    // A request made between pumps while pumps_ is 7 can be delivered from pump 8 on, and one made
    // by a handler during pump 8 from pump 9 on.
    const bool due = it->pumpAtSend < pumps_ && now - it->sentAt >= latency_;
    if (it->reply && due) {
      ready.push_back(std::move(*it));
      it = pending_.erase(it);
    } else if (timeout_ > 0 && now - it->sentAt >= timeout_) {
      // This also ends a request whose answer has come but is held back: with a latency of 12 s
      // and a timeout of 10 s it times out.
      it->reply = BackendReply::Failure(be::kTimeout, "no answer within " + std::to_string(timeout_) + " s");
      ready.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  // Handlers may send new requests; those wait for the next pump.
  for (Pending& p : ready) {
    BackendReply reply = std::move(*p.reply);
    // Only a success is altered; a real failure reaches the handler as it came.
    if (reply.ok && p.fault == BackendFault::AppliedThenError)
      reply = BackendReply::Failure(be::kInjected, "the request was applied, then answered with an error");
    if (reply.ok && p.fault == BackendFault::ResultWithoutData) reply.body = Json::object();
    if (p.handler) p.handler(reply);
  }
  // Reset after the handlers, so the client must still exist when the last one returns.
  pumping_ = false;
}

// ---- requests ----------------------------------------------------------------------------------

BackendFault BackendClient::TakeFault(BackendOp op) {
  auto it = faults_.find(op);
  if (it == faults_.end() || it->second.fault == BackendFault::None) return BackendFault::None;
  BackendFault f = it->second.fault;
  // A rule for 2 requests counts 2, 1, 0 and is erased with the second; -1 is not counted down and
  // stays until cleared.
  if (it->second.remaining > 0 && --it->second.remaining == 0) faults_.erase(it);
  return f;
}

void BackendClient::SetFault(BackendOp op, BackendFault fault, int times) {
  if (fault == BackendFault::None || times == 0) {
    faults_.erase(op);
    return;
  }
  faults_[op] = {fault, times < 0 ? -1 : times};
}

void BackendClient::ClearFaults() {
  faults_.clear();
  latency_ = 0;
}

std::vector<BackendRequestRecord> BackendClient::RequestsOf(BackendOp op) const {
  std::vector<BackendRequestRecord> out;
  for (const auto& r : log_)
    if (r.op == op) out.push_back(r);
  return out;
}

void BackendClient::Request(BackendOp op, Json body, std::function<void(const BackendReply&)> handler) {
  // Logged while `body` is still whole, since it is moved further down. Requests refused locally
  // are in the log too.
  log_.push_back({op, RedactedForLog(op, body)});
  Pending p{nextId_++, op, pumps_, clock_(), TakeFault(op), std::move(handler), std::nullopt};
  // TakeFault has already run, so a refused request still uses up one of a counted fault. A local
  // answer is only stored here; the handler waits for Pump as with any other.
  if (op != BackendOp::Login && !loggedIn_) {
    p.fault = BackendFault::None;
    p.reply = BackendReply::Failure(be::kNotLoggedIn, "not logged in");
  } else if (p.fault == BackendFault::Error) {
    p.reply = BackendReply::Failure(be::kInjected, "injected error");
  } else {
    BackendCall call;
    call.op = op;
    call.body = std::move(body);
    if (op != BackendOp::Login) call.ticket = ticket_;
    call.nowTicks = utc_();
    // Once the client is gone, lock() gives null and a late answer is dropped. The callback may
    // run before the request is in pending_, because the inbox holds the answer by id until a pump
    // looks for it.
    std::weak_ptr<Inbox> inbox = inbox_;
    const uint64_t id = p.id;
    transport_->Send(std::move(call), [inbox, id](BackendReply reply) {
      if (auto box = inbox.lock()) {
        std::lock_guard<std::mutex> lock(box->mu);
        box->replies.emplace(id, std::move(reply));
        box->arrived.notify_all();
      }
    });
  }
  pending_.push_back(std::move(p));
}

void BackendClient::LoginWithDevice(const std::string& credential, bool createAccount, const std::string& country,
                                    Success<std::string> ok, Failure err) {
  Json body = {{"credential", credential}, {"createAccount", createAccount}};
  if (!country.empty()) body["country"] = country;
  Request(BackendOp::Login, std::move(body), [this, ok, err](const BackendReply& r) {
    if (!r.ok) return Fail(err, BackendOp::Login, r);
    auto id = r.body.find("playerId");
    auto ticket = r.body.find("ticket");
    if (id == r.body.end() || !id->is_string() || ticket == r.body.end() || !ticket->is_string() ||
        id->get_ref<const std::string&>().empty()) {
      if (err) err(MakeBackendError(BackendOp::Login, be::kInvalidReply, "the login answer has no session"));
      return;
    }
    playerId_ = id->get<std::string>();
    ticket_ = ticket->get<std::string>();
    // The session is complete before `ok` runs, so `ok` can send further requests. A later login
    // that fails returns earlier and leaves the present session in place.
    loggedIn_ = true;
    if (ok) ok(playerId_);
  });
}

void BackendClient::GetUserData(const std::string& playerId, Success<UserDataResult> ok, Failure err) {
  Request(BackendOp::GetUserData, {{"playerId", playerId}}, [ok, err](const BackendReply& r) {
    if (!r.ok) return Fail(err, BackendOp::GetUserData, r);
    UserDataResult result;
    // An answer without a map leaves result.data without a value, which differs from an empty map.
    // Values that are not strings are skipped.
    auto data = r.body.find("data");
    if (data != r.body.end() && data->is_object()) {
      result.data.emplace();
      for (auto it = data->begin(); it != data->end(); ++it)
        if (it->is_string()) (*result.data)[it.key()] = it->get<std::string>();
    }
    if (ok) ok(result);
  });
}

void BackendClient::UpdateUserData(const std::map<std::string, std::optional<std::string>>& data,
                                   const std::vector<std::string>& keysToRemove, Done ok, Failure err) {
  Json values = Json::object();
  for (const auto& [key, value] : data) {
    if (value) values[key] = *value;
    else values[key] = nullptr;
  }
  Json body = {{"data", std::move(values)}};
  if (!keysToRemove.empty()) body["keysToRemove"] = keysToRemove;
  Request(BackendOp::UpdateUserData, std::move(body), [ok, err](const BackendReply& r) {
    if (!r.ok) return Fail(err, BackendOp::UpdateUserData, r);
    if (ok) ok();
  });
}

void BackendClient::UpdateDisplayName(const std::string& name, Success<std::string> ok, Failure err) {
  Request(BackendOp::UpdateDisplayName, {{"displayName", name}}, [ok, err, name](const BackendReply& r) {
    if (!r.ok) return Fail(err, BackendOp::UpdateDisplayName, r);
    auto n = r.body.find("displayName");
    // The name in the answer wins over the one asked for, which is only the fallback.
    if (ok) ok(n != r.body.end() && n->is_string() ? n->get<std::string>() : name);
  });
}

void BackendClient::UpdatePlayerStatistics(const std::vector<StatisticValue>& statistics, Done ok, Failure err,
                                           int64_t sequence) {
  Json list = Json::array();
  for (const StatisticValue& s : statistics) list.push_back({{"name", s.name}, {"value", s.value}});
  Json body = {{"statistics", std::move(list)}};
  if (sequence > 0) body["sequence"] = sequence;
  Request(BackendOp::UpdateStatistics, std::move(body), [ok, err](const BackendReply& r) {
    if (!r.ok) return Fail(err, BackendOp::UpdateStatistics, r);
    if (ok) ok();
  });
}

void BackendClient::GetLeaderboard(const std::string& statistic, int startPosition, int maxResults,
                                   Success<LeaderboardResult> ok, Failure err) {
  Json body = {{"statistic", statistic}, {"startPosition", startPosition}, {"maxResults", maxResults}};
  Request(BackendOp::GetLeaderboard, std::move(body), [ok, err](const BackendReply& r) {
    if (!r.ok) return Fail(err, BackendOp::GetLeaderboard, r);
    LeaderboardResult result;
    if (!EntriesFromJson(r.body, result)) {
      if (err) err(MakeBackendError(BackendOp::GetLeaderboard, be::kInvalidReply, "the board answer is malformed"));
      return;
    }
    if (ok) ok(result);
  });
}

void BackendClient::GetLeaderboardAroundPlayer(const std::string& statistic, int maxResults,
                                               Success<std::optional<LeaderboardResult>> ok, Failure err) {
  Json body = {{"statistic", statistic}, {"maxResults", maxResults}};
  Request(BackendOp::GetLeaderboardAroundPlayer, std::move(body), [ok, err](const BackendReply& r) {
    if (!r.ok) return Fail(err, BackendOp::GetLeaderboardAroundPlayer, r);
    std::optional<LeaderboardResult> result;
    // Without "entries" the answer is a success with nullopt, as the ResultWithoutData fault
    // brings about; entries that cannot be read are an error.
    if (r.body.contains("entries")) {
      result.emplace();
      if (!EntriesFromJson(r.body, *result)) {
        if (err)
          err(MakeBackendError(BackendOp::GetLeaderboardAroundPlayer, be::kInvalidReply,
                               "the board answer is malformed"));
        return;
      }
    }
    if (ok) ok(result);
  });
}

}  // namespace eng
