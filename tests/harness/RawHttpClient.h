#pragma once
// A plain HTTP/1.1 client on one TCP connection to 127.0.0.1, byte by byte under the test's
// control: keep-alive, pipelined requests, slow or partial senders, chunked bodies. Every wait
// is bounded.
#include <map>
#include <optional>
#include <string>

namespace kvtest {

struct RawResponse {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string Header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
  }
};

class RawHttpClient {
 public:
  // Connects to 127.0.0.1:`port`, from `fromAddress` when given (any 127.x.y.z works on Linux).
  explicit RawHttpClient(int port, const std::string& fromAddress = "");
  ~RawHttpClient();
  RawHttpClient(const RawHttpClient&) = delete;
  RawHttpClient& operator=(const RawHttpClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  bool Send(const std::string& bytes);
  // The next response (Content-Length bodies); nullopt when the connection ends or nothing
  // whole comes within `timeoutMs`.
  std::optional<RawResponse> Read(int timeoutMs = 5000);
  // Whether the server closes the connection within `timeoutMs` (what it still sends is dropped).
  bool ClosedWithin(int timeoutMs);

  // "POST /api/<op>" with a JSON body, keep-alive.
  static std::string Post(const std::string& op, const std::string& body, const std::string& ticket = "");
  // One request and its answer on this connection.
  std::optional<RawResponse> Call(const std::string& op, const std::string& body, const std::string& ticket = "");

 private:
  bool Fill(int timeoutMs);
  int fd_ = -1;
  std::string in_;
};

}  // namespace kvtest
