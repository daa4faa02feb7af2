// What both back ends promise the game: the same operations, answers and refusals, run against
// the embedded store, the server on a loopback port, and the store on PostgreSQL.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "harness/BackendTestSupport.h"
#include "harness/PostgresTestSupport.h"
#include "platform/backend/Transports.h"
#include "platform/engine/Time.h"

using namespace eng;

namespace {

// Each test runs once per Kind against a store of its own, through a BackendClient on the
// transport for that kind. The client answers by callback from Pump, so the fixture's helpers send
// a request, pump until nothing is pending and return what the callbacks caught. Clients made
// within one test share its store, which is how one sees what another wrote. They also share the
// clock now_, so a test reaches another day by setting it.
constexpr int64_t kDay = Clock::TicksPerDay;
// Three players' credentials, each 64 characters long; a shorter text is refused at login.
const std::string kCredA(64, 'a');
const std::string kCredB(64, 'b');
const std::string kCredC(64, 'c');

// Postgres names a store, not a third transport: it runs on EmbeddedTransport with a connection
// string in place of a file path.
enum class Kind { Embedded, Http, Postgres };

class BackendContract : public ::testing::TestWithParam<Kind> {
 protected:
  // The time is set before the server starts, since the server's clock reads now_ through the
  // lambda. Only the kind under test gets its server or database.
  void SetUp() override {
    now_ = Clock::FromCivil(2026, 3, 4, 12, 0, 0);  // a Wednesday
    if (GetParam() == Kind::Http) {
      Kelvane::ServerOptions o;
      o.clock = [this] { return now_.load(); };
      server_ = std::make_unique<kvtest::LoopbackServer>(o);
    }
    if (GetParam() == Kind::Postgres) {
      pg_ = std::make_unique<kvtest::PostgresDatabase>();
      KV_NEED_POSTGRES(*pg_);
    }
  }

  // Each call makes a new transport, but the url, connection string or file path is the same
  // throughout a test, so all of them reach the same data.
  std::unique_ptr<BackendTransport> MakeTransport() {
    if (GetParam() == Kind::Http) return std::make_unique<HttpTransport>(server_->url(), 5000);
    if (GetParam() == Kind::Postgres) return std::make_unique<EmbeddedTransport>(pg_->conninfo());
    return std::make_unique<EmbeddedTransport>(dir_.File("backend.sqlite"));
  }

  // A client that answers on every pump, with this test's UTC clock.
  std::unique_ptr<BackendClient> Client() {
    auto c = std::make_unique<BackendClient>(MakeTransport());
    c->SetWaitForAnswers(true);
    // The lambda holds this fixture, so a client must not outlive the test that made it.
    c->SetUtcClock([this] { return now_.load(); });
    return c;
  }

  // The limit of 50 pumps keeps a request that is never answered from hanging the test; the caller
  // then finds its result unset.
  static void Settle(BackendClient& c) {
    for (int i = 0; i < 50 && c.PendingCount() > 0; ++i) c.Pump();
  }

  // Logs in and returns the player id ("" on an error, with `error` set).
  static std::string Login(BackendClient& c, const std::string& cred, bool create = true, const std::string& country = "",
                           BackendError* error = nullptr) {
    std::string id;
    c.LoginWithDevice(cred, create, country, [&](const std::string& p) { id = p; },
                      [&](const BackendError& e) {
                        if (error) *error = e;
                      });
    Settle(c);
    return id;
  }

  // Returns the error, or nothing on success, so EXPECT_FALSE(Write(...)) expects the write to
  // succeed. In `data` a key with nullopt is deleted, just as one named in `removals`.
  static std::optional<BackendError> Write(BackendClient& c, const std::map<std::string, std::optional<std::string>>& data,
                                           const std::vector<std::string>& removals = {}) {
    std::optional<BackendError> err;
    bool ok = false;
    c.UpdateUserData(data, removals, [&] { ok = true; }, [&](const BackendError& e) { err = e; });
    Settle(c);
    // Exactly one of the two callbacks must have run: neither and both make the two sides equal
    // and fail here.
    EXPECT_NE(ok, err.has_value());
    return err;
  }

  // Returns nothing both for an error and for an answer that lacks its data; an account with no
  // keys gives an empty map instead.
  static std::optional<UserData> Read(BackendClient& c) {
    std::optional<UserData> data;
    c.GetUserData(c.PlayerId(), [&](const UserDataResult& r) { data = r.data; }, [](const BackendError&) {});
    Settle(c);
    return data;
  }

  // Follows the same convention as Write: an empty result is success.
  static std::optional<BackendError> Stats(BackendClient& c, const std::vector<StatisticValue>& values) {
    std::optional<BackendError> err;
    c.UpdatePlayerStatistics(values, [] {}, [&](const BackendError& e) { err = e; });
    Settle(c);
    return err;
  }

  // Reads from the top of the board. An error fails the test at once, so an empty result with no
  // failure means an empty board.
  static std::vector<LeaderboardEntry> Top(BackendClient& c, const std::string& stat, int max = 20) {
    std::vector<LeaderboardEntry> out;
    c.GetLeaderboard(stat, 0, max, [&](const LeaderboardResult& r) { out = r.entries; },
                     [](const BackendError& e) { ADD_FAILURE() << e.report; });
    Settle(c);
    return out;
  }

  // With the default of 1 the answer is the player's own row alone; a larger max brings in the
  // neighbours.
  static std::vector<LeaderboardEntry> Around(BackendClient& c, const std::string& stat, int max = 1) {
    std::vector<LeaderboardEntry> out;
    c.GetLeaderboardAroundPlayer(stat, max, [&](const std::optional<LeaderboardResult>& r) { out = r->entries; },
                                 [](const BackendError& e) { ADD_FAILURE() << e.report; });
    Settle(c);
    return out;
  }

  std::unique_ptr<kvtest::PostgresDatabase> pg_;  // outlives the clients' stores
  kvtest::TempDir dir_;
  // Atomic because the server may ask for the time on a thread of its own while the test moves it.
  std::atomic<int64_t> now_{0};
  // Declared last and therefore destroyed first, while the now_ that its clock reads still exists.
  std::unique_ptr<kvtest::LoopbackServer> server_;
};

TEST_P(BackendContract, OneAccountPerCredentialAndAnAnswerNeverInsideTheCall) {
  auto c = Client();
  bool answered = false;
  std::string first;
  c->LoginWithDevice(kCredA, true, "", [&](const std::string& id) {
    answered = true;
    first = id;
  }, nullptr);
  // Even with SetWaitForAnswers on, the call itself must return first; callbacks run from Pump, so
  // callers need not expect to be re-entered.
  EXPECT_FALSE(answered);
  EXPECT_FALSE(c->IsLoggedIn());
  Settle(*c);
  ASSERT_TRUE(answered);
  EXPECT_TRUE(c->IsLoggedIn());
  EXPECT_EQ(c->PlayerId(), first);

  auto again = Client();
  EXPECT_EQ(Login(*again, kCredA), first);
  EXPECT_NE(Login(*Client(), kCredB), first);

  BackendError e;
  // With create off, an unknown credential is an error and gives no id.
  EXPECT_EQ(Login(*Client(), kCredC, /*create=*/false, "", &e), "");
  EXPECT_EQ(e.code, backend_error::kAccountNotFound);
  BackendError bad;
  EXPECT_EQ(Login(*Client(), "short", true, "", &bad), "");
  EXPECT_EQ(bad.code, backend_error::kInvalidRequest);
  // The credential never reaches the request log.
  EXPECT_EQ(c->RequestLog().front().body["credential"], "(hidden)");
}

TEST_P(BackendContract, NothingButTheLoginBeforeALogin) {
  auto c = Client();
  std::string code;
  // The refusal takes the same path as any other answer: through the error callback, once pumped.
  c->GetUserData("x", nullptr, [&](const BackendError& e) { code = e.code; });
  Settle(*c);
  EXPECT_EQ(code, backend_error::kNotLoggedIn);
}

TEST_P(BackendContract, UserDataSetsDeletesAndRemovesAsOneRequest) {
  auto c = Client();
  Login(*c, kCredA);
  // A new account has an empty map, not a missing one.
  ASSERT_TRUE(Read(*c).has_value());
  EXPECT_TRUE(Read(*c)->empty());
  EXPECT_FALSE(Write(*c, {}));  // an empty request is a successful no-op

  const std::string tricky = "x'); DROP TABLE user_data; --";
  // The quote and the semicolon must be stored as ordinary text, both as key and as value; the
  // next write then deletes the entry by that same key.
  EXPECT_FALSE(Write(*c, {{"NewBalance", "{\"v\":3}"}, {"Version", "12"}, {"Stats", "{}"}, {tricky, tricky}}));
  // Uses both ways of deleting in one request along with a set. "Absent" was never stored, and
  // removing it is no error. Only NewBalance is left, with its new value.
  EXPECT_FALSE(Write(*c, {{"NewBalance", "{\"v\":4}"}, {tricky, std::nullopt}}, {"Stats", "Version", "Absent"}));
  EXPECT_EQ(*Read(*c), (UserData{{"NewBalance", "{\"v\":4}"}}));

  // Another player's data is out of reach, and another player's keys are their own.
  auto other = Client();
  Login(*other, kCredB);
  EXPECT_TRUE(Read(*other)->empty());
  std::string code;
  other->GetUserData(c->PlayerId(), nullptr, [&](const BackendError& e) { code = e.code; });
  Settle(*other);
  EXPECT_EQ(code, backend_error::kNotAllowed);
}

TEST_P(BackendContract, RefusedRequestsChangeNothing) {
  auto c = Client();
  Login(*c, kCredA);
  ASSERT_FALSE(Write(*c, {{"Equipment", "old"}}));
  struct Case {
    std::map<std::string, std::optional<std::string>> data;
    const char* code;
  };
  // Each case pairs a valid change of Equipment with one bad entry. Reading "old" afterwards shows
  // that the request was refused as a whole and not applied up to the bad entry. The large value
  // has 32 * 1024 + 1 = 32769 characters.
  const Case cases[] = {
      {{{"Equipment", "new"}, {"Big", std::string(32 * 1024 + 1, 'x')}}, backend_error::kValueTooLarge},
      {{{"Equipment", "new"}, {"", "empty key"}}, backend_error::kInvalidKey},
      {{{"Equipment", "new"}, {std::string("bad\x01key"), "v"}}, backend_error::kInvalidKey},
  };
  for (const Case& k : cases) {
    auto err = Write(*c, k.data);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->code, k.code);
    EXPECT_EQ(Read(*c)->at("Equipment"), "old");
  }
  std::map<std::string, std::optional<std::string>> many;
  for (int i = 0; i < 65; ++i) many["k" + std::to_string(i)] = "v";
  auto err = Write(*c, many);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->code, backend_error::kTooManyKeys);
  // The one key left is Equipment, so none of the 65 was stored.
  EXPECT_EQ(Read(*c)->size(), 1u);

  // Again a valid Kills comes ahead of the bad entry in the first two cases. In the third, 1LL <<
  // 31 is 2147483648, one more than a signed 32-bit number holds.
  for (auto [stats, code] : {std::pair{std::vector<StatisticValue>{{"Kills", 1}, {"Unknown", 1}}, backend_error::kUnknownStatistic},
                             std::pair{std::vector<StatisticValue>{{"Kills", 1}, {"MaxKills", -1}}, backend_error::kInvalidStatisticValue},
                             std::pair{std::vector<StatisticValue>{{"Kills", 1LL << 31}}, backend_error::kInvalidStatisticValue}}) {
    auto e = Stats(*c, stats);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, code);
  }
  // An empty board proves that the valid Kills values were dropped together with the bad ones.
  EXPECT_TRUE(Top(*c, "Kills").empty());
}

TEST_P(BackendContract, AWrongTicketIsRefusedByTheBackEnd) {
  // Goes to the transport directly, because a client without a login answers kNotLoggedIn itself
  // and the ticket would never be checked.
  auto transport = MakeTransport();
  std::atomic<bool> done{false};
  BackendReply reply;
  BackendCall call;
  call.op = BackendOp::GetUserData;
  call.ticket = "0123456789";
  call.nowTicks = now_;
  transport->Send(call, [&](BackendReply r) {
    reply = std::move(r);
    // Set after the reply is stored: the callback may run on another thread, and the atomic flag
    // makes the finished reply visible to the waiting loop.
    done = true;
  });
  for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(done);
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.code, backend_error::kInvalidTicket);
}

TEST_P(BackendContract, BoardsSumMaximiseOrKeepTheLastValueInAFixedOrder) {
  auto a = Client(), b = Client(), c = Client();
  const std::string ia = Login(*a, kCredA, true, "de"), ib = Login(*b, kCredB, true, "../x"), ic = Login(*c, kCredC);
  ASSERT_FALSE(Stats(*a, {{"Kills", 5}, {"MaxKills", 5}, {"PlayerLevel", 9}, {"Weapon", 3}}));
  // Moves the time on between updates, so that equal values can be ordered by when they were
  // reached.
  now_ += 10'000'000;
  ASSERT_FALSE(Stats(*b, {{"Kills", 7}, {"MaxKills", 7}, {"PlayerLevel", 4}}));
  now_ += 10'000'000;
  ASSERT_FALSE(Stats(*a, {{"Kills", 2}, {"MaxKills", 1}, {"PlayerLevel", 2}}));  // sum 7, max 5, last 2
  a->UpdateDisplayName("Anna", nullptr, nullptr);
  Settle(*a);

  // Equal values: the earlier change first.
  auto kills = Top(*a, "Kills");
  ASSERT_EQ(kills.size(), 2u);
  EXPECT_EQ(kills[0].profile.playerId, ib);
  EXPECT_EQ(kills[1].profile.playerId, ia);
  EXPECT_EQ(kills[1].statValue, 7);
  EXPECT_EQ(kills[1].position, 1);
  EXPECT_EQ(Top(*a, "MaxKills")[1].statValue, 5);
  // PlayerLevel keeps the last value, so a falls from 9 to 2 and lands behind b's 4.
  EXPECT_EQ(Top(*a, "PlayerLevel")[0].profile.playerId, ib);
  EXPECT_EQ(Top(*a, "PlayerLevel")[1].statValue, 2);
  EXPECT_EQ(Top(*a, "Kills", 1).size(), 1u);

  // The profile carries every statistic, the last login and a two-letter location only.
  const PlayerProfile& pa = kills[1].profile;
  EXPECT_EQ(pa.displayName, "Anna");
  // The order is the back end's own and not that of the update, which sent Kills first.
  EXPECT_EQ(pa.statistics, (std::vector<StatisticValue>{{"PlayerLevel", 2}, {"Weapon", 3}, {"Kills", 7}, {"MaxKills", 5}}));
  ASSERT_EQ(pa.locations.size(), 1u);
  EXPECT_EQ(pa.locations[0].countryCode, "DE");
  EXPECT_TRUE(pa.lastLogin.has_value());
  // Player b logged in with "../x", which is no two-letter code, so no location is kept.
  EXPECT_TRUE(kills[0].profile.locations.empty());

  // The own row, and a player without a value after everyone else with 0.
  auto mine = Around(*a, "Kills");
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].profile.playerId, ia);
  EXPECT_EQ(mine[0].position, 1);
  auto none = Around(*c, "Kills");
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].profile.playerId, ic);
  // Positions count from 0: b and a hold 0 and 1, so c, who has no value, comes at 2.
  EXPECT_EQ(none[0].position, 2);
  EXPECT_EQ(none[0].statValue, 0);
  // A wider window holds all three players, although Top lists only the two who have a value.
  EXPECT_EQ(Around(*c, "Kills", 20).size(), 3u);
}

TEST_P(BackendContract, DailyBoardsStartAgainAtMidnightAndWeeklyOnesOnMonday) {
  auto a = Client();
  Login(*a, kCredA);
  ASSERT_FALSE(Stats(*a, {{"Kills", 4}, {"KillsDaily", 4}, {"KillsWeekly", 4}}));
  now_ = Clock::FromCivil(2026, 3, 4, 23, 59, 59);
  // One second before midnight the day's value still counts.
  EXPECT_EQ(Top(*a, "KillsDaily").size(), 1u);
  now_ = Clock::FromCivil(2026, 3, 5, 0, 0, 0);  // Thursday
  EXPECT_TRUE(Top(*a, "KillsDaily").empty());
  EXPECT_EQ(Top(*a, "KillsWeekly")[0].statValue, 4);
  ASSERT_FALSE(Stats(*a, {{"Kills", 1}, {"KillsDaily", 1}, {"KillsWeekly", 1}}));
  EXPECT_EQ(Top(*a, "KillsDaily")[0].statValue, 1);  // a new day starts from the new value
  // The week runs on over midnight, so the new value adds to the old one: 4 + 1 = 5.
  EXPECT_EQ(Top(*a, "KillsWeekly")[0].statValue, 5);
  now_ = Clock::FromCivil(2026, 3, 9, 0, 0, 0);  // Monday
  EXPECT_TRUE(Top(*a, "KillsWeekly").empty());
  EXPECT_EQ(Top(*a, "Kills")[0].statValue, 5);
  // The profile shows only the values of the running periods.
  EXPECT_EQ(Top(*a, "Kills")[0].profile.statistics, (std::vector<StatisticValue>{{"Kills", 5}}));
  // Whole days since tick 0, modulo 7, give 0 for a Monday; this confirms that the date above is
  // one.
  EXPECT_EQ(now_ / kDay % 7, 0);  // (day 0 of the tick calendar was a Monday)
}

TEST_P(BackendContract, InjectedFaultsAnswerOnceEach) {
  auto c = Client();
  Login(*c, kCredA);
  // A second client on the same account, with no faults set, shows what the store really holds.
  auto check = Client();
  Login(*check, kCredA);

  // Error: the back end never sees it.
  c->SetFault(BackendOp::UpdateUserData, BackendFault::Error, 1);
  auto err = Write(*c, {{"A", "1"}});
  ASSERT_TRUE(err);
  EXPECT_EQ(err->code, backend_error::kInjected);
  EXPECT_FALSE(Read(*check)->count("A"));

  // Applied, then an error all the same.
  c->SetFault(BackendOp::UpdateUserData, BackendFault::AppliedThenError, 1);
  ASSERT_TRUE(Write(*c, {{"A", "2"}}));
  EXPECT_EQ(Read(*check)->at("A"), "2");

  // Hang: applied, and only the timeout answers.
  double t = 0;
  // This clock, in seconds, drives timeout and latency; it is separate from the UTC clock that
  // dates the boards.
  c->SetClock([&] { return t; });
  c->SetTimeout(10);
  c->SetFault(BackendOp::UpdateUserData, BackendFault::Hang, 1);
  int answers = 0;
  std::string code;
  c->UpdateUserData({{"A", "3"}}, {}, [&] { ++answers; }, [&](const BackendError& e) {
    ++answers;
    code = e.code;
  });
  for (int i = 0; i < 20; ++i) c->Pump();
  // Twenty pumps at time 0 bring nothing, though the write itself may already be applied.
  EXPECT_EQ(answers, 0);
  t = 10;
  // The timeout falls due at exactly 10 seconds. The second pump checks that no further answer
  // follows the first.
  c->Pump();
  c->Pump();
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(code, backend_error::kTimeout);
  // The request went out all the same (over HTTP it may land just after the timeout).
  std::string seen;
  // Polls for about a second at most, as the write may still be on its way.
  for (int i = 0; i < 200 && seen != "3"; ++i) {
    seen = Read(*check)->at("A");
    if (seen != "3") std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(seen, "3");

  // Without data.
  c->SetFault(BackendOp::GetUserData, BackendFault::ResultWithoutData, 1);
  EXPECT_FALSE(Read(*c).has_value());
  // The fault was set for one request, so the next read is whole again.
  EXPECT_TRUE(Read(*c).has_value());

  // Latency: the answer waits for it.
  c->SetLatency(0.5);
  bool ok = false;
  c->UpdateUserData({}, {}, [&] { ok = true; }, nullptr);
  c->Pump();
  // Latency holds the answer back even though the client waits for answers; it is delivered once
  // the clock has moved on by 0.5.
  EXPECT_FALSE(ok);
  t += 0.5;
  c->Pump();
  EXPECT_TRUE(ok);
  // Three faulted writes and the empty one: the log also keeps the request that never reached the
  // back end.
  EXPECT_EQ(c->RequestsOf(BackendOp::UpdateUserData).size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, BackendContract, ::testing::Values(Kind::Embedded, Kind::Http, Kind::Postgres),
                         [](const auto& info) {
                           switch (info.param) {
                             case Kind::Embedded: return "Embedded";
                             case Kind::Http: return "Http";
                             case Kind::Postgres: return "Postgres";
                           }
                           // Needed because an enum may hold a value outside its names, which
                           // would leave the lambda without a result.
                           return "";
                         });

}  // namespace
