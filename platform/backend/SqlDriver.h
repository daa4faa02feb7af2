#pragma once
// The backend store's view of a SQL database: one connection, its prepared statements and its
// transactions, over SQLite (a file, one machine) or PostgreSQL (libpq, any number of server
// processes on one database). Internal to the store.
//
// Statements are written once with SQLite's numbered parameters (?1, ?2, ...); the PostgreSQL
// driver turns them into $1, $2, ... Every value reaches the database as a bound parameter.
// A failure throws `StoreFailure` with the backend error code of the answer.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct StoreFailure {
  std::string code;
  std::string message;
};
[[noreturn]] void ThrowStoreFailure(std::string code, std::string message);

enum class SqlDialect { Sqlite, Postgres };

// A prepared statement of a connection, reset when the `SqlQuery` that holds it ends.
class SqlStatement {
 public:
  virtual ~SqlStatement() = default;
  virtual void Bind(int index, std::string_view value) = 0;
  virtual void Bind(int index, int64_t value) = 0;
  virtual void BindNull(int index) = 0;
  // Runs the statement on the first call; true while a row is there.
  virtual bool Step() = 0;
  virtual int64_t Int(int column) const = 0;
  virtual bool IsNull(int column) const = 0;
  virtual std::string Text(int column) const = 0;
  virtual void Reset() = 0;
};

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  virtual SqlDialect dialect() const = 0;
  // The statement of `sql`, prepared on first use and kept for the connection's life. `sql` is
  // a string literal: its address is the cache key.
  virtual SqlStatement& Prepare(const char* sql) = 0;
  // Runs statements without parameters or rows (schema, pragmas).
  virtual void Exec(const char* sql) = 0;
  // A write transaction. SQLite takes its write lock at once; PostgreSQL starts a plain one
  // and serialises per key with `LockKey`.
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() noexcept = 0;
  // Holds `key` until the transaction ends, for every process of the database (PostgreSQL's
  // advisory lock). Nothing on SQLite, whose write transaction already excludes all others.
  virtual void LockKey(std::string_view key) = 0;
  // False once the connection is lost; it is then not lent again.
  virtual bool Usable() const = 0;
  // SQLite's primary result code of the connection's last error (0 on PostgreSQL).
  virtual int LastErrorCode() const { return 0; }
};

// A statement borrowed for one use, with chained binds.
class SqlQuery {
 public:
  SqlQuery(SqlConnection& c, const char* sql) : st_(c.Prepare(sql)) {}
  ~SqlQuery() { st_.Reset(); }
  SqlQuery(const SqlQuery&) = delete;
  SqlQuery& operator=(const SqlQuery&) = delete;

  SqlQuery& Bind(int i, std::string_view v) {
    st_.Bind(i, v);
    return *this;
  }
  SqlQuery& Bind(int i, int64_t v) {
    st_.Bind(i, v);
    return *this;
  }
  SqlQuery& BindOrNull(int i, const std::optional<std::string>& v) {
    if (v) st_.Bind(i, std::string_view(*v));
    else st_.BindNull(i);
    return *this;
  }
  bool Step() { return st_.Step(); }
  void Run() {
    while (st_.Step()) {
    }
  }
  int64_t Int(int col) const { return st_.Int(col); }
  bool IsNull(int col) const { return st_.IsNull(col); }
  std::string Text(int col) const { return st_.Text(col); }

 private:
  SqlStatement& st_;
};

// Opens a SQLite connection to the file at `path` (":memory:" for one that is not kept). On a
// failure `failCode`, when given, gets SQLite's primary result code.
std::unique_ptr<SqlConnection> OpenSqliteConnection(const std::string& path, std::string* error,
                                                    int* failCode = nullptr);
// True for a SQLite result code that says the file is damaged or not a database.
bool SqliteCodeMeansDamage(int code);
// Opens a PostgreSQL connection from a libpq connection string ("postgresql://..." or
// "host=... dbname=..."). The error never repeats the connection string (it may hold a password).
std::unique_ptr<SqlConnection> OpenPostgresConnection(const std::string& conninfo, std::string* error);

// True for a store address that names a PostgreSQL database.
bool IsPostgresAddress(std::string_view where);

}  // namespace eng
