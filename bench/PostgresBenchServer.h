#pragma once
// A throwaway PostgreSQL server of a benchmark's own (tests/postgres/test_server.sh: a cluster
// in a temporary folder reached through its socket only, started as an unprivileged user when
// run as root), stopped and removed when the object goes. Databases are made on it on demand.
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kvbench {

class PostgresBenchServer {
 public:
  // `tag` names the info file of this run (with the process id).
  explicit PostgresBenchServer(const std::string& tag) {
    info_ = (std::filesystem::temp_directory_path() / (tag + "-" + std::to_string(::getpid()))).string();
    if (std::system((Script() + " start " + info_ + " >/dev/null").c_str()) != 0) {
      why_ = "the PostgreSQL server did not start";
      return;
    }
    std::ifstream in(info_);
    if (!std::getline(in, dir_) || dir_.empty()) {
      dir_.clear();
      why_ = "no PostgreSQL on this machine (Debian package postgresql)";
    }
  }
  ~PostgresBenchServer() { std::system((Script() + " stop " + info_ + " >/dev/null").c_str()); }
  PostgresBenchServer(const PostgresBenchServer&) = delete;
  PostgresBenchServer& operator=(const PostgresBenchServer&) = delete;

  bool ok() const { return !dir_.empty(); }
  const std::string& why() const { return why_; }

  // A new empty database `name` (lower-case letters, digits and '_', made by the caller): its
  // connection string, or "" with why() set.
  std::string CreateDatabase(const std::string& name) {
    if (!ok()) return "";
    PGconn* c = PQconnectdb(ConnInfo("postgres").c_str());
    bool made = PQstatus(c) == CONNECTION_OK;
    if (made) {
      PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
      made = PQresultStatus(r) == PGRES_COMMAND_OK;
      if (!made) why_ = std::string("CREATE DATABASE: ") + PQresultErrorMessage(r);
      PQclear(r);
    } else {
      why_ = std::string("cannot reach the PostgreSQL server: ") + PQerrorMessage(c);
    }
    PQfinish(c);
    return made ? ConnInfo(name) : std::string();
  }

 private:
  static std::string Script() { return std::string(KV_SOURCE_DIR) + "/tests/postgres/test_server.sh"; }
  std::string ConnInfo(const std::string& db) const {
    return "postgresql:///" + db + "?host=" + dir_ + "&user=kelvane";
  }
  std::string info_, dir_, why_;
};

}  // namespace kvbench
