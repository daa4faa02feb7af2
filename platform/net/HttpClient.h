#pragma once
// A blocking HTTP GET client on libcurl, with a replaceable transport for tests and headless runs.
//
// Allowed addresses: https:// to any host, and http:// only to the loopback host (127.0.0.1,
// localhost, [::1]); anything else is refused before any network traffic. Requests speak
// HTTP/1.1 only, so header names arrive spelled as the server sent them (HTTP/2 would lower-case
// them). Certificates of https servers are always verified, against the system's authorities or
// the given CA file. No credentials are ever sent (user information in the address is dropped;
// no authentication, no netrc, no cookies). Requests to the loopback host never use a proxy of
// the environment ($http_proxy and the like).
// Redirects are followed (at most 5) only to https://, unless the request asks for none. The
// timeout covers the whole request (connecting, sending, receiving). The call blocks the calling
// thread for at most about that long.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

struct HttpResponse {
  // The HTTP status of the final response; 0 when no response was received.
  long status = 0;
  // Header fields of the final response, in the order received, names spelled as sent.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Empty when a response was received (of any status); otherwise why the request failed.
  std::string error;

  bool Ok() const { return error.empty(); }
  // The value of the first header field whose name matches ignoring ASCII case.
  std::optional<std::string> Header(std::string_view name) const;
  // The value of the first header field whose name is spelled exactly `name`.
  std::optional<std::string> HeaderExact(std::string_view name) const;
};

struct HttpRequestOptions {
  // The bound of the whole request, milliseconds; must be positive.
  int timeoutMs = 10000;
  // Follow redirects to https:// (at most 5); off: a 3xx answer is the response.
  bool followRedirects = true;
  // Stop as soon as the header block of the final response has arrived: the body is never
  // read (it stays empty, whatever its size) and a server that stalls after its header block
  // does not hold the caller.
  bool headersOnly = false;
  // PEM file of the authorities trusted for https; empty: the system's.
  std::string caFile;
};

class HttpClient {
 public:
  using Transport = std::function<HttpResponse(const std::string& url, int timeoutMs)>;

  // Largest body kept; a longer response fails with an error.
  static constexpr size_t kMaxBodyBytes = 16u * 1024u * 1024u;

  // GET `url`. `timeoutMs` must be positive. Refused addresses and transport failures come back
  // with status 0 and `error` set. The address check runs before the transport, also a
  // replaced one.
  static HttpResponse Get(const std::string& url, int timeoutMs);
  static HttpResponse Get(const std::string& url, const HttpRequestOptions& options);

  // Replaces the real transport (tests, headless runs); thread-safe. A replaced transport gets
  // the URL and the timeout; a headers-only request drops the body it returns.
  static void SetTransport(Transport transport);
  static void ResetTransport();

  // 127.0.0.1, localhost or [::1] (any case); requests to it never go through a proxy.
  static bool IsLoopbackHost(std::string host);
  static bool IsLoopbackUrl(const std::string& url);

  // Whether Get would accept `url`; `why` receives the reason for a refusal.
  static bool IsUrlAllowed(const std::string& url, std::string* why = nullptr);
};

}  // namespace eng
