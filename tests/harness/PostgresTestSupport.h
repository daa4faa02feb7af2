#pragma once
// A fresh PostgreSQL database per test on the throwaway server that ctest starts for the
// backend's tests (tests/postgres/test_server.sh, which writes its socket folder to a file of the build). Without a server
// the test is skipped, or fails when KV_REQUIRE_POSTGRES=1 (as in CI).
#include <string>

#include <gtest/gtest.h>

namespace kvtest {

class PostgresDatabase {
 public:
  PostgresDatabase();
  ~PostgresDatabase();
  PostgresDatabase(const PostgresDatabase&) = delete;
  PostgresDatabase& operator=(const PostgresDatabase&) = delete;

  bool ok() const { return !conninfo_.empty(); }
  const std::string& why() const { return why_; }
  // "postgresql:///<db>?host=<socket folder>&user=kelvane"
  const std::string& conninfo() const { return conninfo_; }

  static bool Required();

 private:
  std::string socketDir_, name_, conninfo_, why_;
};

}  // namespace kvtest

// Skips the test (fails it in CI) when the database could not be made.
#define KV_NEED_POSTGRES(db)                                          \
  do {                                                                \
    if (!(db).ok()) {                                                 \
      if (::kvtest::PostgresDatabase::Required()) FAIL() << (db).why(); \
      GTEST_SKIP() << (db).why();                                     \
    }                                                                 \
  } while (0)
