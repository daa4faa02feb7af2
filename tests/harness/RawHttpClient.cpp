/*
 * Speaks HTTP over one blocking socket and keeps the received bytes that no response has used yet
 * in in_. Fill appends to that buffer and Read cuts one whole response off its front, so pipelined
 * answers come out one per call, in order. When the constructor cannot connect, fd_ stays -1 and
 * sending or receiving fails at once.
 */
#include "harness/RawHttpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>

namespace kvtest {

RawHttpClient::RawHttpClient(int port, const std::string& fromAddress) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0) return;
  // Without this the system may hold back small writes to join them, and a test that sends piece
  // by piece would lose its timing.
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (!fromAddress.empty()) {
    // The port stays 0, so the system picks a free one and only the address is fixed.
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, fromAddress.c_str(), &from.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawHttpClient::~RawHttpClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawHttpClient::Send(const std::string& bytes) {
  size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would end the test process. One call may take only part of the bytes, hence the loop.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return fd_ >= 0;
}

// Reads what is there within `timeoutMs`; false when the connection ended or nothing came.
bool RawHttpClient::Fill(int timeoutMs) {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return false;
  char buf[16384];
  const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
  if (n <= 0) return false;
  in_.append(buf, static_cast<size_t>(n));
  return true;
}

std::optional<RawResponse> RawHttpClient::Read(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Head and body share one deadline. The floor of 0 matters because poll waits without end on a
  // negative timeout; at 0 it still picks up what has already arrived.
  auto left = [&] {
    return static_cast<int>(std::max<int64_t>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count()));
  };
  size_t end;
  // On a timeout the partial head stays in in_, so a later Read can carry on from it.
  while ((end = in_.find("\r\n\r\n")) == std::string::npos)
    if (!Fill(left())) return std::nullopt;
  RawResponse r;
  const std::string head = in_.substr(0, end);
  size_t lineEnd = head.find("\r\n");
  const std::string status = head.substr(0, lineEnd);
  // "HTTP/1.1 200" is 12 characters, with the code starting at index 9.
  if (status.size() < 12) return std::nullopt;
  r.status = std::atoi(status.c_str() + 9);
  // lineEnd is the line break before the next header: in "HTTP/1.1 200 OK\r\nA: b" it is 15, so
  // the header starts at 17. The last header has no break after it and takes the rest of head.
  while (lineEnd != std::string::npos) {
    const size_t next = head.find("\r\n", lineEnd + 2);
    const std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      size_t v = colon + 1;
      while (v < line.size() && line[v] == ' ') ++v;
      r.headers[name] = line.substr(v);
    }
    lineEnd = next;
  }
  // A response without this header counts as having an empty body, as atoll gives 0 for an empty
  // string.
  const size_t length = static_cast<size_t>(std::atoll(r.Header("content-length").c_str()));
  while (in_.size() < end + 4 + length)
    if (!Fill(left())) return std::nullopt;
  r.body = in_.substr(end + 4, length);
  // Bytes beyond this body belong to the next response and must stay.
  in_.erase(0, end + 4 + length);
  return r;
}

// Reads straight from the socket and past in_, so a later Read does not see what arrives here.
bool RawHttpClient::ClosedWithin(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (fd_ >= 0 && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd_, POLLIN, 0};
    const int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (::poll(&p, 1, std::max(left, 0)) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    // A reset counts as closed, just like an orderly end.
    if (n <= 0) return true;
  }
  return false;
}

std::string RawHttpClient::Post(const std::string& op, const std::string& body, const std::string& ticket) {
  std::string r = "POST /api/" + op + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
  if (!ticket.empty()) r += "Authorization: Bearer " + ticket + "\r\n";
  return r + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::optional<RawResponse> RawHttpClient::Call(const std::string& op, const std::string& body,
                                               const std::string& ticket) {
  Send(Post(op, body, ticket));  // a refusal may come before the whole request is sent
  return Read();
}

}  // namespace kvtest
