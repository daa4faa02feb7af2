#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "harness/LoopbackHttpServer.h"

namespace eng {
namespace {

using kvtest::CannedResponse;
using kvtest::HttpReply;
using kvtest::LoopbackHttpServer;

// One canned answer to every request.
HttpReply Canned(const std::string& statusLine, const std::vector<std::string>& fields, const std::string& body) {
  return HttpReply{CannedResponse(statusLine, fields, body)};
}

// The servers of these tests answer every request alike.
struct LoopbackServer : LoopbackHttpServer {
  explicit LoopbackServer(HttpReply reply, Tls tls = Tls::Off) : LoopbackHttpServer(std::move(reply), tls) {}
  explicit LoopbackServer(std::string raw) : LoopbackHttpServer(HttpReply{std::move(raw)}) {}
};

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
                        CannedResponse("HTTP/1.1 200 OK", {"Date: Sun, 06 Nov 1994 08:49:37 GMT"}, "final"));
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
  LoopbackServer server(HttpReply{"", 0, /*stall=*/true});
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
  { LoopbackServer gone{std::string()}; port = gone.Port(); }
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

// A request to this machine must not leave it through a proxy of the environment.
TEST_F(HttpClientTest, TheLoopbackHostIsNeverReachedThroughAProxy) {
  LoopbackServer proxy(Canned("HTTP/1.1 502 Bad Gateway", {}, "from the proxy"));
  LoopbackServer target(Canned("HTTP/1.1 200 OK", {}, "direct"));
  kvtest::ScopedEnv http("http_proxy", proxy.Url());
  kvtest::ScopedEnv all("ALL_PROXY", proxy.Url());
  for (const std::string& url : {target.Url(), "http://localhost:" + std::to_string(target.Port()) + "/"}) {
    SCOPED_TRACE(url);
    HttpResponse r = HttpClient::Get(url, 5000);
    EXPECT_EQ(r.status, 200) << r.error;
    EXPECT_EQ(r.body, "direct");
  }
  EXPECT_TRUE(proxy.Requests().empty());
  EXPECT_TRUE(HttpClient::IsLoopbackUrl("http://[::1]:80/"));
  EXPECT_FALSE(HttpClient::IsLoopbackUrl("https://127.0.0.1.example.org/"));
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

HttpRequestOptions HeadersOnly(int timeoutMs = 3000) {
  HttpRequestOptions o;
  o.timeoutMs = timeoutMs;
  o.followRedirects = false;
  o.headersOnly = true;
  return o;
}

// A headers-only request ends with the final header block: a huge body is never read, and a
// server that stalls after its header block does not hold the caller until the timeout.
TEST_F(HttpClientTest, HeadersOnlyStopsAfterTheHeaderBlock) {
  struct Case {
    const char* what;
    HttpReply reply;
  };
  const std::string head = "HTTP/1.1 200 OK\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\n";
  const std::vector<Case> cases = {
      {"large body", {head + "Content-Length: 1073741824\r\n\r\n", size_t{1} << 30, false}},
      {"stall after the header block", {head + "Content-Length: 100\r\n\r\n", 0, true}},
      {"interim response first", {"HTTP/1.1 100 Continue\r\n\r\n" + head + "Content-Length: 100\r\n\r\n", 0, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server(c.reply);
    const auto start = std::chrono::steady_clock::now();
    HttpResponse r = HttpClient::Get(server.Url(), HeadersOnly(5000));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.HeaderExact("Date"), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_TRUE(r.body.empty());
    EXPECT_LT(elapsed, std::chrono::seconds(2));
  }
}

// Without redirects a 3xx is the response, with its own fields; the target is never asked.
TEST_F(HttpClientTest, RedirectIsTheAnswerWhenNotFollowed) {
  LoopbackServer target(Canned("HTTP/1.1 200 OK", {"Date: Mon, 01 Jan 2001 00:00:00 GMT"}, ""), LoopbackServer::Tls::On);
  LoopbackServer server(Canned("HTTP/1.1 302 Found", {"Location: " + target.Url(), "Date: Sun, 06 Nov 1994 08:49:37 GMT"}, "moved"));
  HttpRequestOptions o;
  o.followRedirects = false;
  o.caFile = kvtest::TestAuthority::CaFile();
  HttpResponse r = HttpClient::Get(server.Url(), o);
  ASSERT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(r.status, 302);
  EXPECT_EQ(r.body, "moved");
  EXPECT_EQ(r.HeaderExact("Date"), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_TRUE(target.Requests().empty());

  o.headersOnly = true;
  r = HttpClient::Get(server.Url(), o);
  ASSERT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(r.status, 302);
  EXPECT_TRUE(r.body.empty());
}

// https is verified: a certificate from an authority the client does not trust fails, the same
// server is accepted once its authority is given, and the request goes out as HTTP/1.1 so that
// field names keep their spelling.
TEST_F(HttpClientTest, HttpsVerifiesTheServerCertificate) {
  LoopbackServer server(Canned("HTTP/1.1 200 OK", {"Date: Sun, 06 Nov 1994 08:49:37 GMT"}, "secret"),
                        LoopbackServer::Tls::On);
  HttpRequestOptions o;
  o.timeoutMs = 5000;
  HttpResponse untrusted = HttpClient::Get(server.Url(), o);
  EXPECT_FALSE(untrusted.Ok());
  EXPECT_EQ(untrusted.status, 0);
  EXPECT_TRUE(untrusted.body.empty());
  EXPECT_TRUE(server.Requests().empty());  // nothing was sent to an unverified server

  o.caFile = kvtest::TestAuthority::CaFile();
  HttpResponse trusted = HttpClient::Get(server.Url(), o);
  ASSERT_TRUE(trusted.Ok()) << trusted.error;
  EXPECT_EQ(trusted.status, 200);
  EXPECT_EQ(trusted.body, "secret");
  EXPECT_EQ(trusted.HeaderExact("Date"), "Sun, 06 Nov 1994 08:49:37 GMT");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Request().rfind("GET / HTTP/1.1\r\n", 0), 0u) << server.Request();
  EXPECT_EQ(server.Request().find("Authorization"), std::string::npos);

  // The name on the certificate must match the address: "localhost" and 127.0.0.1 are on it.
  const std::string byName = "https://localhost:" + std::to_string(server.Port()) + "/";
  EXPECT_TRUE(HttpClient::Get(byName, o).Ok());
}

TEST_F(HttpClientTest, CredentialsInTheAddressAreNotSent) {
  LoopbackServer server(Canned("HTTP/1.1 200 OK", {}, "ok"));
  HttpResponse r = HttpClient::Get("http://player:secret@127.0.0.1:" + std::to_string(server.Port()) + "/", 3000);
  ASSERT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(server.Request().find("Authorization"), std::string::npos) << server.Request();
  EXPECT_EQ(server.Request().find("secret"), std::string::npos);
}

TEST_F(HttpClientTest, ReplacedTransportBodyIsDroppedForHeadersOnly) {
  HttpClient::SetTransport([](const std::string&, int) { return HttpResponse{200, {{"Date", "x"}}, "body", ""}; });
  HttpResponse r = HttpClient::Get("https://time.example.com/", HeadersOnly());
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.HeaderExact("Date"), "x");
  EXPECT_TRUE(r.body.empty());
}

}  // namespace
}  // namespace eng
