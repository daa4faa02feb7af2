#include "platform/backend/BackendStore.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "platform/backend/TextChecks.h"
#include "platform/engine/Log.h"

namespace eng {
namespace be = backend_error;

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

int64_t StatPeriod(StatReset reset, int64_t nowTicks) {
  constexpr int64_t kTicksPerDay = 864'000'000'000LL;
  const int64_t day = nowTicks / kTicksPerDay;  // day 0, 0001-01-01, was a Monday
  switch (reset) {
    case StatReset::Daily: return day + 1;
    case StatReset::Weekly: return day / 7 + 1;
    case StatReset::Never: break;
  }
  return 0;
}

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  id TEXT PRIMARY KEY, credential_hash TEXT NOT NULL UNIQUE, display_name TEXT NOT NULL DEFAULT '',
  country TEXT, created INTEGER NOT NULL, last_login INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(
  ticket_hash TEXT PRIMARY KEY, player TEXT NOT NULL, expires INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_expires ON sessions(expires);
CREATE TABLE IF NOT EXISTS user_data(
  player TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, updated INTEGER NOT NULL,
  PRIMARY KEY(player, key)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS stats(
  player TEXT NOT NULL, name TEXT NOT NULL, period INTEGER NOT NULL, value INTEGER NOT NULL,
  updated INTEGER NOT NULL, PRIMARY KEY(player, name)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS stats_board ON stats(name, period, value DESC, updated, player);
)sql";

// A failure that ends the request with an error answer.
struct Refused {
  std::string code;
  std::string message;
};
[[noreturn]] void Refuse(std::string code, std::string message) { throw Refused{std::move(code), std::move(message)}; }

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

std::string Sha256Hex(std::string_view text) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(text.data(), text.size(), out, &len, EVP_sha256(), nullptr) != 1)
    Refuse(be::kStoreError, "hashing failed");
  return Hex(out, len);
}

std::string RandomHex(size_t bytes, bool upper = false) {
  std::vector<unsigned char> b(bytes);
  if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) Refuse(be::kStoreError, "no random source");
  return Hex(b.data(), b.size(), upper);
}

}  // namespace

// ---- connections and statements -------------------------------------------------------------

struct BackendStore::Connection {
  sqlite3* db = nullptr;
  std::unordered_map<const char*, sqlite3_stmt*> statements;
  ~Connection() {
    for (auto& [sql, st] : statements) sqlite3_finalize(st);
    if (db) sqlite3_close(db);
  }
  [[noreturn]] void Fail(const char* what) const {
    Refuse(be::kStoreError, std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database"));
  }
  void Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = err ? err : "error";
      sqlite3_free(err);
      Refuse(be::kStoreError, msg);
    }
  }
};

namespace {

// A prepared statement of a connection (kept for the connection's life), reset after use.
class Stmt {
 public:
  Stmt(sqlite3* db, std::unordered_map<const char*, sqlite3_stmt*>& cache, const char* sql)
      : db_(db) {
    auto it = cache.find(sql);
    if (it == cache.end()) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
        Refuse(be::kStoreError, std::string("prepare: ") + sqlite3_errmsg(db));
      it = cache.emplace(sql, st).first;
    }
    st_ = it->second;
  }
  ~Stmt() {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  Stmt& Bind(int i, std::string_view v) {
    Check(sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Stmt& Bind(int i, int64_t v) {
    Check(sqlite3_bind_int64(st_, i, v));
    return *this;
  }
  Stmt& BindNull(int i) {
    Check(sqlite3_bind_null(st_, i));
    return *this;
  }
  // True while a row is there.
  bool Step() {
    int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    if (rc == SQLITE_BUSY) Refuse(be::kStoreError, "the store is busy");
    Refuse(be::kStoreError, std::string("step: ") + sqlite3_errmsg(db_));
  }
  void Run() {
    while (Step()) {
    }
  }
  int64_t Int(int col) const { return sqlite3_column_int64(st_, col); }
  bool IsNull(int col) const { return sqlite3_column_type(st_, col) == SQLITE_NULL; }
  std::string Text(int col) const {
    const unsigned char* p = sqlite3_column_text(st_, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st_, col)))
             : std::string();
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) Refuse(be::kStoreError, std::string("bind: ") + sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
};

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
    if (!owned_) return;
    std::lock_guard<std::mutex> lock(store_.mu_);
    store_.idle_.push_back(std::move(owned_));
  }
  Connection& operator*() const { return *conn_; }

 private:
  BackendStore& store_;
  std::unique_ptr<Connection> owned_;
  Connection* conn_ = nullptr;
  std::unique_lock<std::mutex> memoryLock_;
};

std::unique_ptr<BackendStore::Connection> BackendStore::OpenConnection(std::string* error) {
  auto c = std::make_unique<Connection>();
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (const int rc = sqlite3_open_v2(path_.c_str(), &c->db, flags, nullptr); rc != SQLITE_OK) {
    failCode_ = rc & 0xff;
    if (error) *error = std::string("cannot open the backend store: ") + (c->db ? sqlite3_errmsg(c->db) : "");
    return nullptr;
  }
  try {
    sqlite3_busy_timeout(c->db, 5000);
    if (!memory_) c->Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
  } catch (const Refused& r) {
    failCode_ = sqlite3_errcode(c->db) & 0xff;
    if (error) *error = "cannot set up the backend store: " + r.message;
    return nullptr;
  }
  return c;
}

std::unique_ptr<BackendStore> BackendStore::Open(const std::string& path, StoreConfig config, std::string* error,
                                                  bool* unreadable) {
  if (unreadable) *unreadable = false;
  std::unique_ptr<BackendStore> store(new BackendStore());
  store->path_ = path;
  store->memory_ = path == ":memory:";
  if (config.statistics.empty()) config.statistics = GameStatisticRules();
  store->config_ = std::move(config);
  auto damaged = [&] {
    if (unreadable) *unreadable = store->failCode_ == SQLITE_NOTADB || store->failCode_ == SQLITE_CORRUPT;
  };
  auto first = store->OpenConnection(error);
  if (!first) {
    damaged();
    return nullptr;
  }
  // Readable by its user only (SQLite gives its journal files the same mode).
  if (!store->memory_) ::chmod(path.c_str(), 0600);
  try {
    first->Exec(kSchema);
  } catch (const Refused& r) {
    store->failCode_ = sqlite3_errcode(first->db) & 0xff;
    damaged();
    if (error) *error = "cannot create the backend tables: " + r.message;
    return nullptr;
  }
  if (store->memory_) store->memoryConnection_ = std::move(first);
  else store->idle_.push_back(std::move(first));
  return store;
}

BackendStore::~BackendStore() = default;

// ---- the operations --------------------------------------------------------------------------

namespace {

// One transaction that takes the write lock at once (so two writers never deadlock on an
// upgrade); rolled back unless committed.
// Writers of this process queue on `writers` (waiting on SQLite's busy handler instead would
// sleep in steps and leave long tails under load); other processes still meet the busy timeout.
class WriteTx {
 public:
  template <typename C>
  WriteTx(C& c, std::mutex& writers) : lock_(writers), db_(c.db) {
    c.Exec("BEGIN IMMEDIATE");
  }
  ~WriteTx() {
    if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void Commit() {
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      Refuse(be::kStoreError, std::string("commit: ") + sqlite3_errmsg(db_));
    open_ = false;
  }

 private:
  std::unique_lock<std::mutex> lock_;
  sqlite3* db_;
  bool open_ = true;
};

const Json* Field(const Json& body, const char* key) {
  auto it = body.find(key);
  return it == body.end() || it->is_null() ? nullptr : &*it;
}

std::string RequireString(const Json& body, const char* key) {
  const Json* v = Field(body, key);
  if (!v || !v->is_string()) Refuse(be::kInvalidRequest, std::string("\"") + key + "\" must be a string");
  return v->get<std::string>();
}

int64_t IntOr(const Json& body, const char* key, int64_t fallback, int64_t lo, int64_t hi) {
  const Json* v = Field(body, key);
  if (!v) return fallback;
  if (!v->is_number_integer()) Refuse(be::kInvalidRequest, std::string("\"") + key + "\" must be an integer");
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
  Ops(sqlite3* db, std::unordered_map<const char*, sqlite3_stmt*>& cache, const StoreConfig& config,
      const BackendCall& call, std::mutex& writers)
      : db_(db), cache_(cache), cfg_(config), call_(call), now_(call.nowTicks), writers_(writers) {}

  template <typename C>
  Json Run(C& conn) {
    const Json& b = call_.body;
    if (!b.is_object()) Refuse(be::kInvalidRequest, "the request body must be a JSON object");
    switch (call_.op) {
      case BackendOp::Login: return Login(conn, b);
      case BackendOp::GetUserData: return GetUserData(b);
      case BackendOp::UpdateUserData: return UpdateUserData(conn, b);
      case BackendOp::UpdateDisplayName: return UpdateDisplayName(b);
      case BackendOp::UpdateStatistics: return UpdateStatistics(conn, b);
      case BackendOp::GetLeaderboard: return GetLeaderboard(b);
      case BackendOp::GetLeaderboardAroundPlayer: return GetLeaderboardAroundPlayer(b);
    }
    Refuse(be::kInvalidRequest, "unknown operation");
  }

 private:
  Stmt Q(const char* sql) { return Stmt(db_, cache_, sql); }

  // The player of the request's session; refreshes the session's end now and then.
  std::string Session() {
    if (call_.ticket.empty()) Refuse(be::kInvalidTicket, "a session ticket is needed; log in first");
    const std::string hash = Sha256Hex(call_.ticket);
    std::string player;
    int64_t expires = 0;
    {
      Stmt s = Q("SELECT player, expires FROM sessions WHERE ticket_hash = ?1");
      s.Bind(1, hash);
      if (!s.Step()) Refuse(be::kInvalidTicket, "the session ticket is not valid");
      player = s.Text(0);
      expires = s.Int(1);
    }
    if (expires <= now_) Refuse(be::kInvalidTicket, "the session has ended; log in again");
    constexpr int64_t kRefreshTicks = 36'000'000'000LL;  // one hour
    if (expires - now_ < cfg_.limits.sessionTicks - kRefreshTicks) {
      std::lock_guard<std::mutex> lock(writers_);
      Stmt u = Q("UPDATE sessions SET expires = ?1 WHERE ticket_hash = ?2");
      u.Bind(1, now_ + cfg_.limits.sessionTicks).Bind(2, hash).Run();
    }
    return player;
  }

  template <typename C>
  Json Login(C& conn, const Json& b) {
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
    WriteTx tx(conn, writers_);
    std::string player;
    bool created = false;
    {
      Stmt s = Q("SELECT id FROM players WHERE credential_hash = ?1");
      s.Bind(1, hash);
      if (s.Step()) player = s.Text(0);
    }
    if (player.empty()) {
      if (!createAccount) Refuse(be::kAccountNotFound, "there is no account for this credential");
      player = RandomHex(8, true);
      Stmt ins = Q(
          "INSERT INTO players(id, credential_hash, display_name, country, created, last_login) "
          "VALUES(?1, ?2, '', ?3, ?4, ?4)");
      ins.Bind(1, player).Bind(2, hash);
      if (country) ins.Bind(3, *country);
      else ins.BindNull(3);
      ins.Bind(4, now_).Run();
      created = true;
    } else {
      Stmt up = Q("UPDATE players SET last_login = ?1, country = COALESCE(?2, country) WHERE id = ?3");
      up.Bind(1, now_);
      if (country) up.Bind(2, *country);
      else up.BindNull(2);
      up.Bind(3, player).Run();
    }
    Q("DELETE FROM sessions WHERE expires <= ?1").Bind(1, now_).Run();
    const std::string ticket = RandomHex(32);
    Q("INSERT INTO sessions(ticket_hash, player, expires) VALUES(?1, ?2, ?3)")
        .Bind(1, Sha256Hex(ticket))
        .Bind(2, player)
        .Bind(3, now_ + cfg_.limits.sessionTicks)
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
    Stmt s = Q("SELECT key, value FROM user_data WHERE player = ?1 ORDER BY key");
    s.Bind(1, player);
    while (s.Step()) data[s.Text(0)] = s.Text(1);
    return {{"data", std::move(data)}};
  }

  void CheckKey(const std::string& key) {
    if (key.empty() || key.size() > cfg_.limits.maxKeyBytes || !IsCleanText(key))
      Refuse(be::kInvalidKey, "a key must be 1 to " + std::to_string(cfg_.limits.maxKeyBytes) +
                                  " bytes of text without control characters");
  }

  template <typename C>
  Json UpdateUserData(C& conn, const Json& b) {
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
    WriteTx tx(conn, writers_);
    if (data) {
      for (auto it = data->begin(); it != data->end(); ++it) {
        if (it->is_null()) {
          Q("DELETE FROM user_data WHERE player = ?1 AND key = ?2").Bind(1, player).Bind(2, it.key()).Run();
        } else {
          Q("INSERT INTO user_data(player, key, value, updated) VALUES(?1, ?2, ?3, ?4) "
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
        Q("DELETE FROM user_data WHERE player = ?1 AND key = ?2").Bind(1, player).Bind(2, k.get<std::string>()).Run();
    {
      Stmt n = Q("SELECT COUNT(*) FROM user_data WHERE player = ?1");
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
    std::lock_guard<std::mutex> lock(writers_);
    Q("UPDATE players SET display_name = ?1 WHERE id = ?2").Bind(1, name).Bind(2, player).Run();
    return {{"displayName", name}};
  }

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

  template <typename C>
  Json UpdateStatistics(C& conn, const Json& b) {
    const std::string player = Session();
    const Json* list = Field(b, "statistics");
    if (!list || !list->is_array() || list->empty() || list->size() > 4 * cfg_.statistics.size())
      Refuse(be::kInvalidRequest, "\"statistics\" must be a non-empty list of {name, value}");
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
    WriteTx tx(conn, writers_);
    for (const Update& u : updates) {
      const int64_t period = StatPeriod(u.rule->reset, now_);
      std::optional<int64_t> old;
      {
        Stmt s = Q("SELECT period, value FROM stats WHERE player = ?1 AND name = ?2");
        s.Bind(1, player).Bind(2, u.rule->name);
        if (s.Step() && s.Int(0) == period) old = s.Int(1);
      }
      int64_t value = u.value;
      if (old) {
        switch (u.rule->aggregation) {
          case StatAggregation::Sum: value = std::min<int64_t>(*old + u.value, INT32_MAX); break;
          case StatAggregation::Max: value = std::max(*old, u.value); break;
          case StatAggregation::Last: break;
        }
        if (value == *old) continue;  // unchanged: keeps its place among equal values
      }
      Q("INSERT INTO stats(player, name, period, value, updated) VALUES(?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT(player, name) DO UPDATE SET period = excluded.period, value = excluded.value, "
        "updated = excluded.updated")
          .Bind(1, player)
          .Bind(2, u.rule->name)
          .Bind(3, period)
          .Bind(4, value)
          .Bind(5, now_)
          .Run();
    }
    tx.Commit();
    return Json::object();
  }

  PlayerProfile Profile(const std::string& player, const std::string& name, const std::string& country,
                        std::optional<int64_t> lastLogin) {
    PlayerProfile p;
    p.playerId = player;
    p.displayName = name;
    p.lastLogin = lastLogin;
    if (IsCountryCode(country)) p.locations.push_back({country});
    std::vector<std::pair<size_t, StatisticValue>> found;
    Stmt s = Q("SELECT name, period, value FROM stats WHERE player = ?1");
    s.Bind(1, player);
    while (s.Step()) {
      const std::string stat = s.Text(0);
      for (size_t i = 0; i < cfg_.statistics.size(); ++i) {
        const StatisticRule& r = cfg_.statistics[i];
        if (r.name == stat && s.Int(1) == StatPeriod(r.reset, now_)) found.push_back({i, {stat, s.Int(2)}});
      }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& f : found) p.statistics.push_back(std::move(f.second));
    return p;
  }

  static constexpr const char* kBoardPage =
      "SELECT s.player, s.value, p.display_name, p.country, p.last_login FROM stats s "
      "JOIN players p ON p.id = s.player WHERE s.name = ?1 AND s.period = ?2 "
      "ORDER BY s.value DESC, s.updated ASC, s.player ASC LIMIT ?3 OFFSET ?4";

  void AppendPage(Json& entries, const StatisticRule& rule, int64_t start, int64_t count) {
    if (count <= 0) return;
    struct Row {
      std::string player, name, country;
      int64_t value;
      std::optional<int64_t> last;
    };
    std::vector<Row> rows;
    {
      Stmt s = Q(kBoardPage);
      s.Bind(1, rule.name).Bind(2, StatPeriod(rule.reset, now_)).Bind(3, count).Bind(4, start);
      while (s.Step())
        rows.push_back({s.Text(0), s.Text(2), s.Text(3), s.Int(1), s.IsNull(4) ? std::nullopt : std::optional(s.Int(4))});
    }
    int64_t position = start;
    for (Row& r : rows) {
      LeaderboardEntry e;
      e.position = static_cast<int>(position++);
      e.statValue = r.value;
      e.profile = Profile(r.player, r.name, r.country, r.last);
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
    AppendPage(entries, rule, start, max);
    return {{"entries", std::move(entries)}};
  }

  Json GetLeaderboardAroundPlayer(const Json& b) {
    const std::string player = Session();
    const StatisticRule& rule = RequireRule(b);
    const int max = MaxResults(b);
    const int64_t period = StatPeriod(rule.reset, now_);
    int64_t total = 0;
    {
      Stmt s = Q("SELECT COUNT(*) FROM stats WHERE name = ?1 AND period = ?2");
      s.Bind(1, rule.name).Bind(2, period);
      if (s.Step()) total = s.Int(0);
    }
    std::optional<int64_t> rank;
    {
      Stmt own = Q("SELECT value, updated FROM stats WHERE player = ?1 AND name = ?2 AND period = ?3");
      own.Bind(1, player).Bind(2, rule.name).Bind(3, period);
      if (own.Step()) {
        const int64_t value = own.Int(0), updated = own.Int(1);
        Stmt r = Q(
            "SELECT COUNT(*) FROM stats WHERE name = ?1 AND period = ?2 AND (value > ?3 OR (value = ?3 AND "
            "(updated < ?4 OR (updated = ?4 AND player < ?5))))");
        r.Bind(1, rule.name).Bind(2, period).Bind(3, value).Bind(4, updated).Bind(5, player);
        if (r.Step()) rank = r.Int(0);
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
      Stmt p = Q("SELECT display_name, country, last_login FROM players WHERE id = ?1");
      p.Bind(1, player);
      if (p.Step()) {
        name = p.Text(0);
        country = p.Text(1);
        if (!p.IsNull(2)) last = p.Int(2);
      }
      LeaderboardEntry e;
      e.position = static_cast<int>(total);
      e.statValue = 0;
      e.profile = Profile(player, name, country, last);
      entries.push_back(EntryToJson(e));
    }
    return {{"entries", std::move(entries)}};
  }

  sqlite3* db_;
  std::unordered_map<const char*, sqlite3_stmt*>& cache_;
  const StoreConfig& cfg_;
  const BackendCall& call_;
  int64_t now_;
  std::mutex& writers_;
};

}  // namespace

BackendReply BackendStore::Handle(const BackendCall& call) {
  try {
    Lease lease(*this);
    Connection& c = *lease;
    Ops ops(c.db, c.statements, config_, call, writeMu_);
    return BackendReply::Success(ops.Run(c));
  } catch (const Refused& r) {
    return BackendReply::Failure(r.code, r.message);
  } catch (const std::exception& e) {
    return BackendReply::Failure(be::kStoreError, e.what());
  }
}

}  // namespace eng
