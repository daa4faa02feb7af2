#pragma once
// The game's client of its backend: the operations the account, cloud-copy and statistics
// services use, over a replaceable transport (the embedded store on a worker thread, or the
// project's server over HTTP).
//
// Answers:
// - Every request ends in exactly one answer, success or error, delivered on the main thread by
//   Pump (once per frame, at the start of the frame, once AttachToEngine has run) and never
//   from inside the request call: at the earliest on the pump after the one that was running
//   when the request was made.
// - A request without an answer after `timeout` seconds (10 by default; 0 waits for ever) is
//   answered with the error "Timeout"; a late answer is then dropped.
// - Operations other than the login, asked for before a login has succeeded, are answered
//   with the error "NotLoggedIn" without reaching the back end.
// - Nothing is answered once the client is destroyed.
// - With SetWaitForAnswers (headless runs with a fixed frame time, tests), a pump waits for the
//   answers that are due, so every answer comes exactly on the frame after its request (later
//   with a latency) whatever the speed of the disk or the network; an answer that does not
//   come within the timeout (wall clock) is then answered "Timeout" at once.
//
// Test switches: per operation an injected fault (for the next n requests or until cleared),
// a latency for every answer, and a log of the requests made (credential hidden).
//
// Main thread only, except that transports finish their work on threads of their own.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/BackendTypes.h"

namespace eng {

class Engine;

class BackendTransport {
 public:
  using Done = std::function<void(BackendReply)>;
  virtual ~BackendTransport() = default;
  // Starts one request; `done` runs exactly once, on any thread. Returns without waiting.
  virtual void Send(BackendCall call, Done done) = 0;
  // "embedded store <file>" or "server <address>" (for the log; no secrets).
  virtual std::string Describe() const = 0;
};

enum class BackendFault {
  None,
  Error,              // answered with an error; the back end never sees the request
  AppliedThenError,   // the back end applies it, the answer is an error all the same
  Hang,               // the back end applies it, no answer comes (only the timeout ends it)
  ResultWithoutData,  // success without its result (user data without a map, no board)
};

struct BackendRequestRecord {
  BackendOp op;
  Json body;
};

class BackendClient {
 public:
  template <typename T>
  using Success = std::function<void(const T&)>;
  using Done = std::function<void()>;
  using Failure = std::function<void(const BackendError&)>;

  static constexpr double kDefaultTimeoutSeconds = 10.0;

  explicit BackendClient(std::unique_ptr<BackendTransport> transport);
  ~BackendClient();
  BackendClient(const BackendClient&) = delete;
  BackendClient& operator=(const BackendClient&) = delete;

  // ---- the operations ----
  // Logs in with the install's credential (creating the account when asked); `ok` gets the
  // player id. `country` (two letters, may be empty) is kept as the player's location.
  void LoginWithDevice(const std::string& credential, bool createAccount, const std::string& country,
                       Success<std::string> ok, Failure err);
  // All of the player's keys and values.
  void GetUserData(const std::string& playerId, Success<UserDataResult> ok, Failure err);
  // A value sets its key, nullopt removes it; then every key of `keysToRemove` is removed.
  // Applied whole or not at all. An empty request is a successful no-op.
  void UpdateUserData(const std::map<std::string, std::optional<std::string>>& data,
                      const std::vector<std::string>& keysToRemove, Done ok, Failure err);
  void UpdateDisplayName(const std::string& name, Success<std::string> ok, Failure err);
  // `sequence` (1 or more; 0: none) numbers the batch: the backend applies a batch sent again
  // with the number it applied last only once, so a batch whose answer was lost can be resent.
  void UpdatePlayerStatistics(const std::vector<StatisticValue>& statistics, Done ok, Failure err,
                              int64_t sequence = 0);
  void GetLeaderboard(const std::string& statistic, int startPosition, int maxResults, Success<LeaderboardResult> ok,
                      Failure err);
  // The entries around the logged-in player (with maxResults 1, the player's own entry); `ok`
  // gets nullopt when the answer came without a result.
  void GetLeaderboardAroundPlayer(const std::string& statistic, int maxResults,
                                  Success<std::optional<LeaderboardResult>> ok, Failure err);

  // True once a login has succeeded with this client.
  bool IsLoggedIn() const { return loggedIn_; }
  const std::string& PlayerId() const { return playerId_; }

  // ---- delivery ----
  void Pump();
  // Pumps at the start of every frame of the current engine (detaches from an earlier one).
  void AttachToEngine();
  void DetachFromEngine();
  // Requests not answered yet.
  size_t PendingCount() const { return pending_.size(); }

  // ---- settings ----
  void SetTimeout(double seconds) { timeout_ = seconds; }
  void SetWaitForAnswers(bool on) { waitForAnswers_ = on; }
  double timeout() const { return timeout_; }
  // Monotonic seconds for timeouts and latency (default: the steady clock).
  void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }
  // The UTC ticks sent with each request (default: eng::Clock::UtcNowTicks).
  void SetUtcClock(std::function<int64_t()> utc) { utc_ = std::move(utc); }
  const BackendTransport& transport() const { return *transport_; }

  // ---- test switches ----
  // `times` < 0: until cleared.
  void SetFault(BackendOp op, BackendFault fault, int times = -1);
  void SetLatency(double seconds) { latency_ = seconds; }
  void ClearFaults();
  const std::vector<BackendRequestRecord>& RequestLog() const { return log_; }
  std::vector<BackendRequestRecord> RequestsOf(BackendOp op) const;
  void ClearRequestLog() { log_.clear(); }

 private:
  struct Inbox;
  struct Pending {
    uint64_t id;
    BackendOp op;
    uint64_t pumpAtSend;
    double sentAt;
    BackendFault fault;
    std::function<void(const BackendReply&)> handler;
    std::optional<BackendReply> reply;
  };
  // Sends (or, for faults, answers locally) one request; `handler` runs on the pump.
  void Request(BackendOp op, Json body, std::function<void(const BackendReply&)> handler);
  BackendFault TakeFault(BackendOp op);

  std::unique_ptr<BackendTransport> transport_;
  std::shared_ptr<Inbox> inbox_;
  std::vector<Pending> pending_;
  uint64_t nextId_ = 1;
  uint64_t pumps_ = 0;
  bool pumping_ = false;
  bool waitForAnswers_ = false;
  bool loggedIn_ = false;
  std::string playerId_;
  std::string ticket_;
  double timeout_ = kDefaultTimeoutSeconds;
  double latency_ = 0;
  std::function<double()> clock_;
  std::function<int64_t()> utc_;
  struct FaultRule {
    BackendFault fault = BackendFault::None;
    int remaining = 0;
  };
  std::map<BackendOp, FaultRule> faults_;
  std::vector<BackendRequestRecord> log_;
  Engine* engine_ = nullptr;
  int hookId_ = 0;
};

}  // namespace eng
