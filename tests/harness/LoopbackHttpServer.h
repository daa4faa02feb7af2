#pragma once
// A small HTTP(S) server on 127.0.0.1 for tests of the HTTP client and of what is built on it.
//
// It listens on a port the system picks and serves connections one after another from its own
// thread until it is destroyed. For each connection it reads the request head, asks the handler
// for a reply and sends it: canned bytes, optionally followed by a stream of filler bytes (a
// large body, sent until the client goes) or by silence (a stalled server, held until the client
// gives up). Over TLS it presents a certificate for 127.0.0.1 and "localhost" signed by a test
// authority made at run time (TestAuthority::CaFile() is that authority's PEM file, for clients
// that must trust it). Every wait is bounded, so a broken client cannot hang a test.
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kvtest {

struct HttpReply {
  std::string raw;         // the bytes sent first (status line, header block, maybe a body)
  size_t fillerBytes = 0;  // then this many filler bytes, until the client stops reading
  bool stall = false;      // then nothing more: the connection is held open
};

// "HTTP/1.1 200 OK" + the fields + Content-Length and Connection: close + the body.
std::string CannedResponse(const std::string& statusLine, const std::vector<std::string>& fields,
                           const std::string& body = "");

// The test certificate authority of this test program (made once, on first use).
class TestAuthority {
 public:
  static const std::string& CaFile();
  // PEM files of the server certificate (127.0.0.1 and "localhost") and of its key.
  static const std::string& ServerCertFile();
  static const std::string& ServerKeyFile();
};

// Sets an environment variable while it lives (the old value, or none, comes back after).
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

class LoopbackHttpServer {
 public:
  enum class Tls { Off, On };
  using Handler = std::function<HttpReply(const std::string& requestHead)>;

  explicit LoopbackHttpServer(Handler handler, Tls tls = Tls::Off);
  // Answers every request with the same reply.
  explicit LoopbackHttpServer(HttpReply reply, Tls tls = Tls::Off);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // "http://127.0.0.1:<port><path>", or https:// with TLS on.
  std::string Url(const std::string& path = "/") const;
  int Port() const { return port_; }
  // The request heads received so far, in order; Request() is the first ("" when none came).
  std::vector<std::string> Requests() const;
  std::string Request() const;

 private:
  void Serve();
  void ServeConnection(int fd);

  Handler handler_;
  bool tls_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mu_;
  std::vector<std::string> requests_;
};

}  // namespace kvtest
