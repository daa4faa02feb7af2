// The backend store's SQLite connection: WAL journal, prepared statements kept per connection.
#include <sqlite3.h>

#include <unordered_map>

#include "platform/backend/BackendTypes.h"
#include "platform/backend/SqlDriver.h"

namespace eng {

// Shared by both drivers: the one place where a StoreFailure is built and thrown.
void ThrowStoreFailure(std::string code, std::string message) { throw StoreFailure{std::move(code), std::move(message)}; }

// Searching backwards from position 0 can match only at the start, which makes this a prefix test.
// The "host=... dbname=..." form gives false.
bool IsPostgresAddress(std::string_view where) {
  return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

namespace {

// Must run straight after the failing call, since the next call on the connection may replace
// SQLite's message.
[[noreturn]] void Fail(sqlite3* db, const char* what) {
  ThrowStoreFailure(backend_error::kStoreError, std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

// Works on the live SQLite statement: each Step computes the next row, and the column readers are
// valid only while Step's last answer was true.
class SqliteStatement final : public SqlStatement {
 public:
  SqliteStatement(sqlite3* db, sqlite3_stmt* st) : db_(db), st_(st) {}
  ~SqliteStatement() override { sqlite3_finalize(st_); }

  void Bind(int i, std::string_view v) override {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's view may end before
    // Step.
    Check(sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
  }
  void Bind(int i, int64_t v) override { Check(sqlite3_bind_int64(st_, i, v)); }
  void BindNull(int i) override { Check(sqlite3_bind_null(st_, i)); }
  bool Step() override {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Comes up once the busy timeout set at opening has run out, or at once where SQLite sees that
    // waiting could not help.
    if (rc == SQLITE_BUSY) ThrowStoreFailure(backend_error::kStoreError, "the store is busy");
    Fail(db_, "step");
  }
  int64_t Int(int col) const override { return sqlite3_column_int64(st_, col); }
  // SQLite defines the type only until a read has converted the value, so ask this before Int or
  // Text.
  bool IsNull(int col) const override { return sqlite3_column_type(st_, col) == SQLITE_NULL; }
  std::string Text(int col) const override {
    // The text call comes first because it may convert the value to UTF-8; the byte count then
    // fits that form. A NULL column gives a null pointer and becomes an empty string.
    const unsigned char* p = sqlite3_column_text(st_, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st_, col)))
             : std::string();
  }
  void Reset() override {
    // Ends the read, which would otherwise keep its lock, and allows binding again. Its return
    // code only repeats the error of the last Step. Bindings survive a reset, hence the separate
    // clearing.
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) Fail(db_, "bind");
  }
  sqlite3* db_;
  sqlite3_stmt* st_;
};

class SqliteConnection final : public SqlConnection {
 public:
  explicit SqliteConnection(sqlite3* db) : db_(db) {}
  ~SqliteConnection() override {
    // sqlite3_close refuses with SQLITE_BUSY while statements are not finalized, so they have to
    // go first.
    statements_.clear();
    sqlite3_close(db_);
  }
  SqlDialect dialect() const override { return SqlDialect::Sqlite; }

  SqlStatement& Prepare(const char* sql) override {
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
      sqlite3_stmt* st = nullptr;
      // The persistent flag tells SQLite that the statement will be kept for long. On failure the
      // statement stays null, so there is nothing to finalize before the throw.
      if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) Fail(db_, "prepare");
      it = statements_.emplace(sql, std::make_unique<SqliteStatement>(db_, st)).first;
    }
    return *it->second;
  }
  void Exec(const char* sql) override {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      // Copied before the free, since the text lives in memory that SQLite allocated.
      std::string msg = err ? err : "error";
      sqlite3_free(err);
      ThrowStoreFailure(backend_error::kStoreError, msg);
    }
  }
  // With the write lock taken up front, a busy store shows here and not at the first write in the
  // middle of a transaction.
  void Begin() override { Exec("BEGIN IMMEDIATE"); }
  void Commit() override {
    // A commit that fails as busy leaves the transaction open, so the caller still has to call
    // Rollback.
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db_, "commit");
  }
  // The result is dropped because SQLite may already have rolled back by itself after an error,
  // and then reports that no transaction is active.
  void Rollback() noexcept override { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }
  void LockKey(std::string_view) override {}
  bool Usable() const override { return true; }
  // The low byte of an extended code is its primary code: 267, a kind of SQLITE_CORRUPT, becomes
  // 11. SqliteCodeMeansDamage compares with primary codes only.
  int LastErrorCode() const override { return sqlite3_errcode(db_) & 0xff; }

 private:
  sqlite3* db_;
  std::unordered_map<const char*, std::unique_ptr<SqliteStatement>> statements_;
};

}  // namespace

bool SqliteCodeMeansDamage(int code) { return code == SQLITE_NOTADB || code == SQLITE_CORRUPT; }

std::unique_ptr<SqlConnection> OpenSqliteConnection(const std::string& path, std::string* error, int* failCode) {
  sqlite3* db = nullptr;
  // NOMUTEX drops SQLite's own lock on the connection, so two threads must not use it at the same
  // time.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr); rc != SQLITE_OK) {
    if (failCode) *failCode = rc & 0xff;
    if (error) *error = std::string("cannot open the backend store: ") + (db ? sqlite3_errmsg(db) : "");
    // A failed open usually still leaves a handle to be closed, after its message has been read;
    // closing null does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  auto c = std::make_unique<SqliteConnection>(db);
  try {
    // Waits up to 5 seconds for a lock; set first so that it also covers the switch to WAL.
    sqlite3_busy_timeout(db, 5000);
    // A database in memory cannot use WAL. For a file this is the first real access, so one that
    // is not a database tends to fail here and not at the open.
    if (path != ":memory:") c->Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
  } catch (const StoreFailure& f) {
    // Read while the connection still exists; returning destroys it and closes the handle.
    if (failCode) *failCode = c->LastErrorCode();
    if (error) *error = "cannot set up the backend store: " + f.message;
    return nullptr;
  }
  return c;
}

}  // namespace eng
