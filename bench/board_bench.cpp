// Leaderboard queries on a board of 1,000,000 players, on SQLite and on PostgreSQL: the top 20,
// a page deep down the board, the player's own row and the 20 around the player. Each query
// runs for many players spread over the board; the p50 and p99 latencies are reported as
// counters (milliseconds). The board is filled straight into the tables (values skewed towards
// the bottom, as kills are: a thousand-odd players tied on 0) and the store's per-value counts
// are built by its own migration when it opens.
//
// PostgreSQL: a throwaway server of the benchmark's own (tests/postgres/test_server.sh); the
// rows are skipped with a message when it cannot start. KV_BOARD_PLAYERS sets the board's size,
// KV_BOARD_SPREAD_S the time over which the players' last changes are spread (30 days; a short
// spread puts many tied players in one time bucket, which the store then counts one by one).
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "PostgresBenchServer.h"
#include "platform/backend/BackendStore.h"
#include "platform/engine/Log.h"

namespace {

constexpr int64_t kNow = 638'800'000'000'000'000LL;
constexpr int kProbes = 400;

int Players() {
  const char* v = std::getenv("KV_BOARD_PLAYERS");
  return v ? std::max(1000, std::atoi(v)) : 1'000'000;
}

uint64_t SpreadSeconds() {
  const char* v = std::getenv("KV_BOARD_SPREAD_S");
  return v ? std::max<uint64_t>(1, std::strtoull(v, nullptr, 10)) : 30ULL * 86400;
}

std::string Sha256Hex(const std::string& text) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), out, &len, EVP_sha256(), nullptr);
  static const char* d = "0123456789abcdef";
  std::string s;
  for (unsigned i = 0; i < len; ++i) s += {d[out[i] >> 4], d[out[i] & 15]};
  return s;
}

std::string PlayerId(int i) {
  char b[17];
  std::snprintf(b, sizeof b, "%016X", static_cast<unsigned>(i) * 2654435761u);
  return b;
}

// Kills of player i: most near the bottom, a few very high.
int64_t ValueOf(std::mt19937_64& rng) {
  const double u = std::uniform_real_distribution<double>(0, 1)(rng);
  return static_cast<int64_t>(std::floor(2'000'000.0 * u * u * u * u));
}

std::string Ticket(int probe) { return "probe-ticket-" + std::to_string(probe); }

// Rows: (player, value, updated); probes are spread evenly over the players.
struct Board {
  std::vector<int64_t> values, updated;
  Board() {
    std::mt19937_64 rng(42);
    const int n = Players();
    values.resize(static_cast<size_t>(n));
    updated.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      values[static_cast<size_t>(i)] = ValueOf(rng);
      // Changes spread over the last 30 days (KV_BOARD_SPREAD_S seconds), as on a lasting board.
      updated[static_cast<size_t>(i)] = kNow - static_cast<int64_t>(rng() % (SpreadSeconds() * 10'000'000ULL));
    }
  }
  int ProbePlayer(int probe) const { return static_cast<int>(static_cast<int64_t>(probe) * Players() / kProbes); }
};

const Board& TheBoard() {
  static Board b;
  return b;
}

bool FillSqlite(const std::string& path) {
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  sqlite3_close(db);
  {
    std::string error;
    auto store = eng::BackendStore::Open(path, {}, &error);  // the tables
    if (!store) return false;
  }
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt *p = nullptr, *s = nullptr, *t = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO players(id, credential_hash, display_name, created, last_login) VALUES(?1, ?1, ?1, 0, 0)", -1, &p, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO stats(player, name, period, value, updated) VALUES(?1, 'Kills', 0, ?2, ?3)", -1, &s, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO sessions(ticket_hash, player, expires) VALUES(?1, ?2, 9000000000000000000)", -1, &t, nullptr);
  const Board& b = TheBoard();
  for (int i = 0; i < Players(); ++i) {
    const std::string id = PlayerId(i);
    sqlite3_bind_text(p, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(p);
    sqlite3_reset(p);
    sqlite3_bind_text(s, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, b.values[static_cast<size_t>(i)]);
    sqlite3_bind_int64(s, 3, b.updated[static_cast<size_t>(i)]);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  for (int k = 0; k < kProbes; ++k) {
    const std::string hash = Sha256Hex(Ticket(k)), id = PlayerId(b.ProbePlayer(k));
    sqlite3_bind_text(t, 1, hash.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(t, 2, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(t);
    sqlite3_reset(t);
  }
  sqlite3_finalize(p);
  sqlite3_finalize(s);
  sqlite3_finalize(t);
  // The store counts the board again when it next opens.
  sqlite3_exec(db, "DELETE FROM store_meta; COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return true;
}

bool PgExec(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  // A COPY ... FROM STDIN answers that the server now waits for the rows.
  const ExecStatusType st = PQresultStatus(r);
  const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_COPY_IN;
  if (!ok) std::fprintf(stderr, "board bench: %s\n", PQresultErrorMessage(r));
  PQclear(r);
  return ok;
}

bool FillPostgres(const std::string& conninfo) {
  {
    std::string error;
    auto store = eng::BackendStore::Open(conninfo, {}, &error);
    if (!store) {
      std::fprintf(stderr, "board bench: %s\n", error.c_str());
      return false;
    }
  }
  PGconn* c = PQconnectdb(conninfo.c_str());
  if (PQstatus(c) != CONNECTION_OK) return false;
  bool ok = PgExec(c, "BEGIN") && PgExec(c, "COPY players(id, credential_hash, display_name, created, last_login) FROM STDIN");
  const Board& b = TheBoard();
  std::string chunk;
  auto flush = [&] {
    if (!chunk.empty()) ok = ok && PQputCopyData(c, chunk.data(), static_cast<int>(chunk.size())) == 1;
    chunk.clear();
  };
  for (int i = 0; ok && i < Players(); ++i) {
    const std::string id = PlayerId(i);
    chunk += id + "\t" + id + "\t" + id + "\t0\t0\n";
    if (chunk.size() > 1 << 20) flush();
  }
  flush();
  ok = ok && PQputCopyEnd(c, nullptr) == 1;
  PQclear(PQgetResult(c));
  ok = ok && PgExec(c, "COPY stats(player, name, period, value, updated) FROM STDIN");
  for (int i = 0; ok && i < Players(); ++i) {
    chunk += PlayerId(i) + "\tKills\t0\t" + std::to_string(b.values[static_cast<size_t>(i)]) + "\t" +
             std::to_string(b.updated[static_cast<size_t>(i)]) + "\n";
    if (chunk.size() > 1 << 20) flush();
  }
  flush();
  ok = ok && PQputCopyEnd(c, nullptr) == 1;
  PQclear(PQgetResult(c));
  for (int k = 0; ok && k < kProbes; ++k)
    ok = PgExec(c, "INSERT INTO sessions VALUES('" + Sha256Hex(Ticket(k)) + "', '" + PlayerId(b.ProbePlayer(k)) +
                       "', 9000000000000000000)");
  ok = ok && PgExec(c, "DELETE FROM store_meta") && PgExec(c, "COMMIT") && PgExec(c, "VACUUM ANALYZE");
  PQfinish(c);
  return ok;
}

struct Opened {
  std::unique_ptr<eng::BackendStore> store;
  std::string why;
};

Opened& Sqlite() {
  static Opened o = [] {
    Opened r;
    const std::string path = (std::filesystem::temp_directory_path() / "kv-board-bench.sqlite").string();
    if (!FillSqlite(path)) {
      r.why = "cannot fill the SQLite board";
      return r;
    }
    r.store = eng::BackendStore::Open(path, {}, &r.why);
    return r;
  }();
  return o;
}


Opened& Postgres() {
  static Opened o = [] {
    Opened r;
    // Stopped at exit.
    static kvbench::PostgresBenchServer server("kv-board-bench");
    const std::string conninfo = server.CreateDatabase("board");
    if (conninfo.empty()) {
      r.why = server.why();
      return r;
    }
    if (!FillPostgres(conninfo)) {
      r.why = "cannot fill the PostgreSQL board";
      return r;
    }
    r.store = eng::BackendStore::Open(conninfo, {}, &r.why);
    return r;
  }();
  return o;
}

enum Query { Top20, Deep, OwnRow, Around20 };

void Run(benchmark::State& state, Opened& opened) {
  if (!opened.store) {
    state.SkipWithError(opened.why.c_str());
    return;
  }
  const auto query = static_cast<Query>(state.range(0));
  std::vector<double> ms;
  int probe = 0;
  for (auto _ : state) {
    eng::BackendCall call;
    call.nowTicks = kNow;
    call.ticket = Ticket(probe);
    switch (query) {
      case Top20:
        call.op = eng::BackendOp::GetLeaderboard;
        call.body = {{"statistic", "Kills"}, {"startPosition", 0}, {"maxResults", 20}};
        break;
      case Deep:
        call.op = eng::BackendOp::GetLeaderboard;
        call.body = {{"statistic", "Kills"},
                     {"startPosition", static_cast<int64_t>(probe) * (Players() - 20) / kProbes},
                     {"maxResults", 20}};
        break;
      case OwnRow:
      case Around20:
        call.op = eng::BackendOp::GetLeaderboardAroundPlayer;
        call.body = {{"statistic", "Kills"}, {"maxResults", query == OwnRow ? 1 : 20}};
        break;
    }
    const auto t0 = std::chrono::steady_clock::now();
    eng::BackendReply r = opened.store->Handle(call);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    if (!r.ok) {
      state.SkipWithError(r.message.c_str());
      return;
    }
    benchmark::DoNotOptimize(r);
    probe = (probe + 1) % kProbes;
  }
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["players"] = Players();
}

void BM_BoardSqlite(benchmark::State& state) { Run(state, Sqlite()); }
void BM_BoardPostgres(benchmark::State& state) { Run(state, Postgres()); }

#define KV_BOARD_ARGS ArgName("query")->Arg(Top20)->Arg(Deep)->Arg(OwnRow)->Arg(Around20)->Iterations(2000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_BoardSqlite)->KV_BOARD_ARGS;
BENCHMARK(BM_BoardPostgres)->KV_BOARD_ARGS;

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
