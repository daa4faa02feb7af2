#include "platform/backend/BackendStore.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <map>
#include <tuple>
#include <unordered_map>

#include "platform/backend/SqlDriver.h"
#include "platform/backend/TextChecks.h"
#include "platform/engine/Log.h"

namespace eng {
namespace be = backend_error;

// Each row is a statistic of its own: an update to "Kills" leaves "KillsDaily" and "KillsWeekly"
// alone, so the sender has to list every variant it wants changed. The order of the rows is also
// the order in which Profile lists a player's statistics.
const std::vector<StatisticRule>& GameStatisticRules() {
  static const std::vector<StatisticRule> rules = {
      {"PlayerLevel", StatAggregation::Last, StatReset::Never},
      {"Weapon", StatAggregation::Last, StatReset::Never},
      {"Kills", StatAggregation::Sum, StatReset::Never},
      {"KillsDaily", StatAggregation::Sum, StatReset::Daily},
      {"KillsWeekly", StatAggregation::Sum, StatReset::Weekly},
      {"MaxKills", StatAggregation::Max, StatReset::Never},
      {"MaxKillsDaily", StatAggregation::Max, StatReset::Daily},
      {"MaxKillsWeekly", StatAggregation::Max, StatReset::Weekly},
      {"BestScore", StatAggregation::Max, StatReset::Never},
      {"BestScoreDaily", StatAggregation::Max, StatReset::Daily},
      {"BestScoreWeekly", StatAggregation::Max, StatReset::Weekly},
      {"GamePlayed", StatAggregation::Sum, StatReset::Never},
  };
  return rules;
}

// Periods are only compared for equality, to tell whether a stored value is still current. The
// plus 1 keeps daily and weekly periods apart from the 0 that Never uses.
int64_t StatPeriod(StatReset reset, int64_t nowTicks) {
  // A tick is 100 ns: 86,400 seconds times 10,000,000 ticks.
  constexpr int64_t kTicksPerDay = 864'000'000'000LL;
  const int64_t day = nowTicks / kTicksPerDay;  // day 0, 0001-01-01, was a Monday
  switch (reset) {
    case StatReset::Daily: return day + 1;
    // Days 0 to 6 give week 1 and day 7, the next Monday, gives week 2. This works without an
    // offset only because day 0 is a Monday.
    case StatReset::Weekly: return day / 7 + 1;
    case StatReset::Never: break;
  }
  return 0;
}

namespace {

// Schema 4 (schema 1 lacked players.stats_seq, the sessions' player index and the board counts;
// schema 2 counted players by value only; schema 3 kept one count row per bucket).
constexpr int kSchemaVersion = 4;

// On PostgreSQL each bucket's count is kept in this many rows (the player's stripe), so that
// statistics posts of many players at once do not all queue on the few rows of the low values.
constexpr int kPostgresStripes = 16;

// The tables, written once for both databases: "BIGINT" is SQLite's INTEGER there, and
// "$KEYED" makes a SQLite table keyed by its primary key alone (WITHOUT ROWID).
constexpr const char* kBoardCountsTable = R"sql(
CREATE TABLE IF NOT EXISTS board_counts(
  name TEXT NOT NULL, period BIGINT NOT NULL, level INTEGER NOT NULL, bucket BIGINT NOT NULL,
  stripe INTEGER NOT NULL, n BIGINT NOT NULL, PRIMARY KEY(name, period, level, bucket, stripe))$KEYED;
)sql";

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  id TEXT PRIMARY KEY, credential_hash TEXT NOT NULL UNIQUE, display_name TEXT NOT NULL DEFAULT '',
  country TEXT, created BIGINT NOT NULL, last_login BIGINT NOT NULL, stats_seq BIGINT NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS sessions(
  ticket_hash TEXT PRIMARY KEY, player TEXT NOT NULL, expires BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_expires ON sessions(expires);
CREATE INDEX IF NOT EXISTS sessions_player ON sessions(player, expires);
CREATE TABLE IF NOT EXISTS user_data(
  player TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, updated BIGINT NOT NULL,
  PRIMARY KEY(player, key))$KEYED;
CREATE TABLE IF NOT EXISTS stats(
  player TEXT NOT NULL, name TEXT NOT NULL, period BIGINT NOT NULL, value BIGINT NOT NULL,
  updated BIGINT NOT NULL, PRIMARY KEY(player, name))$KEYED;
CREATE INDEX IF NOT EXISTS stats_board ON stats(name, period, value DESC, updated, player);
CREATE TABLE IF NOT EXISTS store_meta(key TEXT PRIMARY KEY, value BIGINT NOT NULL);
)sql";

// `sql` in the words of `dialect`.
std::string ForDialect(std::string sql, SqlDialect dialect) {
  auto replaceAll = [&](std::string_view from, std::string_view to) {
    for (size_t at = sql.find(from); at != std::string::npos; at = sql.find(from, at + to.size()))
      sql.replace(at, from.size(), to);
  };
  const bool sqlite = dialect == SqlDialect::Sqlite;
  replaceAll("$KEYED", sqlite ? " WITHOUT ROWID" : "");
  if (sqlite) replaceAll("BIGINT", "INTEGER");
  return sql;
}

// Board counts: level 0 counts players per exact value, level 1 per value / 2^10, level 2 per
// value / 2^20 (values are 0 to 2^31-1, so at most 2^11 buckets of level 2). Players tied on a
// value stand by the time of their change: level 3 counts them per value and 2^40 ticks (about
// 30 hours), level 4 per value and 2^32 ticks (about 7 minutes), keyed value * 2^30 + the
// time's bucket (2^30 buckets of 2^32 ticks reach past the year 9999).
constexpr int kLevelShift[3] = {0, 10, 20};
constexpr int kTieValueShift = 30;
constexpr int kTieCoarseShift = 40, kTieFineShift = 32;
int64_t TieKey(int64_t value, int64_t updated, int timeShift) {
  return (value << kTieValueShift) | (std::max<int64_t>(updated, 0) >> timeShift);
}

using Refused = StoreFailure;
[[noreturn]] void Refuse(std::string code, std::string message) { ThrowStoreFailure(std::move(code), std::move(message)); }

// Writes two digits per byte, high half first: the byte 0x3c becomes "3c", or "3C" with `upper`.
std::string Hex(const unsigned char* p, size_t n, bool upper = false) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string s;
  s.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

// Gives 64 lower-case digits. Credentials and tickets are hashed here both when stored and when
// looked up, so a change to the digest or the letter case would orphan every stored account and
// session.
std::string Sha256Hex(std::string_view text) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(text.data(), text.size(), out, &len, EVP_sha256(), nullptr) != 1)
    Refuse(be::kStoreError, "hashing failed");
  return Hex(out, len);
}

// The result has twice as many characters as `bytes`. A failing generator refuses the request, so
// no id or ticket is made from an unfilled buffer.
std::string RandomHex(size_t bytes, bool upper = false) {
  std::vector<unsigned char> b(bytes);
  if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) Refuse(be::kStoreError, "no random source");
  return Hex(b.data(), b.size(), upper);
}

// A write transaction, rolled back unless committed. On SQLite it takes the write lock at once
// (so two writers never deadlock on an upgrade) and writers of this process queue on `writers`
// (waiting on SQLite's busy handler instead would sleep in steps and leave long tails under
// load; other processes still meet the busy timeout). On PostgreSQL `writers` is null and
// requests serialise per player with `LockKey`.
class WriteTx {
 public:
  WriteTx(SqlConnection& c, std::mutex* writers) : c_(c) {
    if (writers) lock_ = std::unique_lock<std::mutex>(*writers);
    c_.Begin();
  }
  ~WriteTx() {
    if (open_) c_.Rollback();
  }
  void Commit() {
    c_.Commit();
    open_ = false;
  }

 private:
  SqlConnection& c_;
  std::unique_lock<std::mutex> lock_;
  bool open_ = true;
};

int64_t MetaValue(SqlConnection& c, const char* key) {
  SqlQuery q(c, "SELECT value FROM store_meta WHERE key = ?1");
  q.Bind(1, std::string_view(key));
  return q.Step() ? q.Int(0) : 0;
}

// Brings a store of an older schema to `kSchemaVersion` (the tables themselves already exist).
void Migrate(SqlConnection& c) {
  if (MetaValue(c, "schema") >= kSchemaVersion) return;
  WriteTx tx(c, nullptr);
  if (c.dialect() == SqlDialect::Postgres) {
    c.Exec("ALTER TABLE players ADD COLUMN IF NOT EXISTS stats_seq BIGINT NOT NULL DEFAULT 0");
  } else {
    SqlQuery has(c, "SELECT COUNT(*) FROM pragma_table_info('players') WHERE name = 'stats_seq'");
    if (has.Step() && has.Int(0) == 0) c.Exec("ALTER TABLE players ADD COLUMN stats_seq INTEGER NOT NULL DEFAULT 0");
  }
  // The counts are derived from the statistics: made again whole, one level at a time (the
  // bucket of each level as `Count` computes it).
  c.Exec("DROP TABLE IF EXISTS board_counts");
  c.Exec(ForDialect(kBoardCountsTable, c.dialect()).c_str());
  static constexpr const char* kBucketOf[5] = {"value", "value / 1024", "value / 1048576",
                                               "value * 1073741824 + updated / 1099511627776",
                                               "value * 1073741824 + updated / 4294967296"};
  for (int level = 0; level < 5; ++level) {
    const std::string bucket = kBucketOf[level];
    c.Exec(("INSERT INTO board_counts(name, period, level, bucket, stripe, n) SELECT name, period, " +
            std::to_string(level) + ", " + bucket + ", 0, COUNT(*) FROM stats GROUP BY name, period, " + bucket)
               .c_str());
  }
  SqlQuery(c,
           "INSERT INTO store_meta(key, value) VALUES('schema', ?1) "
           "ON CONFLICT(key) DO UPDATE SET value = excluded.value")
      .Bind(1, int64_t{kSchemaVersion})
      .Run();
  tx.Commit();
}

}  // namespace

// Borrows a connection for one request.
class BackendStore::Lease {
 public:
  explicit Lease(BackendStore& store) : store_(store) {
    if (store.memory_) {
      memoryLock_ = std::unique_lock<std::mutex>(store.memoryMu_);
      conn_ = store.memoryConnection_.get();
      return;
    }
    {
      std::lock_guard<std::mutex> lock(store.mu_);
      if (!store.idle_.empty()) {
        owned_ = std::move(store.idle_.back());
        store.idle_.pop_back();
      }
    }
    if (!owned_) {
      std::string error;
      owned_ = store.OpenConnection(&error);
      if (!owned_) Refuse(be::kStoreError, error);
    }
    conn_ = owned_.get();
  }
  ~Lease() {
    if (!owned_ || !owned_->Usable()) return;  // a lost connection is closed, not lent again
    std::lock_guard<std::mutex> lock(store_.mu_);
    store_.idle_.push_back(std::move(owned_));
  }
  SqlConnection& operator*() const { return *conn_; }

 private:
  BackendStore& store_;
  std::unique_ptr<SqlConnection> owned_;
  SqlConnection* conn_ = nullptr;
  std::unique_lock<std::mutex> memoryLock_;
};

std::unique_ptr<SqlConnection> BackendStore::OpenConnection(std::string* error) {
  return postgres_ ? OpenPostgresConnection(where_, error) : OpenSqliteConnection(where_, error, &failCode_);
}

std::unique_ptr<BackendStore> BackendStore::Open(const std::string& where, StoreConfig config, std::string* error,
                                                  bool* unreadable) {
  if (unreadable) *unreadable = false;
  std::unique_ptr<BackendStore> store(new BackendStore());
  store->where_ = where;
  store->postgres_ = IsPostgresAddress(where);
  store->memory_ = where == ":memory:";
  if (config.statistics.empty()) config.statistics = GameStatisticRules();
  store->config_ = std::move(config);
  auto damaged = [&] {
    if (unreadable) *unreadable = !store->postgres_ && SqliteCodeMeansDamage(store->failCode_);
  };
  auto first = store->OpenConnection(error);
  if (!first) {
    damaged();
    return nullptr;
  }
  // Readable by its user only (SQLite gives its journal files the same mode).
  if (!store->postgres_ && !store->memory_) ::chmod(where.c_str(), 0600);
  try {
    const std::string schema = ForDialect(std::string(kSchema) + kBoardCountsTable, first->dialect());
    if (store->postgres_) {
      // Server processes starting together create the tables one after the other.
      first->Exec("SELECT pg_advisory_lock(4923403)");
      try {
        first->Exec(schema.c_str());
        Migrate(*first);
      } catch (...) {
        first->Exec("SELECT pg_advisory_unlock(4923403)");
        throw;
      }
      first->Exec("SELECT pg_advisory_unlock(4923403)");
    } else {
      first->Exec(schema.c_str());
      Migrate(*first);
    }
  } catch (const Refused& r) {
    store->failCode_ = first->LastErrorCode();
    damaged();
    if (error) *error = "cannot create the backend tables: " + r.message;
    return nullptr;
  }
  if (store->memory_) store->memoryConnection_ = std::move(first);
  else store->idle_.push_back(std::move(first));
  return store;
}

// Defined here and not in the header because destroying the connection pointers needs the full
// Connection type.
BackendStore::~BackendStore() = default;

bool BackendStore::Ping(std::string* why) {
  try {
    Lease lease(*this);
    SqlQuery q(*lease, "SELECT 1");
    if (q.Step() && q.Int(0) == 1) return true;
    if (why) *why = "the store gave no answer";
  } catch (const Refused& r) {
    if (why) *why = r.message;
  }
  return false;
}

// ---- the operations --------------------------------------------------------------------------

namespace {

// An explicit null counts the same as a missing field. The pointer goes into `body` and is valid
// only as long as that is.
const Json* Field(const Json& body, const char* key) {
  auto it = body.find(key);
  return it == body.end() || it->is_null() ? nullptr : &*it;
}

std::string RequireString(const Json& body, const char* key) {
  const Json* v = Field(body, key);
  if (!v || !v->is_string()) Refuse(be::kInvalidRequest, std::string("\"") + key + "\" must be a string");
  return v->get<std::string>();
}

// A value outside `lo` to `hi` is refused, not clamped, and 3.0 is refused because it is not
// stored as an integer.
int64_t IntOr(const Json& body, const char* key, int64_t fallback, int64_t lo, int64_t hi) {
  const Json* v = Field(body, key);
  if (!v) return fallback;
  if (!v->is_number_integer()) Refuse(be::kInvalidRequest, std::string("\"") + key + "\" must be an integer");
  // Checked before the conversion: 2^63 read as a signed number would turn negative and could be
  // judged by the wrong value.
  if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
    Refuse(be::kInvalidRequest, std::string("\"") + key + "\" is out of range");
  int64_t n = v->get<int64_t>();
  if (n < lo || n > hi) Refuse(be::kInvalidRequest, std::string("\"") + key + "\" is out of range");
  return n;
}

bool IsCredential(std::string_view s) {
  if (s.size() < 32 || s.size() > 256) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_'))
      return false;
  return true;
}

class Ops {
 public:
  Ops(SqlConnection& c, const StoreConfig& config, const BackendCall& call, std::mutex* writers)
      : c_(c), cfg_(config), call_(call), now_(call.nowTicks), writers_(writers) {}

  Json Run() {
    const Json& b = call_.body;
    if (!b.is_object()) Refuse(be::kInvalidRequest, "the request body must be a JSON object");
    switch (call_.op) {
      case BackendOp::Login: return Login(b);
      case BackendOp::GetUserData: return GetUserData(b);
      case BackendOp::UpdateUserData: return UpdateUserData(b);
      case BackendOp::UpdateDisplayName: return UpdateDisplayName(b);
      case BackendOp::UpdateStatistics: return UpdateStatistics(b);
      case BackendOp::GetLeaderboard: return GetLeaderboard(b);
      case BackendOp::GetLeaderboardAroundPlayer: return GetLeaderboardAroundPlayer(b);
    }
    Refuse(be::kInvalidRequest, "unknown operation");
  }

 private:
  // A lone write outside a transaction: SQLite's writers of this process queue for it.
  std::unique_lock<std::mutex> LoneWrite() {
    return writers_ ? std::unique_lock<std::mutex>(*writers_) : std::unique_lock<std::mutex>();
  }

  // The player of the request's session; refreshes the session's end now and then.
  std::string Session() {
    if (call_.ticket.empty()) Refuse(be::kInvalidTicket, "a session ticket is needed; log in first");
    const std::string hash = Sha256Hex(call_.ticket);
    std::string player;
    int64_t expires = 0;
    {
      SqlQuery s(c_, "SELECT player, expires FROM sessions WHERE ticket_hash = ?1");
      s.Bind(1, hash);
      if (!s.Step()) Refuse(be::kInvalidTicket, "the session ticket is not valid");
      player = s.Text(0);
      expires = s.Int(1);
    }
    if (expires <= now_) Refuse(be::kInvalidTicket, "the session has ended; log in again");
    constexpr int64_t kRefreshTicks = 36'000'000'000LL;  // one hour
    if (expires - now_ < cfg_.limits.sessionTicks - kRefreshTicks) {
      auto lock = LoneWrite();
      SqlQuery(c_, "UPDATE sessions SET expires = ?1 WHERE ticket_hash = ?2")
          .Bind(1, now_ + cfg_.limits.sessionTicks)
          .Bind(2, hash)
          .Run();
    }
    return player;
  }

  Json Login(const Json& b) {
    const std::string credential = RequireString(b, "credential");
    if (!IsCredential(credential)) Refuse(be::kInvalidRequest, "the credential is malformed");
    const Json* create = Field(b, "createAccount");
    if (create && !create->is_boolean()) Refuse(be::kInvalidRequest, "\"createAccount\" must be true or false");
    const bool createAccount = create && create->get<bool>();
    std::optional<std::string> country;
    if (const Json* c = Field(b, "country"); c && c->is_string() && IsCountryCode(c->get<std::string>())) {
      std::string code = c->get<std::string>();
      for (char& ch : code) ch = static_cast<char>(ch >= 'a' ? ch - 32 : ch);
      country = code;
    }
    const std::string hash = Sha256Hex(credential);
    WriteTx tx(c_, writers_);
    c_.LockKey("credential:" + hash);  // two first logins of one install make one account
    std::string player;
    bool created = false;
    {
      SqlQuery s(c_, "SELECT id FROM players WHERE credential_hash = ?1");
      s.Bind(1, hash);
      if (s.Step()) player = s.Text(0);
    }
    if (player.empty()) {
      if (!createAccount) Refuse(be::kAccountNotFound, "there is no account for this credential");
      player = RandomHex(8, true);
      SqlQuery(c_,
               "INSERT INTO players(id, credential_hash, display_name, country, created, last_login) "
               "VALUES(?1, ?2, '', ?3, ?4, ?4)")
          .Bind(1, player)
          .Bind(2, hash)
          .BindOrNull(3, country)
          .Bind(4, now_)
          .Run();
      created = true;
    } else {
      SqlQuery(c_, "UPDATE players SET last_login = ?1, country = COALESCE(?2, country) WHERE id = ?3")
          .Bind(1, now_)
          .BindOrNull(2, country)
          .Bind(3, player)
          .Run();
    }
    SqlQuery(c_, "DELETE FROM sessions WHERE expires <= ?1").Bind(1, now_).Run();
    const std::string ticket = RandomHex(32);
    SqlQuery(c_, "INSERT INTO sessions(ticket_hash, player, expires) VALUES(?1, ?2, ?3)")
        .Bind(1, Sha256Hex(ticket))
        .Bind(2, player)
        .Bind(3, now_ + cfg_.limits.sessionTicks)
        .Run();
    // The newest sessions of the player stay; a login past the bound ends the oldest.
    SqlQuery(c_,
             "DELETE FROM sessions WHERE player = ?1 AND ticket_hash NOT IN (SELECT ticket_hash FROM sessions "
             "WHERE player = ?1 ORDER BY expires DESC, ticket_hash LIMIT ?2)")
        .Bind(1, player)
        .Bind(2, int64_t{std::max(1, cfg_.limits.maxSessionsPerPlayer)})
        .Run();
    tx.Commit();
    return {{"playerId", player}, {"ticket", ticket}, {"newlyCreated", created}};
  }

  Json GetUserData(const Json& b) {
    const std::string player = Session();
    if (const Json* id = Field(b, "playerId")) {
      if (!id->is_string()) Refuse(be::kInvalidRequest, "\"playerId\" must be a string");
      if (id->get<std::string>() != player) Refuse(be::kNotAllowed, "only the player's own data can be read");
    }
    Json data = Json::object();
    SqlQuery s(c_, "SELECT key, value FROM user_data WHERE player = ?1 ORDER BY key");
    s.Bind(1, player);
    while (s.Step()) data[s.Text(0)] = s.Text(1);
    return {{"data", std::move(data)}};
  }

  void CheckKey(const std::string& key) {
    if (key.empty() || key.size() > cfg_.limits.maxKeyBytes || !IsCleanText(key))
      Refuse(be::kInvalidKey, "a key must be 1 to " + std::to_string(cfg_.limits.maxKeyBytes) +
                                  " bytes of text without control characters");
  }

  Json UpdateUserData(const Json& b) {
    const std::string player = Session();
    const Json* data = Field(b, "data");
    const Json* removals = Field(b, "keysToRemove");
    if (data && !data->is_object()) Refuse(be::kInvalidRequest, "\"data\" must be an object");
    if (removals && !removals->is_array()) Refuse(be::kInvalidRequest, "\"keysToRemove\" must be a list");
    const size_t count = (data ? data->size() : 0) + (removals ? removals->size() : 0);
    if (count > 2 * cfg_.limits.maxKeysPerPlayer) Refuse(be::kTooManyKeys, "too many keys in one request");
    if (data) {
      for (auto it = data->begin(); it != data->end(); ++it) {
        CheckKey(it.key());
        if (it->is_null()) continue;
        if (!it->is_string()) Refuse(be::kInvalidRequest, "a value must be a string or null");
        if (it->get_ref<const std::string&>().size() > cfg_.limits.maxValueBytes)
          Refuse(be::kValueTooLarge, "the value of \"" + it.key() + "\" is longer than " +
                                         std::to_string(cfg_.limits.maxValueBytes) + " bytes");
      }
    }
    if (removals)
      for (const Json& k : *removals) {
        if (!k.is_string()) Refuse(be::kInvalidRequest, "\"keysToRemove\" must list strings");
        CheckKey(k.get<std::string>());
      }
    WriteTx tx(c_, writers_);
    c_.LockKey("player:" + player);
    if (data) {
      for (auto it = data->begin(); it != data->end(); ++it) {
        if (it->is_null()) {
          SqlQuery(c_, "DELETE FROM user_data WHERE player = ?1 AND key = ?2").Bind(1, player).Bind(2, it.key()).Run();
        } else {
          SqlQuery(c_,
                   "INSERT INTO user_data(player, key, value, updated) VALUES(?1, ?2, ?3, ?4) "
                   "ON CONFLICT(player, key) DO UPDATE SET value = excluded.value, updated = excluded.updated")
              .Bind(1, player)
              .Bind(2, it.key())
              .Bind(3, it->get_ref<const std::string&>())
              .Bind(4, now_)
              .Run();
        }
      }
    }
    if (removals)
      for (const Json& k : *removals)
        SqlQuery(c_, "DELETE FROM user_data WHERE player = ?1 AND key = ?2")
            .Bind(1, player)
            .Bind(2, k.get<std::string>())
            .Run();
    {
      SqlQuery n(c_, "SELECT COUNT(*) FROM user_data WHERE player = ?1");
      n.Bind(1, player);
      if (n.Step() && static_cast<size_t>(n.Int(0)) > cfg_.limits.maxKeysPerPlayer)
        Refuse(be::kTooManyKeys, "a player keeps at most " + std::to_string(cfg_.limits.maxKeysPerPlayer) + " keys");
    }
    tx.Commit();
    return Json::object();
  }

  Json UpdateDisplayName(const Json& b) {
    const std::string player = Session();
    const std::string name = RequireString(b, "displayName");
    if (name.empty() || name.size() > cfg_.limits.maxDisplayNameBytes || !IsCleanText(name))
      Refuse(be::kInvalidDisplayName, "a display name must be 1 to " + std::to_string(cfg_.limits.maxDisplayNameBytes) +
                                          " bytes of text without control characters");
    auto lock = LoneWrite();
    SqlQuery(c_, "UPDATE players SET display_name = ?1 WHERE id = ?2").Bind(1, name).Bind(2, player).Run();
    return {{"displayName", name}};
  }

  // Names must match exactly, including case. The pointer goes into the store's configuration,
  // which outlives the request.
  const StatisticRule* Rule(const std::string& name) const {
    for (const StatisticRule& r : cfg_.statistics)
      if (r.name == name) return &r;
    return nullptr;
  }
  const StatisticRule& RequireRule(const Json& b) {
    const std::string name = RequireString(b, "statistic");
    const StatisticRule* r = Rule(name);
    if (!r) Refuse(be::kUnknownStatistic, "there is no statistic named \"" + PrintableForLog(name) + "\"");
    return *r;
  }

  // ---- board counts ----

  // One player more (`delta` 1) or fewer (-1) with `value`, changed at `updated`, on the board
  // (`name`, `period`): noted, and written by `WriteCounts` at the end of the request.
  void Count(const std::string& name, int64_t period, int64_t value, int64_t updated, int64_t delta) {
    const int64_t buckets[5] = {value >> kLevelShift[0], value >> kLevelShift[1], value >> kLevelShift[2],
                                TieKey(value, updated, kTieCoarseShift), TieKey(value, updated, kTieFineShift)};
    for (int level = 0; level < 5; ++level) counts_[{name, period, level, buckets[level]}] += delta;
  }

  // Writes the noted count changes, netted per row and in the rows' order, last in the
  // transaction: two posts never wait for each other's rows in opposite orders (no deadlock on
  // PostgreSQL), and the shared rows are held only until the commit.
  void WriteCounts(const std::string& player) {
    int64_t stripe = 0;
    if (c_.dialect() == SqlDialect::Postgres) {
      uint32_t h = 2166136261u;  // FNV-1a of the player's id
      for (unsigned char ch : player) h = (h ^ ch) * 16777619u;
      stripe = h % kPostgresStripes;
    }
    for (const auto& [key, delta] : counts_) {
      if (delta == 0) continue;
      SqlQuery(c_,
               "INSERT INTO board_counts(name, period, level, bucket, stripe, n) VALUES(?1, ?2, ?3, ?4, ?5, ?6) "
               "ON CONFLICT(name, period, level, bucket, stripe) DO UPDATE SET n = board_counts.n + excluded.n")
          .Bind(1, std::get<0>(key))
          .Bind(2, std::get<1>(key))
          .Bind(3, int64_t{std::get<2>(key)})
          .Bind(4, std::get<3>(key))
          .Bind(5, stripe)
          .Bind(6, delta)
          .Run();
    }
    counts_.clear();
  }

  // The sum of the counts of `level` with buckets in [lo, hi].
  int64_t CountIn(const std::string& name, int64_t period, int level, int64_t lo, int64_t hi) {
    if (lo > hi) return 0;
    SqlQuery q(c_,
               "SELECT SUM(n) FROM board_counts WHERE name = ?1 AND period = ?2 AND level = ?3 AND bucket >= ?4 "
               "AND bucket <= ?5");
    q.Bind(1, name).Bind(2, period).Bind(3, int64_t{level}).Bind(4, lo).Bind(5, hi);
    return q.Step() ? q.Int(0) : 0;
  }

  // How many players of the board have a value above `value`: whole buckets of level 2 above
  // its bucket, then level 1 inside that bucket, then exact values inside its level-1 bucket.
  int64_t CountAbove(const std::string& name, int64_t period, int64_t value) {
    const int64_t b2 = value >> kLevelShift[2], b1 = value >> kLevelShift[1];
    return CountIn(name, period, 2, b2 + 1, INT64_MAX) +
           CountIn(name, period, 1, b1 + 1, ((b2 + 1) << (kLevelShift[2] - kLevelShift[1])) - 1) +
           CountIn(name, period, 0, value + 1, ((b1 + 1) << kLevelShift[1]) - 1);
  }

  int64_t BoardSize(const std::string& name, int64_t period) { return CountIn(name, period, 2, 0, INT64_MAX); }

  // How many players tied on `value` come before the one changed at `updated` with id `player`:
  // whole coarse time buckets before its own, fine ones inside it, then the rows of its fine
  // bucket one by one.
  int64_t TiesBefore(const std::string& name, int64_t period, int64_t value, int64_t updated,
                     const std::string& player) {
    const int64_t coarse = TieKey(value, updated, kTieCoarseShift), fine = TieKey(value, updated, kTieFineShift);
    const int64_t fineFloor = (value << kTieValueShift) |
                              ((std::max<int64_t>(updated, 0) >> kTieCoarseShift) << (kTieCoarseShift - kTieFineShift));
    SqlQuery r(c_,
               "SELECT COUNT(*) FROM stats WHERE name = ?1 AND period = ?2 AND value = ?3 AND updated >= ?4 AND "
               "(updated < ?5 OR (updated = ?5 AND player < ?6))");
    r.Bind(1, name).Bind(2, period).Bind(3, value).Bind(4, (fine & ((int64_t{1} << kTieValueShift) - 1)) << kTieFineShift);
    r.Bind(5, updated).Bind(6, player);
    const int64_t inFine = r.Step() ? r.Int(0) : 0;
    return CountIn(name, period, 3, value << kTieValueShift, coarse - 1) + CountIn(name, period, 4, fineFloor, fine - 1) +
           inFine;
  }

  // Walks the counts of `level` with buckets in [lo, hi] (descending or ascending) to the bucket
  // that holds `position`, adding the buckets passed to `before`; -1 when the counts end first.
  int64_t WalkTo(const std::string& name, int64_t period, int level, int64_t lo, int64_t hi, bool descending,
                 int64_t position, int64_t& before) {
    SqlQuery q(c_, descending ? "SELECT bucket, SUM(n) FROM board_counts WHERE name = ?1 AND period = ?2 AND level = ?3 "
                                "AND bucket >= ?4 AND bucket <= ?5 GROUP BY bucket HAVING SUM(n) > 0 ORDER BY bucket DESC"
                              : "SELECT bucket, SUM(n) FROM board_counts WHERE name = ?1 AND period = ?2 AND level = ?3 "
                                "AND bucket >= ?4 AND bucket <= ?5 GROUP BY bucket HAVING SUM(n) > 0 ORDER BY bucket ASC");
    q.Bind(1, name).Bind(2, period).Bind(3, int64_t{level}).Bind(4, lo).Bind(5, hi);
    while (q.Step()) {
      const int64_t n = q.Int(1);
      if (before + n > position) return q.Int(0);
      before += n;
    }
    return -1;
  }

  // Where the entry at `position` (0-based, below the board's size) is: its value, the start
  // of its fine time bucket among the players tied on that value, and how many entries come
  // before that bucket's first one.
  struct Place {
    int64_t value = -1, updatedFloor = 0, before = 0;
  };
  Place PlaceOf(const std::string& name, int64_t period, int64_t position) {
    Place p;
    const auto [value, before] = ValueAt(name, period, position);
    if (value < 0) return p;
    int64_t b = before;
    const int64_t base = value << kTieValueShift, mask = (int64_t{1} << kTieValueShift) - 1;
    const int64_t coarse = WalkTo(name, period, 3, base, base | mask, false, position, b);
    if (coarse < 0) return p;
    const int64_t span = int64_t{1} << (kTieCoarseShift - kTieFineShift);
    const int64_t firstFine = base | ((coarse & mask) * span);
    const int64_t fine = WalkTo(name, period, 4, firstFine, firstFine + span - 1, false, position, b);
    if (fine < 0) return p;
    p.value = value;
    p.updatedFloor = (fine & mask) << kTieFineShift;
    p.before = b;
    return p;
  }

  // The value of the entry at `position` (0-based, below the board's size) and how many
  // entries have a greater value: walks the buckets from the top, level by level.
  std::pair<int64_t, int64_t> ValueAt(const std::string& name, int64_t period, int64_t position) {
    int64_t before = 0, lo = 0, hi = INT64_MAX;
    int64_t bucket = 0;
    for (int level = 2; level >= 0; --level) {
      bool found = false;
      SqlQuery q(c_,
                 "SELECT bucket, SUM(n) FROM board_counts WHERE name = ?1 AND period = ?2 AND level = ?3 AND bucket >= ?4 "
                 "AND bucket <= ?5 GROUP BY bucket HAVING SUM(n) > 0 ORDER BY bucket DESC");
      q.Bind(1, name).Bind(2, period).Bind(3, int64_t{level}).Bind(4, lo).Bind(5, hi);
      while (q.Step()) {
        const int64_t n = q.Int(1);
        if (before + n > position) {
          bucket = q.Int(0);
          found = true;
          break;
        }
        before += n;
      }
      if (!found) return {-1, before};  // counts and rows disagree: nothing there
      if (level > 0) {
        const int shift = kLevelShift[level] - kLevelShift[level - 1];
        lo = bucket << shift;
        hi = ((bucket + 1) << shift) - 1;
      }
    }
    return {bucket, before};
  }

  // ---- statistics ----

  Json UpdateStatistics(const Json& b) {
    const std::string player = Session();
    const Json* list = Field(b, "statistics");
    if (!list || !list->is_array() || list->empty() || list->size() > 4 * cfg_.statistics.size())
      Refuse(be::kInvalidRequest, "\"statistics\" must be a non-empty list of {name, value}");
    const int64_t sequence = IntOr(b, "sequence", 0, 1, INT64_MAX);
    struct Update {
      const StatisticRule* rule;
      int64_t value;
    };
    std::vector<Update> updates;
    for (const Json& s : *list) {
      if (!s.is_object()) Refuse(be::kInvalidRequest, "a statistic must be {name, value}");
      const std::string name = RequireString(s, "name");
      const StatisticRule* rule = Rule(name);
      if (!rule) Refuse(be::kUnknownStatistic, "there is no statistic named \"" + PrintableForLog(name) + "\"");
      const Json* v = Field(s, "value");
      if (!v || !v->is_number_integer() || (v->is_number_unsigned() && v->get<uint64_t>() > INT32_MAX) ||
          v->get<int64_t>() < 0 || v->get<int64_t>() > INT32_MAX)
        Refuse(be::kInvalidStatisticValue, "the value of \"" + name + "\" must be an integer from 0 to 2147483647");
      updates.push_back({rule, v->get<int64_t>()});
    }
    WriteTx tx(c_, writers_);
    c_.LockKey("player:" + player);
    if (sequence > 0) {
      SqlQuery q(c_, "SELECT stats_seq FROM players WHERE id = ?1");
      q.Bind(1, player);
      // The batch applied last, sent again because its answer was lost: applied already.
      if (q.Step() && q.Int(0) == sequence) return {{"repeated", true}};
    }
    for (const Update& u : updates) {
      const int64_t period = StatPeriod(u.rule->reset, now_);
      std::optional<int64_t> oldPeriod, oldValue, oldUpdated;
      {
        SqlQuery s(c_, "SELECT period, value, updated FROM stats WHERE player = ?1 AND name = ?2");
        s.Bind(1, player).Bind(2, u.rule->name);
        if (s.Step()) {
          oldPeriod = s.Int(0);
          oldValue = s.Int(1);
          oldUpdated = s.Int(2);
        }
      }
      int64_t value = u.value;
      if (oldPeriod && *oldPeriod == period) {
        switch (u.rule->aggregation) {
          case StatAggregation::Sum: value = std::min<int64_t>(*oldValue + u.value, INT32_MAX); break;
          case StatAggregation::Max: value = std::max(*oldValue, u.value); break;
          case StatAggregation::Last: break;
        }
        if (value == *oldValue) continue;  // unchanged: keeps its place among equal values
      }
      if (oldPeriod) Count(u.rule->name, *oldPeriod, *oldValue, *oldUpdated, -1);
      SqlQuery(c_,
               "INSERT INTO stats(player, name, period, value, updated) VALUES(?1, ?2, ?3, ?4, ?5) "
               "ON CONFLICT(player, name) DO UPDATE SET period = excluded.period, value = excluded.value, "
               "updated = excluded.updated")
          .Bind(1, player)
          .Bind(2, u.rule->name)
          .Bind(3, period)
          .Bind(4, value)
          .Bind(5, now_)
          .Run();
      Count(u.rule->name, period, value, now_, 1);
    }
    if (sequence > 0)
      SqlQuery(c_, "UPDATE players SET stats_seq = ?1 WHERE id = ?2").Bind(1, sequence).Bind(2, player).Run();
    WriteCounts(player);
    tx.Commit();
    return Json::object();
  }

  // ---- leaderboards ----

  // A player's statistics as (name, period, value) rows.
  using StatRows = std::vector<std::tuple<std::string, int64_t, int64_t>>;

  // The statistics of each of `players`, read 20 players a query (a page costs a few queries,
  // not one per entry: on PostgreSQL each query is a round trip).
  std::map<std::string, StatRows> StatisticsOf(const std::vector<std::string>& players) {
    static constexpr const char* kSql =
        "SELECT player, name, period, value FROM stats WHERE player IN (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
        "?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20)";
    constexpr size_t kPerQuery = 20;
    std::map<std::string, StatRows> out;
    for (size_t first = 0; first < players.size(); first += kPerQuery) {
      SqlQuery s(c_, kSql);
      for (size_t k = 0; k < kPerQuery; ++k) {
        const int index = static_cast<int>(k) + 1;
        if (first + k < players.size()) s.Bind(index, players[first + k]);
        else s.BindOrNull(index, std::nullopt);  // matches no player
      }
      while (s.Step()) out[s.Text(0)].emplace_back(s.Text(1), s.Int(2), s.Int(3));
    }
    return out;
  }

  PlayerProfile Profile(const std::string& player, const std::string& name, const std::string& country,
                        std::optional<int64_t> lastLogin, const StatRows& stats) {
    PlayerProfile p;
    p.playerId = player;
    p.displayName = name;
    p.lastLogin = lastLogin;
    if (IsCountryCode(country)) p.locations.push_back({country});
    std::vector<std::pair<size_t, StatisticValue>> found;
    for (const auto& [stat, period, value] : stats) {
      for (size_t i = 0; i < cfg_.statistics.size(); ++i) {
        const StatisticRule& r = cfg_.statistics[i];
        if (r.name == stat && period == StatPeriod(r.reset, now_)) found.push_back({i, {stat, value}});
      }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& f : found) p.statistics.push_back(std::move(f.second));
    return p;
  }

  // Entries `start` to `start + count - 1` of the board. The rows are read from the place of
  // `start` on (its value and its fine time bucket among the players tied on it), skipping only
  // the few of that bucket who come before it.
  void AppendPage(Json& entries, const StatisticRule& rule, int64_t start, int64_t count) {
    if (count <= 0) return;
    const int64_t period = StatPeriod(rule.reset, now_);
    struct Row {
      std::string player, name, country;
      int64_t value;
      std::optional<int64_t> last;
    };
    std::vector<Row> rows;
    auto read = [&](SqlQuery& s) {
      while (s.Step())
        rows.push_back({s.Text(0), s.Text(2), s.Text(3), s.Int(1), s.IsNull(4) ? std::nullopt : std::optional(s.Int(4))});
    };
    if (start == 0) {
      SqlQuery s(c_,
                 "SELECT s.player, s.value, p.display_name, p.country, p.last_login FROM stats s "
                 "JOIN players p ON p.id = s.player WHERE s.name = ?1 AND s.period = ?2 "
                 "ORDER BY s.value DESC, s.updated ASC, s.player ASC LIMIT ?3");
      s.Bind(1, rule.name).Bind(2, period).Bind(3, count);
      read(s);
    } else {
      const Place place = PlaceOf(rule.name, period, start);
      if (place.value < 0) return;
      const int64_t skip = start - place.before;
      {
        // The rest of the tie on the place's value, from its time bucket on...
        SqlQuery s(c_,
                   "SELECT s.player, s.value, p.display_name, p.country, p.last_login FROM stats s "
                   "JOIN players p ON p.id = s.player WHERE s.name = ?1 AND s.period = ?2 AND s.value = ?3 "
                   "AND s.updated >= ?4 ORDER BY s.updated ASC, s.player ASC LIMIT ?5 OFFSET ?6");
        s.Bind(1, rule.name).Bind(2, period).Bind(3, place.value).Bind(4, place.updatedFloor).Bind(5, count).Bind(6, skip);
        read(s);
      }
      if (static_cast<int64_t>(rows.size()) < count) {
        // ...then the lower values.
        SqlQuery s(c_,
                   "SELECT s.player, s.value, p.display_name, p.country, p.last_login FROM stats s "
                   "JOIN players p ON p.id = s.player WHERE s.name = ?1 AND s.period = ?2 AND s.value < ?3 "
                   "ORDER BY s.value DESC, s.updated ASC, s.player ASC LIMIT ?4");
        s.Bind(1, rule.name).Bind(2, period).Bind(3, place.value).Bind(4, count - static_cast<int64_t>(rows.size()));
        read(s);
      }
    }
    std::vector<std::string> ids;
    for (const Row& r : rows) ids.push_back(r.player);
    const std::map<std::string, StatRows> stats = StatisticsOf(ids);
    static const StatRows kNone;
    int64_t position = start;
    for (Row& r : rows) {
      LeaderboardEntry e;
      e.position = static_cast<int>(position++);
      e.statValue = r.value;
      const auto it = stats.find(r.player);
      e.profile = Profile(r.player, r.name, r.country, r.last, it == stats.end() ? kNone : it->second);
      entries.push_back(EntryToJson(e));
    }
  }

  int MaxResults(const Json& b) {
    return static_cast<int>(IntOr(b, "maxResults", 20, 1, cfg_.limits.maxLeaderboardResults));
  }

  Json GetLeaderboard(const Json& b) {
    Session();
    const StatisticRule& rule = RequireRule(b);
    const int max = MaxResults(b);
    const int64_t start = IntOr(b, "startPosition", 0, 0, INT32_MAX);
    Json entries = Json::array();
    // A start past the board's end answers an empty page without reading rows.
    if (start == 0 || start < BoardSize(rule.name, StatPeriod(rule.reset, now_))) AppendPage(entries, rule, start, max);
    return {{"entries", std::move(entries)}};
  }

  Json GetLeaderboardAroundPlayer(const Json& b) {
    const std::string player = Session();
    const StatisticRule& rule = RequireRule(b);
    const int max = MaxResults(b);
    const int64_t period = StatPeriod(rule.reset, now_);
    const int64_t total = BoardSize(rule.name, period);
    std::optional<int64_t> rank;
    {
      SqlQuery own(c_, "SELECT value, updated FROM stats WHERE player = ?1 AND name = ?2 AND period = ?3");
      own.Bind(1, player).Bind(2, rule.name).Bind(3, period);
      if (own.Step()) {
        const int64_t value = own.Int(0), updated = own.Int(1);
        rank = CountAbove(rule.name, period, value) + TiesBefore(rule.name, period, value, updated, player);
      }
    }
    // A player without a value stands after everyone who has one, with 0.
    const int64_t myRank = rank ? *rank : total;
    const int64_t size = rank ? total : total + 1;
    int64_t start = std::max<int64_t>(0, std::min<int64_t>(myRank - max / 2, size - max));
    Json entries = Json::array();
    AppendPage(entries, rule, start, std::min<int64_t>(max, total - start));
    if (!rank && static_cast<int64_t>(entries.size()) < max) {
      std::string name, country;
      std::optional<int64_t> last;
      SqlQuery p(c_, "SELECT display_name, country, last_login FROM players WHERE id = ?1");
      p.Bind(1, player);
      if (p.Step()) {
        name = p.Text(0);
        country = p.Text(1);
        if (!p.IsNull(2)) last = p.Int(2);
      }
      LeaderboardEntry e;
      e.position = static_cast<int>(total);
      e.statValue = 0;
      const std::map<std::string, StatRows> stats = StatisticsOf({player});
      const auto it = stats.find(player);
      e.profile = Profile(player, name, country, last, it == stats.end() ? StatRows{} : it->second);
      entries.push_back(EntryToJson(e));
    }
    return {{"entries", std::move(entries)}};
  }

  SqlConnection& c_;
  const StoreConfig& cfg_;
  const BackendCall& call_;
  int64_t now_;
  std::mutex* writers_;
  // Count changes of this request: (board, period, level, bucket) -> change.
  std::map<std::tuple<std::string, int64_t, int, int64_t>, int64_t> counts_;
};

}  // namespace

BackendReply BackendStore::Handle(const BackendCall& call) {
  try {
    Lease lease(*this);
    Ops ops(*lease, config_, call, postgres_ ? nullptr : &writeMu_);
    return BackendReply::Success(ops.Run());
  } catch (const Refused& r) {
    return BackendReply::Failure(r.code, r.message);
  } catch (const std::exception& e) {
    return BackendReply::Failure(be::kStoreError, e.what());
  }
}

}  // namespace eng
