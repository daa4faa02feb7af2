// The game's HTTP link to its server: never through a proxy to the loopback host, and a server
// with a certificate of its own authority trusted only when that authority's file is given.
#include <gtest/gtest.h>

#include <memory>

#include "harness/BackendTestSupport.h"
#include "harness/LoopbackHttpServer.h"
#include "platform/backend/Backend.h"
#include "platform/backend/Transports.h"

using namespace eng;

namespace {

const std::string kCred(64, 'a');

// Logs in with `c`; the error's report, or "" on success.
std::string LoginWith(BackendClient& c) {
  c.SetWaitForAnswers(true);
  std::string id, failure = "no answer";
  c.LoginWithDevice(kCred, true, "", [&](const std::string& p) {
    id = p;
    failure.clear();
  }, [&](const BackendError& e) { failure = e.report; });
  for (int i = 0; i < 50 && c.PendingCount() > 0; ++i) c.Pump();
  return failure;
}

std::string LoginThrough(std::unique_ptr<BackendTransport> transport) {
  BackendClient c(std::move(transport));
  return LoginWith(c);
}

TEST(HttpTransport, TheLoopbackServerIsNeverReachedThroughAProxy) {
  kvtest::LoopbackServer server;
  kvtest::LoopbackHttpServer proxy(kvtest::HttpReply{kvtest::CannedResponse("HTTP/1.1 502 Bad Gateway", {}, "{}")});
  kvtest::ScopedEnv http("http_proxy", proxy.Url());
  kvtest::ScopedEnv all("ALL_PROXY", proxy.Url());
  EXPECT_EQ(LoginThrough(std::make_unique<HttpTransport>(server.url(), 5000)), "");
  EXPECT_TRUE(proxy.Requests().empty()) << "the install's secret went to the proxy";
}

TEST(HttpTransport, AServerOfItsOwnAuthorityIsTrustedOnlyWithItsCaFile) {
  Kelvane::ServerOptions o;
  o.certFile = kvtest::TestAuthority::ServerCertFile();
  o.keyFile = kvtest::TestAuthority::ServerKeyFile();
  kvtest::LoopbackServer server(o);
  ASSERT_EQ(server.url().rfind("https://", 0), 0u);
  EXPECT_NE(LoginThrough(std::make_unique<HttpTransport>(server.url(), 5000)), "");
  // What the game's --backend-ca sets: the clients made afterwards trust that authority.
  kvtest::TempDir dir;
  Backend::SetServerUrl(server.url());
  Backend::SetCaFile(kvtest::TestAuthority::CaFile());
  auto client = Backend::MakeClient(dir.path());
  Backend::SetServerUrl("");
  Backend::SetCaFile("");
  EXPECT_EQ(LoginWith(*client), "");
}

}  // namespace
