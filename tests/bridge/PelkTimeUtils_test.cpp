#include "bridge/PelkTimeUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>

#include "bridge/NetTime.h"
#include "harness/GameHarness.h"
#include "harness/LoopbackHttpServer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace {

using eng::Clock;
using kvtest::CannedResponse;
using kvtest::HttpReply;
using kvtest::LoopbackHttpServer;

int64_t Utc(int y, int mo, int d, int h, int mi, int s) { return Clock::FromCivil(y, mo, d, h, mi, s); }

// The device clock is a manual one; the time server is whatever a test points it at.
class NetworkTimeTest : public ::testing::Test {
 protected:
  void SetUp() override { Clock::SetManualUtc(Utc(2026, 3, 2, 10, 0, 0), false); }
  void TearDown() override {
    PelkTimeUtils::SetTimeServer(PelkTimeUtils::kDefaultTimeUrl);
    Clock::UseSystemClock();
  }

  // Runs ServerCheck against `server` and returns its one answer (a test failure unless there
  // is exactly one).
  static std::optional<bool> Check(const LoopbackHttpServer& server, const std::string& caFile = "") {
    PelkTimeUtils::SetTimeServer(server.Url(), caFile);
    int calls = 0;
    bool answer = false;
    PelkTimeUtils::ServerCheck([&](bool ok) {
      ++calls;
      answer = ok;
    });
    EXPECT_EQ(calls, 1);
    if (calls != 1) return std::nullopt;
    return answer;
  }

  eng::LogCapture log_;
};

// The server's "Date" header against the device clock: the UTC dates must be equal.
TEST_F(NetworkTimeTest, DateTable) {
  struct Case {
    const char* what;
    std::string status;
    std::vector<std::string> fields;
    int64_t device;
    bool expected;
  };
  const std::string today = "Date: Mon, 02 Mar 2026 10:00:00 GMT";
  const std::vector<Case> cases = {
      {"same moment", "200 OK", {today}, Utc(2026, 3, 2, 10, 0, 0), true},
      {"device a day ahead", "200 OK", {today}, Utc(2026, 3, 3, 10, 0, 0), false},
      {"device a day behind", "200 OK", {today}, Utc(2026, 3, 1, 10, 0, 0), false},
      {"device hours off, same UTC date", "200 OK", {today}, Utc(2026, 3, 2, 23, 59, 59), true},
      {"numeric zone is converted", "200 OK", {"Date: Mon, 02 Mar 2026 23:30:00 -0500"}, Utc(2026, 3, 3, 1, 0, 0), true},
      {"numeric zone, server's local date", "200 OK", {"Date: Mon, 02 Mar 2026 23:30:00 -0500"}, Utc(2026, 3, 2, 23, 0, 0), false},
      {"across UTC midnight", "200 OK", {"Date: Mon, 02 Mar 2026 23:59:58 GMT"}, Utc(2026, 3, 3, 0, 0, 1), false},
      {"two Date headers: the first decides", "200 OK", {today, "Date: Tue, 03 Mar 2026 10:00:00 GMT"}, Utc(2026, 3, 2, 10, 0, 0), true},
      {"two Date headers: the first decides (2)", "200 OK", {"Date: Tue, 03 Mar 2026 10:00:00 GMT", today}, Utc(2026, 3, 2, 10, 0, 0), false},
      {"lower-case name", "200 OK", {"date: Mon, 02 Mar 2026 10:00:00 GMT"}, Utc(2026, 3, 2, 10, 0, 0), false},
      {"upper-case name", "200 OK", {"DATE: Mon, 02 Mar 2026 10:00:00 GMT"}, Utc(2026, 3, 2, 10, 0, 0), false},
      {"no Date header", "200 OK", {"Server: test"}, Utc(2026, 3, 2, 10, 0, 0), false},
      {"unreadable date", "200 OK", {"Date: yesterday"}, Utc(2026, 3, 2, 10, 0, 0), false},
      {"404 with a good date", "404 Not Found", {today}, Utc(2026, 3, 2, 10, 0, 0), false},
      {"500 with a good date", "500 Internal Server Error", {today}, Utc(2026, 3, 2, 10, 0, 0), false},
      {"204 without a body", "204 No Content", {today}, Utc(2026, 3, 2, 10, 0, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackHttpServer server(HttpReply{CannedResponse("HTTP/1.1 " + c.status, c.fields, "<html></html>")});
    Clock::SetManualUtc(c.device, false);
    EXPECT_EQ(Check(server), c.expected);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Request().rfind("GET / HTTP/1.1\r\n", 0), 0u) << server.Request();
    EXPECT_EQ(server.Request().find("Authorization"), std::string::npos);
  }
}

// A redirect is not followed: the answer's own Date decides and the target is never asked.
TEST_F(NetworkTimeTest, RedirectIsNotFollowed) {
  LoopbackHttpServer target(HttpReply{CannedResponse("HTTP/1.1 200 OK", {"Date: Tue, 03 Mar 2026 10:00:00 GMT"})});
  LoopbackHttpServer server(HttpReply{CannedResponse(
      "HTTP/1.1 302 Found", {"Location: " + target.Url(), "Date: Mon, 02 Mar 2026 10:00:00 GMT"})});
  EXPECT_EQ(Check(server), true);
  EXPECT_TRUE(target.Requests().empty());
}

TEST_F(NetworkTimeTest, TransportFailuresAnswerFalse) {
  using namespace std::chrono;
  {
    SCOPED_TRACE("stalled server: false once the 3000 ms bound has passed");
    LoopbackHttpServer server(HttpReply{"", 0, /*stall=*/true});
    const auto start = steady_clock::now();
    EXPECT_EQ(Check(server), false);
    const auto elapsed = duration_cast<milliseconds>(steady_clock::now() - start).count();
    EXPECT_GE(elapsed, 2900);
    EXPECT_LE(elapsed, 3200);
  }
  {
    SCOPED_TRACE("refused connection: false at once");
    int port = 0;
    { LoopbackHttpServer gone{HttpReply{}}; port = gone.Port(); }
    PelkTimeUtils::SetTimeServer("http://127.0.0.1:" + std::to_string(port) + "/");
    const auto start = steady_clock::now();
    int calls = 0;
    PelkTimeUtils::ServerCheck([&](bool ok) {
      ++calls;
      EXPECT_FALSE(ok);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_LT(steady_clock::now() - start, milliseconds(1000));
  }
  {
    SCOPED_TRACE("plain http to another host: refused before any traffic");
    PelkTimeUtils::SetTimeServer("http://example.com/");
    int calls = 0;
    PelkTimeUtils::ServerCheck([&](bool ok) {
      ++calls;
      EXPECT_FALSE(ok);
    });
    EXPECT_EQ(calls, 1);
  }
  EXPECT_TRUE(log_.Contains(eng::LogLevel::Warning, "Network date check failed"));
}

// Only the header block is read: a body of a gigabyte does not delay the answer.
TEST_F(NetworkTimeTest, LargeBodyIsNotRead) {
  LoopbackHttpServer server(HttpReply{
      "HTTP/1.1 200 OK\r\nDate: Mon, 02 Mar 2026 10:00:00 GMT\r\nContent-Length: 1073741824\r\n\r\n", size_t{1} << 30});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Check(server), true);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

// https: a server whose certificate the device does not trust gives no date; with its
// authority trusted the same server answers.
TEST_F(NetworkTimeTest, HttpsServerMustBeTrusted) {
  LoopbackHttpServer server(HttpReply{CannedResponse("HTTP/1.1 200 OK", {"Date: Mon, 02 Mar 2026 10:00:00 GMT"})},
                            LoopbackHttpServer::Tls::On);
  EXPECT_EQ(Check(server), false);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(Check(server, kvtest::TestAuthority::CaFile()), true);
  EXPECT_EQ(server.Requests().size(), 1u);
}

// The callback runs once, after the check: what it throws reaches its caller and is not
// turned into a second answer of false.
TEST_F(NetworkTimeTest, CallbackRunsOnceOutsideTheCheck) {
  LoopbackHttpServer server(HttpReply{CannedResponse("HTTP/1.1 200 OK", {"Date: Mon, 02 Mar 2026 10:00:00 GMT"})});
  PelkTimeUtils::SetTimeServer(server.Url());
  std::vector<bool> answers;
  EXPECT_THROW(PelkTimeUtils::ServerCheck([&](bool ok) {
                 answers.push_back(ok);
                 throw std::runtime_error("grant failed");
               }),
               std::runtime_error);
  EXPECT_EQ(answers, std::vector<bool>{true});

  PelkTimeUtils::ServerCheck(nullptr);  // no callback: the check still runs, nothing is called
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(NetworkTimeTest, DeveloperCheckLogsBothAnswers) {
  LoopbackHttpServer server(HttpReply{CannedResponse("HTTP/1.1 200 OK", {"Date: Mon, 02 Mar 2026 10:00:00 GMT"})});
  PelkTimeUtils::SetTimeServer(server.Url());
  PelkTimeUtils::RunDeveloperCheck();
  EXPECT_TRUE(log_.Contains("Network date check (developer): device clock as it is: true")) << log_.Text();
  EXPECT_TRUE(log_.Contains("Network date check (developer): device clock one day ahead: false")) << log_.Text();
}

TEST_F(NetworkTimeTest, DefaultServerIsHttps) {
  EXPECT_EQ(PelkTimeUtils::TimeServerUrl().rfind("https://", 0), 0u);
  EXPECT_TRUE(PelkTimeUtils::TimeServerCaFile().empty());
}

// The three-day test at its edges, in 64 bits (no overflow near the end of the 32-bit range).
TEST_F(NetworkTimeTest, PassedThreeDay) {
  const int now = PelkTimeUtils::Now();
  EXPECT_EQ(now, Clock::ToUnixSeconds(Utc(2026, 3, 2, 10, 0, 0)));
  EXPECT_FALSE(PelkTimeUtils::PassedThreeDay(now - 259200));
  EXPECT_TRUE(PelkTimeUtils::PassedThreeDay(now - 259201));
  EXPECT_FALSE(PelkTimeUtils::PassedThreeDay(now));
  EXPECT_TRUE(PelkTimeUtils::PassedThreeDay(0));  // never stored: long passed
  EXPECT_FALSE(PelkTimeUtils::PassedThreeDay(INT_MAX - 10));
  EXPECT_FALSE(PelkTimeUtils::PassedThreeDay(INT_MAX));
  EXPECT_TRUE(PelkTimeUtils::PassedThreeDay(INT_MIN));
}

TEST_F(NetworkTimeTest, CountdownTexts) {
  const int now = PelkTimeUtils::Now();
  struct Case {
    int64_t offset;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0, "00m 00s"},
      {5 * 60 + 9, "05m 09s"},
      {59 * 60 + 59, "59m 59s"},
      {3600, "01h 00m 00s"},
      {2 * 3600 + 3 * 60 + 4, "02h 03m 04s"},
      {-(2 * 3600 + 3 * 60 + 4), "02h 03m 04s"},  // a past moment counts the same
      {71 * 3600 + 59 * 60 + 58, "71h 59m 58s"},
      {3 * 86400, "72h 00m 00s"},
      {123 * 3600 + 1, "123h 00m 01s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(PelkTimeUtils::CounterFomat(static_cast<int>(now + c.offset)), c.text);
  }
  // The far ends of the 32-bit range: long texts, no overflow.
  EXPECT_NE(PelkTimeUtils::CounterFomat(INT_MIN).find("h "), std::string::npos);
  EXPECT_NE(PelkTimeUtils::CounterFomat(INT_MAX).find("h "), std::string::npos);
}

// In a zone with summer time the countdown is still the plain difference of the two moments,
// and GetDateTime uses the zone's offset at the moment it converts (not the one of 1970).
class ZoneScope {
 public:
  explicit ZoneScope(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ZoneScope() {
    if (old_) ::setenv("TZ", old_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST_F(NetworkTimeTest, SummerTimeDoesNotShiftTimes) {
  ZoneScope berlin("Europe/Berlin");
  Clock::UseSystemClock();
  const int july = static_cast<int>(Clock::ToUnixSeconds(Utc(2025, 7, 1, 12, 0, 0)));
  const int january = static_cast<int>(Clock::ToUnixSeconds(Utc(2025, 1, 15, 12, 0, 0)));
  EXPECT_EQ(PelkTimeUtils::GetDateTime(july), Utc(2025, 7, 1, 14, 0, 0));
  EXPECT_EQ(PelkTimeUtils::GetDateTime(january), Utc(2025, 1, 15, 13, 0, 0));

  Clock::SetManualUtc(Utc(2025, 7, 1, 12, 0, 0), false);
  Clock::SetLocalOffsetMinutes(120);
  EXPECT_EQ(PelkTimeUtils::CounterFomat(july + 2 * 3600 + 3 * 60 + 4), "02h 03m 04s");
  EXPECT_EQ(PelkTimeUtils::GetDateTime(july), Utc(2025, 7, 1, 14, 0, 0));
  Clock::SetLocalOffsetMinutes(0);
}

TEST(PelkTimeUtilsNumbers, Formats) {
  const std::vector<std::pair<int, const char*>> zero = {{0, "00"}, {9, "09"}, {10, "10"}, {59, "59"},
                                                         {123, "123"}, {-5, "-05"}, {-12, "-12"}};
  for (const auto& [i, text] : zero) EXPECT_EQ(PelkTimeUtils::GetNumberWithZero(i), text) << i;
  EXPECT_EQ(PelkTimeUtils::GetNumberWithZero(INT_MIN), "-2147483648");

  EXPECT_EQ(PelkTimeUtils::GetNumber(0), "0");
  EXPECT_EQ(PelkTimeUtils::GetNumber(1499), "1499");
  EXPECT_EQ(PelkTimeUtils::GetNumber(1500), "1500");
  EXPECT_EQ(PelkTimeUtils::GetNumber(-1), "-1");
  EXPECT_EQ(PelkTimeUtils::GetNumber(5000000000L), "5000000000");
}

// The network date display: the server's date in local time, the smallest date-time without a
// Date header, the device's local time when the request fails.
TEST(NetTimeTest, ShowsTheNetworkDateAndTime) {
  kvtest::HarnessOptions opt;
  opt.localOffsetMinutes = 180;
  kvtest::EngineHarness h(opt);
  LoopbackHttpServer server(HttpReply{CannedResponse("HTTP/1.1 200 OK", {"Date: Sun, 01 Mar 2026 21:30:15 GMT"})});
  PelkTimeUtils::SetTimeServer(server.Url());
  EXPECT_EQ(NetTime::GetNetDateTime(), Utc(2026, 3, 2, 0, 30, 15));

  auto* go = eng::GameObject::Create("NetTime");
  auto* text = go->AddComponent<eng::Text>();
  auto* display = go->AddComponent<NetTime>();
  display->textTime = text;
  h.RunFrames(1);
  EXPECT_EQ(text->text(), "");  // the first refresh comes after half a second
  ASSERT_TRUE(h.RunUntil([&] { return !text->text().empty(); }, 1.0, "the display refreshes"));
  EXPECT_EQ(text->text(), "2026-03-02 00:30:15");

  LoopbackHttpServer noDate(HttpReply{CannedResponse("HTTP/1.1 200 OK", {"Server: test"})});
  PelkTimeUtils::SetTimeServer(noDate.Url());
  EXPECT_EQ(NetTime::GetNetDateTime(), 0);
  EXPECT_EQ(NetTime::FormatDateTime(0), "0001-01-01 00:00:00");

  LoopbackHttpServer notFound(HttpReply{CannedResponse("HTTP/1.1 404 Not Found", {"Date: Sun, 01 Mar 2026 21:30:15 GMT"})});
  PelkTimeUtils::SetTimeServer(notFound.Url());
  EXPECT_EQ(NetTime::GetNetDateTime(), Clock::LocalNowTicks());
  PelkTimeUtils::SetTimeServer(PelkTimeUtils::kDefaultTimeUrl);
}

}  // namespace
