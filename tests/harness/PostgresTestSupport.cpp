/*
 * Gives each object a database of its own. The constructor takes the server's socket folder from
 * the first line of a file, creates the database over a short connection, and sets conninfo_ only
 * after that has worked. ok() and the destructor go by conninfo_, so a failed attempt leaves the
 * reason in why_ and nothing to drop.
 */
#include "harness/PostgresTestSupport.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>

namespace kvtest {
namespace {

// Connects to the `postgres` database, because a database cannot be dropped over a connection to
// itself.
std::string Admin(const std::string& dir) { return "postgresql:///postgres?host=" + dir + "&user=kelvane"; }

bool Run(const std::string& conninfo, const std::string& sql, std::string* why) {
  PGconn* c = PQconnectdb(conninfo.c_str());
  bool ok = PQstatus(c) == CONNECTION_OK;
  if (ok) {
    PGresult* r = PQexec(c, sql.c_str());
    // Only statements that return no rows count as done; a SELECT would be reported as failed.
    ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok && why) *why = PQresultErrorMessage(r);
    PQclear(r);
  } else if (why) {
    *why = PQerrorMessage(c);
  }
  // libpq needs this after a failed connection too, since the object exists all the same.
  PQfinish(c);
  return ok;
}

}  // namespace

bool PostgresDatabase::Required() {
  const char* v = std::getenv("KV_REQUIRE_POSTGRES");
  return v && std::string(v) == "1";
}

PostgresDatabase::PostgresDatabase() {
  const char* info = std::getenv("KV_PG_INFO");  // else the file of this build's test server
  if (!info) info = KV_PG_INFO_FILE;
  std::ifstream in(info);
  if (!std::getline(in, socketDir_) || socketDir_.empty()) {
    why_ = std::string("no PostgreSQL test server (none started by ctest, or no PostgreSQL found; ") + info + ")";
    return;
  }
  static std::atomic<int> serial{0};
  std::random_device rd;
  // The process id separates test processes, the serial separates objects within one, and the
  // random part helps when a process id comes round again, as in kvt_4711_0_52318.
  name_ = "kvt_" + std::to_string(::getpid()) + "_" + std::to_string(serial++) + "_" + std::to_string(rd() % 100000);
  if (!Run(Admin(socketDir_), "CREATE DATABASE " + name_, &why_)) {
    why_ = "cannot create a test database: " + why_;
    return;
  }
  conninfo_ = "postgresql:///" + name_ + "?host=" + socketDir_ + "&user=kelvane";
}

PostgresDatabase::~PostgresDatabase() {
  if (!conninfo_.empty()) Run(Admin(socketDir_), "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)", nullptr);
}

}  // namespace kvtest
