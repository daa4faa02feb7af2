#pragma once
// The backend server as its own process for the load and durability benchmarks: kelvane-server
// on a free loopback port and a given store (a SQLite file or a PostgreSQL connection string),
// rate limits off since every player of a benchmark is one machine. Its request log goes to a
// file; it is stopped with SIGTERM when the object goes, or killed outright with Kill().
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/ip/address_v4.hpp>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace kvbench {

class ServerProcess {
 public:
  ServerProcess(const std::string& store, const std::string& logFile) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addopen(&fa, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // KV_BENCH_SERVER_EXE: another build of the server to compare with (given only the store).
    const char* other = std::getenv("KV_BENCH_SERVER_EXE");
    const char* threads = std::getenv("KV_BENCH_SERVER_THREADS");
    std::vector<std::string> args = {other ? other : KV_SERVER_EXE, "--port", "0", "--store", store};
    if (!other) args.insert(args.end(), {"--no-rate-limits", "--threads", threads ? threads : "8"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, args[0].c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    // "kelvane-server: listening on http://127.0.0.1:PORT (store ...)"
    std::string line;
    char c;
    while (pid_ > 0 && line.find('\n') == std::string::npos && ::read(out[0], &c, 1) == 1) line += c;
    ::close(out[0]);
    const size_t colon = line.rfind(':', line.find(" (store"));
    if (colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 1);
  }
  ~ServerProcess() { Stop(SIGTERM); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  // SIGKILL: no chance to finish anything, as when the machine's process dies.
  void Kill() { Stop(SIGKILL); }

 private:
  void Stop(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  pid_t pid_ = -1;
  int port_ = 0;
};

// 127.1.x.y, one per index: every simulated player comes from an address of its own.
inline boost::asio::ip::address_v4 SourceAddress(int i) {
  return boost::asio::ip::address_v4((127u << 24) | (1u << 16) | (static_cast<unsigned>(i / 250) << 8) |
                                     static_cast<unsigned>(i % 250 + 1));
}

// Thousands of connections at once: as many descriptors as the machine allows.
inline void RaiseDescriptorLimit() {
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
    r.rlim_cur = r.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &r);
  }
}

}  // namespace kvbench
