// The game's backend server: accounts, cloud copies of the player record, statistics and
// leaderboards for many players, over HTTP(S) with JSON. Runs until interrupted.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "platform/backend/SqlDriver.h"
#include "server/BackendServer.h"

namespace {
// The handler does nothing but set this flag, since very little is allowed inside a signal
// handler; main polls it and does the stopping on its own thread.
std::atomic<bool> gStop{false};
void OnSignal(int) { gStop = true; }

// Goes to standard output for --help and to standard error after a bad option. The default port
// named here is set in main; the other defaults come from ServerOptions, so a change there must be
// repeated in this text.
const char* kUsage =
    "usage: kelvane-server [options]\n"
    "  --host ADDR     address to listen on (default 127.0.0.1)\n"
    "  --port N        port (default 8765; 0 picks a free one)\n"
    "  --store WHERE   the store: a SQLite file (default kelvane-server.sqlite), or a PostgreSQL\n"
    "                  connection string (postgresql://...) shared by any number of servers\n"
    "  --threads N     store worker threads (default 8)\n"
    "  --io-threads N  threads carrying the connections (default 2)\n"
    "  --max-connections-per-address N  (default 256)\n"
    "  --game-data DIR the game's data folder (GameData.json, GameSettings.json): the most a\n"
    "                  match can give (default: the figures of the shipped data)\n"
    "  --no-rate-limits  no limits on logins, new accounts and statistics posts (load tests)\n"
    "  --tls-cert FILE --tls-key FILE   serve HTTPS\n"
    "One line per request goes to standard error. SIGTERM or SIGINT: stops accepting, finishes\n"
    "the requests in flight and exits.\n";

// The whole string must be a number: "80x" leaves `end` at the x and is refused. A number too big
// for long comes back as LONG_MAX or LONG_MIN and fails the range test. `out` changes only on
// success.
bool ToInt(const std::string& s, int lo, int hi, int& out) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}
}  // namespace

// Returns 0 after a normal stop or --help, 1 when the server cannot start and 2 for a bad option.
int main(int argc, char** argv) {
  Kelvane::ServerOptions opt;
  opt.port = 8765;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and moves `i` past it, so the loop does not read it as an option.
    // `a` still refers to the option itself, which is why the message below names the option and
    // not its value. As the last argument, an option has no value and fails.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    bool ok = true;
    if (a == "--host") ok = value(opt.host);
    else if (a == "--port") ok = value(v) && ToInt(v, 0, 65535, opt.port);
    else if (a == "--store") ok = value(opt.storePath);
    else if (a == "--threads") ok = value(v) && ToInt(v, 1, 512, opt.threads);
    else if (a == "--io-threads") ok = value(v) && ToInt(v, 1, 64, opt.ioThreads);
    else if (a == "--max-connections-per-address") ok = value(v) && ToInt(v, 1, 1'000'000, opt.maxConnectionsPerAddress);
    else if (a == "--no-rate-limits") opt.limits = Kelvane::ServerLimits::None();
    else if (a == "--game-data") {
      std::string why;
      // `why` stays empty only when the folder argument is missing; a failed load fills it. This
      // branch prints its own message, so the user learns which file or figure was the trouble.
      auto rules = value(v) ? Kelvane::ScoreRules::FromDataFolder(v, &why) : std::nullopt;
      if (!rules) {
        std::fprintf(stderr, "kelvane-server: --game-data: %s\n", why.empty() ? "needs a folder" : why.c_str());
        return 2;
      }
      opt.scoreRules = *rules;
    }
    else if (a == "--tls-cert") ok = value(opt.certFile);
    else if (a == "--tls-key") ok = value(opt.keyFile);
    else if (a == "--help" || a == "-h") {
      std::printf("%s", kUsage);
      return 0;
    } else ok = false;
    if (!ok) {
      std::fprintf(stderr, "kelvane-server: bad option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  // Many store workers at once: SQLite's memory statistics would make every allocation of every
  // connection take one process-wide lock.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  // Set before Start, so a signal that comes during startup is kept in the flag and ends the wait
  // loop at its first test.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::string error;
  // Must follow the sqlite3_config call, which SQLite accepts only before the library is
  // initialized.
  auto server = Kelvane::BackendServer::Start(opt, &error);
  if (!server) {
    std::fprintf(stderr, "kelvane-server: %s\n", error.c_str());
    return 1;
  }
  // A connection string may hold a password: only a SQLite path is printed.
  const std::string store = eng::IsPostgresAddress(opt.storePath) ? std::string("PostgreSQL") : opt.storePath;
  std::printf("kelvane-server: listening on %s (store %s)\n", server->url().c_str(), store.c_str());
  // Standard output is usually buffered in full when it is a pipe or a file, so without the flush
  // a process waiting for this line might not see it until exit.
  std::fflush(stdout);
  while (!gStop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::fprintf(stderr, "kelvane-server: stopping: finishing the requests in flight\n");
  server->Stop();
  std::printf("kelvane-server: stopped\n");
  return 0;
}
