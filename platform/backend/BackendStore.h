#pragma once
// The backend's store: accounts, sessions, per-player user data, statistics and leaderboards in
// one SQLite file (WAL journal; the embedded back end and a one-machine server) or in a
// PostgreSQL database (any number of server processes serving the same players). The embedded
// back end runs it inside the game on a worker thread; the server runs it behind its HTTP front
// on a pool of threads.
//
// - Accounts are found by the SHA-256 of a per-install credential; a login opens a session
//   whose random ticket (only its SHA-256 is stored) must come with every other request. A
//   session ends after `sessionTicks` without use.
// - User data values are opaque strings, at most `maxValueBytes` each and `maxKeysPerPlayer`
//   keys per player; a null value or a key in the removal list deletes the key. One request
//   is applied whole or not at all.
// - Statistics: only the names of the title's table, integer values from 0 to 2^31-1. Each is
//   summed, maximised or replaced per its rule; daily ones start again at 00:00 UTC, weekly
//   ones on Monday 00:00 UTC (an old period's value is not shown and is replaced by the next
//   update).
//   A statistics request may carry "sequence", the number of its batch: a batch whose number is
//   the last one applied for the player is a repeat (its answer was lost) and answers success
//   without being applied again.
// - Boards list value descending, then the earlier change first, then the player id. Positions
//   come from per-board counts of players by value (exact values, and values by 2^10 and by
//   2^20), so a rank or a page far down a board reads a bounded number of rows, whatever the
//   board's size; only players tied on one value are counted one by one.
// - A player keeps at most `maxSessionsPerPlayer` sessions; a login past that ends the oldest.
// - Country codes are kept only when they are two letters (stored upper case).
// Every value reaches the database as a bound parameter.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend/BackendTypes.h"

namespace eng {

enum class StatAggregation { Sum, Max, Last };
enum class StatReset { Never, Daily, Weekly };

struct StatisticRule {
  std::string name;
  StatAggregation aggregation = StatAggregation::Last;
  StatReset reset = StatReset::Never;
};

struct StoreLimits {
  size_t maxValueBytes = 32 * 1024;
  size_t maxKeysPerPlayer = 64;
  size_t maxKeyBytes = 64;
  size_t maxDisplayNameBytes = 100;
  int maxLeaderboardResults = 100;
  int64_t sessionTicks = 7 * 864'000'000'000LL;  // a week without use
  int maxSessionsPerPlayer = 16;
};

struct StoreConfig {
  std::vector<StatisticRule> statistics;  // empty: the game's twelve (GameStatisticRules)
  StoreLimits limits;
};

// The game's statistics and how the backend combines them.
const std::vector<StatisticRule>& GameStatisticRules();

// The period a value of `reset` belongs to at `nowTicks` (0 for Never; the day or the
// Monday-based week, counted from 0001-01-01, plus 1).
int64_t StatPeriod(StatReset reset, int64_t nowTicks);

class SqlConnection;

class BackendStore {
 public:
  ~BackendStore();
  BackendStore(const BackendStore&) = delete;
  BackendStore& operator=(const BackendStore&) = delete;

  // Opens the store at `where`, creating or migrating its tables: a PostgreSQL connection
  // string ("postgresql://user@host:port/db?..." or "postgres://..."), else a SQLite file path
  // (created when missing; ":memory:" for a store that is not kept, which allows a single
  // connection). nullptr with `error` when it cannot; `unreadable`, when given, is then set when
  // a SQLite file is not a database or is damaged (rather than, say, locked or on a full disk).
  static std::unique_ptr<BackendStore> Open(const std::string& where, StoreConfig config, std::string* error,
                                            bool* unreadable = nullptr);

  // Runs one request. Safe to call from several threads at once (each call uses a connection
  // of its own).
  BackendReply Handle(const BackendCall& call);

  // True when the store answers a trivial query now; otherwise false with the cause.
  bool Ping(std::string* why);

  const StoreConfig& config() const { return config_; }
  bool IsPostgres() const { return postgres_; }

 private:
  class Lease;
  BackendStore() = default;
  std::unique_ptr<SqlConnection> OpenConnection(std::string* error);
  int failCode_ = 0;  // SQLite's primary result code of the last failed open

  std::string where_;
  StoreConfig config_;
  bool memory_ = false;
  bool postgres_ = false;
  std::mutex mu_;
  std::vector<std::unique_ptr<SqlConnection>> idle_;
  std::unique_ptr<SqlConnection> memoryConnection_;
  std::mutex memoryMu_;
  std::mutex writeMu_;  // SQLite: one writer of this process at a time
};

}  // namespace eng
