#include "platform/net/HttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace eng {
namespace {

// A one-connection HTTP server on 127.0.0.1 with a port picked by the system. It answers the
// first request with a canned response, or (silent) holds the connection without answering
// until it is destroyed. Every wait is bounded, so a broken client cannot hang the test.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::string response, bool silent = false)
      : response_(std::move(response)), silent_(silent) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 4) != 0) {
      ADD_FAILURE() << "cannot listen on loopback";
      return;
    }
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listen_);
  }

  std::string Url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int Port() const { return port_; }
  std::string Request() const {
    std::lock_guard<std::mutex> lock(mu_);
    return request_;
  }

 private:
  // Waits up to `ms` for `fd` to be readable, in short slices so that `stop_` is seen.
  bool WaitReadable(int fd, int ms) {
    for (int waited = 0; waited < ms && !stop_; waited += 20) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }

  void Serve() {
    if (!WaitReadable(listen_, 10000)) return;
    const int conn = ::accept(listen_, nullptr, nullptr);
    if (conn < 0) return;
    std::string req;
    char buf[4096];
    while (req.find("\r\n\r\n") == std::string::npos && WaitReadable(conn, 5000)) {
      const ssize_t n = ::recv(conn, buf, sizeof buf, 0);
      if (n <= 0) break;
      req.append(buf, static_cast<size_t>(n));
    }
    {
      std::lock_guard<std::mutex> lock(mu_);
      request_ = req;
    }
    if (silent_) {
      while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else {
      size_t sent = 0;
      while (sent < response_.size()) {
        const ssize_t n = ::send(conn, response_.data() + sent, response_.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      ::shutdown(conn, SHUT_WR);
      WaitReadable(conn, 2000);  // let the client read before the socket goes
    }
    ::close(conn);
  }

  std::string response_;
  bool silent_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mu_;
  std::string request_;
};

std::string Canned(const std::string& statusLine, const std::vector<std::string>& headers,
                   const std::string& body) {
  std::string out = statusLine + "\r\n";
  for (const auto& h : headers) out += h + "\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  return out;
}

class HttpClientTest : public ::testing::Test {
 protected:
  void TearDown() override { HttpClient::ResetTransport(); }
};

TEST_F(HttpClientTest, ReadsStatusHeadersAndBody) {
  LoopbackServer server(Canned("HTTP/1.1 200 OK",
                               {"Date: Sun, 06 Nov 1994 08:49:37 GMT", "X-Folded: first", "\tsecond",
                                "x-twice: one", "X-Twice: two", "Empty:"},
                               "hello body"));
  HttpResponse r = HttpClient::Get(server.Url("/time?q=1"), 5000);
  ASSERT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "hello body");
  EXPECT_EQ(r.Header("Date"), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(r.Header("DATE"), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(r.HeaderExact("Date"), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(r.Header("x-folded"), "first second");
  EXPECT_EQ(r.Header("X-TWICE"), "one");  // the first field wins
  EXPECT_EQ(r.HeaderExact("X-Twice"), "two");
  EXPECT_EQ(r.Header("Empty"), "");
  EXPECT_FALSE(r.Header("Missing"));
  EXPECT_EQ(server.Request().rfind("GET /time?q=1 HTTP/1.1\r\n", 0), 0u) << server.Request();
}

// The exact-name lookup is what a caller uses when the field name must be spelled "Date".
TEST_F(HttpClientTest, ExactLookupDistinguishesSpelling) {
  LoopbackServer server(Canned("HTTP/1.1 200 OK", {"date: Sun, 06 Nov 1994 08:49:37 GMT"}, ""));
  HttpResponse r = HttpClient::Get(server.Url(), 5000);
  ASSERT_TRUE(r.Ok()) << r.error;
  EXPECT_TRUE(r.Header("Date"));
  EXPECT_FALSE(r.HeaderExact("Date"));
  EXPECT_EQ(r.HeaderExact("date"), "Sun, 06 Nov 1994 08:49:37 GMT");
}

// Interim 1xx responses come before the final one: only the final response's fields count.
TEST_F(HttpClientTest, InterimResponseFieldsAreDropped) {
  LoopbackServer server("HTTP/1.1 103 Early Hints\r\nX-Interim: yes\r\nDate: Mon, 01 Jan 2001 00:00:00 GMT\r\n\r\n" +
                        Canned("HTTP/1.1 200 OK", {"Date: Sun, 06 Nov 1994 08:49:37 GMT"}, "final"));
  HttpResponse r = HttpClient::Get(server.Url(), 5000);
  ASSERT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "final");
  EXPECT_FALSE(r.Header("X-Interim"));
  EXPECT_EQ(r.Header("Date"), "Sun, 06 Nov 1994 08:49:37 GMT");
}

TEST_F(HttpClientTest, ErrorStatusIsAResponseNotAFailure) {
  LoopbackServer server(Canned("HTTP/1.1 404 Not Found", {"Date: Mon, 07 Nov 1994 00:00:00 GMT"}, "nope"));
  HttpResponse r = HttpClient::Get(server.Url("/missing"), 5000);
  EXPECT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.body, "nope");
  EXPECT_TRUE(r.Header("Date"));
}

TEST_F(HttpClientTest, SilentServerFailsWithinTheTimeout) {
  LoopbackServer server("", /*silent=*/true);
  const auto start = std::chrono::steady_clock::now();
  HttpResponse r = HttpClient::Get(server.Url(), 300);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.headers.empty());
  // Generous bound: only checks that the timeout is applied at all, not how fast.
  EXPECT_LT(elapsed, std::chrono::seconds(8));
}

TEST_F(HttpClientTest, NobodyListeningIsAnError) {
  int port = 0;
  { LoopbackServer gone(""); port = gone.Port(); }
  // The listener is closed again, so the port refuses connections.
  HttpResponse r = HttpClient::Get("http://127.0.0.1:" + std::to_string(port) + "/", 2000);
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.status, 0);
}

// Redirects are followed only to https: a redirect elsewhere fails instead of being fetched,
// also one to another plain-http loopback server that would answer.
TEST_F(HttpClientTest, RedirectToOtherSchemesIsNotFollowed) {
  LoopbackServer target(Canned("HTTP/1.1 200 OK", {}, "redirected-content"));
  const std::vector<std::string> locations = {"file:///etc/passwd", "ftp://127.0.0.1/x", target.Url("/next")};
  for (const auto& location : locations) {
    SCOPED_TRACE(location);
    LoopbackServer server(Canned("HTTP/1.1 302 Found", {"Location: " + location}, ""));
    HttpResponse r = HttpClient::Get(server.Url(), 3000);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
  }
  EXPECT_EQ(target.Request(), "");
}

TEST_F(HttpClientTest, OversizedBodyIsAnError) {
  const std::string body(HttpClient::kMaxBodyBytes + 1, 'x');
  LoopbackServer server(Canned("HTTP/1.1 200 OK", {}, body));
  HttpResponse r = HttpClient::Get(server.Url(), 10000);
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.error, "response body too large");
  EXPECT_TRUE(r.body.empty());
}

TEST_F(HttpClientTest, UrlPolicy) {
  struct Case {
    std::string url;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"https://time.example.com/", true},
      {"HTTPS://time.example.com", true},
      {"https://time.example.com:8443/path?x=1", true},
      {"http://127.0.0.1/", true},
      {"http://127.0.0.1:8080/x", true},
      {"HTTP://LOCALHOST:1234/", true},
      {"http://localhost/", true},
      {"http://[::1]:99/", true},
      {"http://example.com/", false},
      {"http://127.0.0.2/", false},
      {"http://localhost.evil.example/", false},
      {"http://127.0.0.1.evil.example/", false},
      {"http://127.0.0.1@evil.example/", false},
      {"http://evil.example#@127.0.0.1/", false},
      {"ftp://127.0.0.1/", false},
      {"file:///etc/passwd", false},
      {"gopher://127.0.0.1/", false},
      {"ws://127.0.0.1/", false},
      {"//127.0.0.1/", false},
      {"127.0.0.1/", false},
      {"", false},
      {"not a url", false},
      {"https://", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    std::string why;
    EXPECT_EQ(HttpClient::IsUrlAllowed(c.url, &why), c.allowed) << why;
    if (!c.allowed) {
      EXPECT_FALSE(why.empty());
      // Refused before any transport runs.
      bool called = false;
      HttpClient::SetTransport([&](const std::string&, int) {
        called = true;
        return HttpResponse{200, {}, "", ""};
      });
      HttpResponse r = HttpClient::Get(c.url, 1000);
      EXPECT_FALSE(r.Ok());
      EXPECT_EQ(r.error.rfind("refused URL", 0), 0u) << r.error;
      EXPECT_FALSE(called);
      HttpClient::ResetTransport();
    }
  }
}

TEST_F(HttpClientTest, NonPositiveTimeoutIsRefused) {
  bool called = false;
  HttpClient::SetTransport([&](const std::string&, int) {
    called = true;
    return HttpResponse{};
  });
  for (int timeout : {0, -1}) {
    HttpResponse r = HttpClient::Get("https://time.example.com/", timeout);
    EXPECT_FALSE(r.Ok());
  }
  EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, ReplacedTransportAnswersUntilReset) {
  std::string seenUrl;
  int seenTimeout = 0;
  HttpClient::SetTransport([&](const std::string& url, int timeoutMs) {
    seenUrl = url;
    seenTimeout = timeoutMs;
    HttpResponse r;
    r.status = 200;
    r.headers = {{"Date", "Tue, 01 Jan 2030 00:00:00 GMT"}};
    return r;
  });
  HttpResponse r = HttpClient::Get("https://time.example.com/", 3000);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.Header("date"), "Tue, 01 Jan 2030 00:00:00 GMT");
  EXPECT_EQ(seenUrl, "https://time.example.com/");
  EXPECT_EQ(seenTimeout, 3000);

  HttpClient::ResetTransport();
  LoopbackServer server(Canned("HTTP/1.1 204 No Content", {}, ""));
  HttpResponse real = HttpClient::Get(server.Url(), 5000);
  EXPECT_TRUE(real.Ok()) << real.error;
  EXPECT_EQ(real.status, 204);
}

TEST_F(HttpClientTest, ConcurrentRequestsDoNotInterfere) {
  LoopbackServer a(Canned("HTTP/1.1 200 OK", {"X-Who: a"}, "A")), b(Canned("HTTP/1.1 200 OK", {"X-Who: b"}, "B"));
  HttpResponse ra, rb;
  std::thread ta([&] { ra = HttpClient::Get(a.Url(), 5000); });
  std::thread tb([&] { rb = HttpClient::Get(b.Url(), 5000); });
  ta.join();
  tb.join();
  EXPECT_EQ(ra.body, "A");
  EXPECT_EQ(ra.Header("X-Who"), "a");
  EXPECT_EQ(rb.body, "B");
  EXPECT_EQ(rb.Header("X-Who"), "b");
}

}  // namespace
}  // namespace eng
