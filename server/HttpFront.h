#pragma once
// The server's HTTP/1.1 front: a few I/O threads (Boost.Asio) carry every connection, and the
// request handler runs on a bounded pool of worker threads, never on an I/O thread.
//
// Per connection: HTTP/1.1 keep-alive and pipelining (requests are answered in the order they
// came), a deadline for the header block and one for the body (a slow sender is cut off), an
// idle timeout between requests, a body cap that holds for chunked bodies too (counted while
// reading), TLS through Asio's OpenSSL stream when a certificate and key are given. Per address:
// a cap on open connections. When every worker is busy and the queue is full, a request is
// answered 503 with Retry-After at once.
//
// Stop() stops accepting, closes the connections that wait between requests or are still
// sending one, lets every request already handed to a worker finish and send its answer, then
// joins every thread.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace Kelvane {

struct FrontRequest {
  std::string method;   // "POST", "GET", ...
  std::string target;   // the path as sent ("/api/login")
  std::string body;
  std::string authorization;  // the Authorization field, as sent
  std::string peer;     // the client's address ("127.0.0.1")
};

struct FrontAnswer {
  int status = 200;
  std::string body;  // JSON
  int retryAfterSeconds = 0;  // > 0: sent as Retry-After
  // For the request's log line: the operation, and the cause of a refusal or an error. Never
  // a credential, a ticket or a record.
  std::string operation;
  std::string cause;
};

struct FrontOptions {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: any free port
  int ioThreads = 2;
  int workers = 8;
  size_t maxQueuedRequests = 20000;  // waiting for a worker; more are answered 503
  size_t maxBodyBytes = 1u << 20;
  size_t maxHeaderBytes = 16u * 1024u;
  std::chrono::milliseconds headerTimeout{10'000};  // from the first byte of a request
  std::chrono::milliseconds bodyTimeout{10'000};
  std::chrono::milliseconds idleTimeout{60'000};    // between requests of one connection
  std::chrono::milliseconds writeTimeout{10'000};
  int maxConnectionsPerAddress = 256;
  int maxConnections = 60'000;
  // HTTPS when both are given (PEM files).
  std::string certFile, keyFile;
  // Receives one line per request and the front's own errors; empty: standard error.
  std::function<void(const std::string& line)> log;
};

class HttpFront {
 public:
  // Runs on a worker thread; may block (store work).
  using Handler = std::function<FrontAnswer(const FrontRequest&)>;

  // Binds and starts serving. nullptr with `error` when it cannot.
  static std::unique_ptr<HttpFront> Start(FrontOptions options, Handler handler, std::string* error);
  ~HttpFront();
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  int port() const;
  bool tls() const;
  // Safe to call twice; returns when every thread is joined.
  void Stop();

  // Connections open now (for tests and the benchmarks).
  int openConnections() const;

  struct Impl;

 private:
  HttpFront() = default;
  std::shared_ptr<Impl> impl_;
};

}  // namespace Kelvane
