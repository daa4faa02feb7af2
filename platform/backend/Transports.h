#pragma once
// The two back ends behind BackendClient:
// - EmbeddedTransport: the backend store in an SQLite file of the game's data directory, run
//   on one worker thread of its own (opened there on the first request). Requests run in the
//   order sent; requests still queued when it is destroyed are run before it goes.
// - HttpTransport: the project's server, JSON over HTTPS (or plain HTTP to the loopback host
//   only, never through a proxy), on two worker threads with a connection each. TLS peers are
//   always verified; the CA file may be given (else the system's). Redirects are not followed.
//   Requests still queued when it is destroyed are dropped; a running one is aborted.
#include <memory>
#include <string>

#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendStore.h"

namespace eng {

class EmbeddedTransport : public BackendTransport {
 public:
  explicit EmbeddedTransport(std::string path, StoreConfig config = {});
  ~EmbeddedTransport() override;
  void Send(BackendCall call, Done done) override;
  std::string Describe() const override;

 private:
  struct Worker;
  std::string path_;
  std::unique_ptr<Worker> worker_;
};

class HttpTransport : public BackendTransport {
 public:
  // `baseUrl` like "https://example.org:8443" or "http://127.0.0.1:8765" (no trailing path).
  // An address that is not allowed answers every request with an error.
  HttpTransport(std::string baseUrl, int timeoutMs, std::string caFile = {});
  ~HttpTransport() override;
  void Send(BackendCall call, Done done) override;
  std::string Describe() const override;

 private:
  struct Workers;
  std::string baseUrl_;
  std::unique_ptr<Workers> workers_;
};

}  // namespace eng
