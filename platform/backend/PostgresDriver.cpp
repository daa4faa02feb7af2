// The backend store's PostgreSQL connection (libpq): statements prepared once per connection
// with their parameters sent apart from the text, results read in text form.
#include <libpq-fe.h>

#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "platform/backend/BackendTypes.h"
#include "platform/backend/SqlDriver.h"

namespace eng {
namespace {

// "?12" -> "$12" outside quoted text.
std::string ToPostgresParameters(const char* sql) {
  // Copies the text byte for byte and swaps just the question mark, so "a = ?1 AND b = '?2'"
  // becomes "a = $1 AND b = '?2'". The digits follow unchanged, which also carries numbers of two
  // or more digits.
  std::string out;
  bool quoted = false;
  for (const char* p = sql; *p; ++p) {
    // A doubled quote inside a literal flips the flag twice, so the scan is still inside the
    // literal after it.
    if (*p == '\'') quoted = !quoted;
    if (*p == '?' && !quoted && p[1] >= '0' && p[1] <= '9') out += '$';
    else out += *p;
  }
  return out;
}

// Prefers the message of the result, which belongs to the failed command, and falls back to the
// connection's when there is no result or it has no text. Trailing line breaks are cut because
// callers put the message into a longer one.
std::string ErrorOf(PGconn* conn, const PGresult* res) {
  std::string msg = res ? PQresultErrorMessage(res) : "";
  if (msg.empty() && conn) msg = PQerrorMessage(conn);
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
  return msg.empty() ? "unknown PostgreSQL error" : msg;
}

// Sole owner of one libpq result: copying is deleted because two owners would both call PQclear on
// the same pointer.
class PgResult {
 public:
  PgResult() = default;
  explicit PgResult(PGresult* r) : r_(r) {}
  ~PgResult() { Clear(); }
  PgResult(const PgResult&) = delete;
  PgResult& operator=(const PgResult&) = delete;
  void Reset(PGresult* r) {
    Clear();
    r_ = r;
  }
  void Clear() {
    if (r_) PQclear(r_);
    r_ = nullptr;
  }
  PGresult* get() const { return r_; }

 private:
  PGresult* r_ = nullptr;
};

void CheckResult(PGconn* conn, const PgResult& res, const char* what) {
  // libpq hands back no result at all when it runs out of memory or cannot send the command, so
  // null counts as a fatal error.
  const ExecStatusType st = res.get() ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
  if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return;
  ThrowStoreFailure(backend_error::kStoreError, std::string(what) + ": " + ErrorOf(conn, res.get()));
}

// Collects parameters as text, runs the statement on the first Step and then walks the rows, which
// libpq has already fetched in full. Binding after that first Step has no effect on the rows; a
// new run needs Reset.
class PgStatement final : public SqlStatement {
 public:
  PgStatement(PGconn* conn, std::string name) : conn_(conn), name_(std::move(name)) {}

  void Bind(int i, std::string_view v) override { Slot(i) = std::string(v); }
  void Bind(int i, int64_t v) override { Slot(i) = std::to_string(v); }
  void BindNull(int i) override { Slot(i).reset(); }
  bool Step() override {
    if (!ran_) {
      // Set before the call, so a statement that failed is not sent again by a further Step; that
      // one finds no rows and returns false.
      ran_ = true;
      std::vector<const char*> values(params_.size());
      std::vector<int> lengths(params_.size());
      for (size_t i = 0; i < params_.size(); ++i) {
        // The pointers lead into params_, which stays untouched until the call returns. A null
        // pointer is how libpq takes an SQL NULL, distinct from an empty string.
        values[i] = params_[i] ? params_[i]->c_str() : nullptr;
        lengths[i] = params_[i] ? static_cast<int>(params_[i]->size()) : 0;
      }
      res_.Reset(PQexecPrepared(conn_, name_.c_str(), static_cast<int>(values.size()), values.data(), lengths.data(),
                                nullptr, 0));
      CheckResult(conn_, res_, "query");
      // One before the first row, as Step increments before it compares: with two rows it returns
      // true at 0 and 1, then false at 2.
      row_ = -1;
      rows_ = PQntuples(res_.get());
    }
    return ++row_ < rows_;
  }
  int64_t Int(int col) const override {
    // NULL reads as 0, the same as on SQLite; IsNull tells the two apart.
    if (PQgetisnull(res_.get(), row_, col)) return 0;
    return std::strtoll(PQgetvalue(res_.get(), row_, col), nullptr, 10);
  }
  bool IsNull(int col) const override { return PQgetisnull(res_.get(), row_, col) != 0; }
  std::string Text(int col) const override {
    return std::string(PQgetvalue(res_.get(), row_, col), static_cast<size_t>(PQgetlength(res_.get(), row_, col)));
  }
  void Reset() override {
    res_.Clear();
    // The number of parameters sent is the size of this list, so values left from an earlier use
    // must not stay in it.
    params_.clear();
    ran_ = false;
    row_ = -1;
    rows_ = 0;
  }

 private:
  std::optional<std::string>& Slot(int i) {
    if (i < 1) ThrowStoreFailure(backend_error::kStoreError, "bind: parameters count from 1");
    // Binding index 3 first makes three slots, and 1 and 2 go out as NULL unless they are bound
    // later. BindNull also passes here, so a NULL in last place still counts as a parameter.
    if (params_.size() < static_cast<size_t>(i)) params_.resize(static_cast<size_t>(i));
    return params_[static_cast<size_t>(i - 1)];
  }
  PGconn* conn_;
  std::string name_;
  std::vector<std::optional<std::string>> params_;
  PgResult res_;
  bool ran_ = false;
  int row_ = -1, rows_ = 0;
};

class PgConnection final : public SqlConnection {
 public:
  explicit PgConnection(PGconn* conn) : conn_(conn) {}
  ~PgConnection() override {
    statements_.clear();
    // Ends the session, and with it the statements prepared on the server; they are not
    // deallocated one by one.
    PQfinish(conn_);
  }
  SqlDialect dialect() const override { return SqlDialect::Postgres; }

  SqlStatement& Prepare(const char* sql) override {
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
      // Names run "kv0", "kv1" and so on. They stay unique within the session because entries are
      // added only after a successful prepare and are not removed before the destructor.
      std::string name = "kv" + std::to_string(statements_.size());
      PgResult res(PQprepare(conn_, name.c_str(), ToPostgresParameters(sql).c_str(), 0, nullptr));
      CheckResult(conn_, res, "prepare");
      it = statements_.emplace(sql, std::make_unique<PgStatement>(conn_, std::move(name))).first;
    }
    return *it->second;
  }
  void Exec(const char* sql) override {
    PgResult res(PQexec(conn_, sql));
    CheckResult(conn_, res, "statement");
  }
  void Begin() override { Exec("BEGIN"); }
  void Commit() override { Exec("COMMIT"); }
  void Rollback() noexcept override {
    // Goes around Exec, which throws on failure and would end the program from a noexcept method.
    PGresult* r = PQexec(conn_, "ROLLBACK");
    if (r) PQclear(r);
  }
  void LockKey(std::string_view key) override {
    // Waits until any other holder's transaction ends. The lock is on a 64-bit hash of the key, so
    // two keys with the same hash merely wait for each other. It needs an open transaction:
    // outside one, the lock is gone as soon as this statement ends.
    SqlQuery(*this, "SELECT pg_advisory_xact_lock(hashtextextended(?1, 0))").Bind(1, key).Run();
  }
  // Reads libpq's local state without a round trip, so a lost link shows only after a command has
  // run into it.
  bool Usable() const override { return PQstatus(conn_) == CONNECTION_OK; }

 private:
  PGconn* conn_;
  std::unordered_map<const char*, std::unique_ptr<PgStatement>> statements_;
};

// Replaces libpq's default processor, which prints notices to stderr.
void IgnoreNotice(void*, const char*) {}

}  // namespace

std::unique_ptr<SqlConnection> OpenPostgresConnection(const std::string& conninfo, std::string* error) {
  PGconn* conn = PQconnectdb(conninfo.c_str());
  // A failed attempt normally still returns an object. It holds the message, so the text is read
  // before PQfinish frees it.
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    // libpq's message names the host and the failure, never the password.
    if (error) *error = "cannot connect to the PostgreSQL store: " + ErrorOf(conn, nullptr);
    if (conn) PQfinish(conn);
    return nullptr;
  }
  PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
  // From here the wrapper owns the connection, so the failure return below closes it too.
  auto c = std::make_unique<PgConnection>(conn);
  try {
    c->Exec("SET client_min_messages TO warning");
  } catch (const StoreFailure& f) {
    if (error) *error = "cannot set up the PostgreSQL store: " + f.message;
    return nullptr;
  }
  return c;
}

}  // namespace eng
