// The server's HTTP front, as any client on the network sees it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "harness/BackendTestSupport.h"
#include "harness/RawHttpClient.h"

using eng::Json;
using kvtest::RawHttpClient;
using kvtest::RawResponse;

namespace {

// Writes the number over the start of 64 letters 'a', so the length stays 64: 12 gives "12" and
// then 62 times 'a'. The letter after the digits keeps different numbers from giving the same
// credential.
std::string Credential(int i) {
  std::string cred(64, 'a');
  const std::string n = std::to_string(i);
  cred.replace(0, n.size(), n);
  return cred;
}

// With create false, a credential that has no account is answered 404 instead of getting one.
std::string LoginBody(const std::string& cred, bool create = true) {
  return Json{{"credential", cred}, {"createAccount", create}}.dump();
}

// A request on a connection of its own; the status and the JSON answer.
std::pair<int, Json> PostOnce(int port, const std::string& op, const std::string& body, const std::string& ticket = "",
                              const std::string& from = "") {
  RawHttpClient c(port, from);
  auto r = c.Call(op, body, ticket);
  if (!r) return {0, Json()};
  auto j = eng::JsonParse(r->body);
  return {r->status, j ? *j : Json()};
}

// Logs in, creating the account if needed. The status check is an EXPECT because a fatal assertion
// cannot be used in a function that returns a value; an answer without a ticket gives "", which
// callers can test for.
std::string LoginTicket(int port, const std::string& cred, const std::string& from = "") {
  auto [status, j] = PostOnce(port, "login", LoginBody(cred), "", from);
  EXPECT_EQ(status, 200) << j.dump();
  return j.value("ticket", "");
}

// Every test of this fixture talks to a server of its own, which lives as long as the fixture
// object. Post opens a new connection per call, so tests about connection reuse create their own
// RawHttpClient.
class ServerHttp : public ::testing::Test {
 protected:
  int port() { return srv_.server().port(); }
  std::pair<int, Json> Post(const std::string& op, const std::string& body, const std::string& ticket = "") {
    return PostOnce(port(), op, body, ticket);
  }
  kvtest::LoopbackServer srv_;
};

TEST_F(ServerHttp, RefusesWhatTheStoreMustNotTake) {
  const std::string ticket = LoginTicket(port(), std::string(64, 'a'));
  ASSERT_FALSE(ticket.empty());
  struct Case {
    const char* op;
    std::string body;
    std::string ticket;
    int status;
    const char* code;
  };
  // 40000 characters are too long for one value but still fit under the cap on the whole body, so
  // this 413 comes from the check of the value, as the message test further down confirms.
  const std::string big = Json{{"data", {{"NewBalance", std::string(40000, 'x')}}}}.dump();
  const Case cases[] = {
      {"getUserData", "{}", "", 401, "InvalidTicket"},
      {"getUserData", "{}", "not-a-ticket", 401, "InvalidTicket"},
      {"getUserData", "{}", std::string(64, 'f'), 401, "InvalidTicket"},
      {"updateUserData", big, ticket, 413, "ValueTooLarge"},
      {"updateStatistics", R"({"statistics":[{"name":"Deaths","value":1}]})", ticket, 400, "UnknownStatistic"},
      {"updateStatistics", R"({"statistics":[{"name":"Kills","value":-3}]})", ticket, 400, "InvalidStatisticValue"},
      {"updateStatistics", R"({"statistics":[{"name":"Kills","value":1.5}]})", ticket, 400, "InvalidStatisticValue"},
      {"updateDisplayName", R"({"displayName":"a\u0000b"})", ticket, 400, "InvalidDisplayName"},
      {"getLeaderboard", R"({"statistic":"Kills","maxResults":1000})", ticket, 400, "InvalidRequest"},
      {"getUserData", "not json", ticket, 400, "InvalidRequest"},
      {"getUserData", "[1,2]", ticket, 400, "InvalidRequest"},
      {"dropTables", "{}", ticket, 400, "InvalidRequest"},
  };
  for (const Case& c : cases) {
    auto [status, j] = Post(c.op, c.body, c.ticket);
    // The body is cut to 60 characters in the message because one of them is over 40000 long.
    EXPECT_EQ(status, c.status) << c.op << " " << c.body.substr(0, 60);
    EXPECT_EQ(j.value("code", ""), c.code) << c.op << " " << c.body.substr(0, 60);
  }
  // A refusal keeps the store's cause, whatever its status.
  auto [bigStatus, bigAnswer] = Post("updateUserData", big, ticket);
  EXPECT_EQ(bigStatus, 413);
  EXPECT_NE(bigAnswer.value("message", "").find("\"NewBalance\" is longer than"), std::string::npos)
      << bigAnswer.dump();
  // A body over the size cap is refused before it is read.
  auto [status, j] = Post("updateUserData", std::string(2u << 20, ' '), ticket);
  // 2u << 20 is 2097152 spaces, which are not JSON either: 413 instead of 400 shows that the size
  // is judged before the content.
  EXPECT_EQ(status, 413);
  EXPECT_EQ(j.value("code", ""), "ValueTooLarge");
  RawHttpClient health(port());
  ASSERT_TRUE(health.Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n"));
  auto h = health.Read();
  ASSERT_TRUE(h);
  EXPECT_EQ(h->status, 200);
  EXPECT_EQ(h->body, R"({"ok":true,"store":true})");
  // The dotted path must not lead to the health answer; it gets a 404 in the same JSON form as
  // other refusals.
  auto [nowhere, answer] = Post("../health", "{}");
  EXPECT_EQ(nowhere, 404);
  EXPECT_EQ(answer.value("code", ""), "InvalidRequest");
}

TEST_F(ServerHttp, AChunkedBodyCountsAgainstTheCapWhileItIsRead) {
  const std::string ticket = LoginTicket(port(), std::string(64, 'a'));
  // With chunked encoding there is no Content-Length, so the total is unknown from the header and
  // has to be counted as chunks arrive.
  const std::string head = "POST /api/updateUserData HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + ticket +
                           "\r\nTransfer-Encoding: chunked\r\n\r\n";
  // Chunks that add up past the cap: refused once the total passes it, the rest never read.
  RawHttpClient c(port());
  ASSERT_TRUE(c.Send(head));
  // 256 * 1024 is 262144, or 40000 in hex, the form a chunk's size line uses. Five of them make
  // 1310720 bytes.
  const std::string chunk(256 * 1024, ' ');
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
  // The result of Send is ignored on purpose of the check: the server may refuse and close before
  // the fifth chunk, and a failed send is then no error.
  for (int i = 0; i < 5; ++i) c.Send(size + chunk + "\r\n");
  auto r = c.Read();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 413);
  EXPECT_TRUE(c.ClosedWithin(2000));
  // One chunk announced larger than the cap: refused at its size line.
  RawHttpClient big(port());
  // Hex 40000000 is 1073741824 bytes. None of them is sent, so an answer can come only from the
  // size line.
  ASSERT_TRUE(big.Send(head + "40000000\r\n"));
  r = big.Read();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 413);
  // A small chunked body is read as any other.
  RawHttpClient small(port());
  const std::string body = R"({"data":{"PlayerName":"Chunky"}})";
  std::snprintf(size, sizeof size, "%zx\r\n", body.size());
  // The body is 32 characters, so its size line reads "20"; the chunk of size 0 and the empty line
  // after it end the body.
  ASSERT_TRUE(small.Send(head + size + body + "\r\n0\r\n\r\n"));
  r = small.Read();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
}

TEST_F(ServerHttp, KeepAliveAndPipelinedRequestsAreAnsweredInOrder) {
  RawHttpClient c(port());
  auto login = c.Call("login", LoginBody(std::string(64, 'p')));
  ASSERT_TRUE(login && login->status == 200);
  const std::string ticket = eng::JsonParse(login->body)->value("ticket", "");
  // Three requests in one write, on the same connection.
  ASSERT_TRUE(c.Send(RawHttpClient::Post("updateDisplayName", R"({"displayName":"Piper"})", ticket) +
                     RawHttpClient::Post("getUserData", "{}", "bad-ticket") +
                     RawHttpClient::Post("getUserData", "{}", ticket)));
  // Declarators are initialised from left to right, so a, b and d hold the answers in the order
  // they arrived. The 401 in the middle shows both that the order is kept and that a refusal does
  // not end the connection.
  auto a = c.Read(), b = c.Read(), d = c.Read();
  ASSERT_TRUE(a && b && d);
  EXPECT_EQ(a->status, 200);
  EXPECT_EQ(b->status, 401);
  EXPECT_EQ(d->status, 200);
  EXPECT_EQ(d->Header("connection"), "");  // HTTP/1.1: kept alive without saying so
  // "Connection: close" is honoured after the answer.
  ASSERT_TRUE(c.Send("GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  auto last = c.Read();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->status, 200);
  EXPECT_TRUE(c.ClosedWithin(2000));
}

// One worker and one I/O thread serve forty stalled connections and the normal logins together, so
// a stalled connection that occupied a thread would hold up every login.
TEST(ServerConnections, SlowSendersAndIdleConnectionsAreCutOffWhileOthersAreServed) {
  Kelvane::ServerOptions o;
  o.threads = 1;
  o.ioThreads = 1;
  o.headerTimeout = std::chrono::milliseconds(400);
  o.idleTimeout = std::chrono::milliseconds(300);
  kvtest::LoopbackServer srv(o);
  const int port = srv.server().port();
  // Twenty connections sending one header byte every 100 ms, and twenty that say nothing.
  std::vector<std::unique_ptr<RawHttpClient>> slow, idle;
  for (int i = 0; i < 20; ++i) {
    slow.push_back(std::make_unique<RawHttpClient>(port));
    idle.push_back(std::make_unique<RawHttpClient>(port));
  }
  // Written by the test's thread and read by the sending one, hence atomic.
  std::atomic<bool> stop{false};
  std::thread dribble([&] {
    // The request is 58 bytes long, so at one byte per 100 ms it would take 5.8 s against a header
    // timeout of 400 ms. The gaps are shorter than the 300 ms idle timeout, so it is the total
    // time that cuts these senders off.
    const std::string head = "POST /api/login HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}";
    for (size_t i = 0; i < head.size() && !stop; ++i) {
      for (auto& c : slow) c->Send(std::string(1, head[i]));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  // Meanwhile a normal player is served at once, again and again.
  for (int i = 0; i < 5; ++i) {
    // 250 ms is less than both timeouts: a login that had to wait for a stalled connection to be
    // dropped would miss it.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(LoginTicket(port, Credential(i)).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  }
  for (auto& c : slow) EXPECT_TRUE(c->ClosedWithin(2000)) << "a slow sender is cut off";
  for (auto& c : idle) EXPECT_TRUE(c->ClosedWithin(2000)) << "an idle connection is closed";
  // The thread uses `slow` and `stop` by reference, so it is joined before they go. Between its
  // start and the join there are only EXPECTs: an ASSERT would return with the thread still
  // joinable, which terminates the program.
  stop = true;
  dribble.join();
  // Between requests of a kept-alive connection the idle timeout holds as well.
  RawHttpClient kept(port);
  // The answered login leaves the connection open with nothing more to send, the state the idle
  // timeout is for.
  ASSERT_TRUE(kept.Call("login", LoginBody(Credential(9))));
  EXPECT_TRUE(kept.ClosedWithin(2000));
}

TEST(ServerConnections, ConnectionsPerAddressAreCapped) {
  Kelvane::ServerOptions o;
  o.maxConnectionsPerAddress = 3;
  kvtest::LoopbackServer srv(o);
  const int port = srv.server().port();
  std::vector<std::unique_ptr<RawHttpClient>> held;
  for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<RawHttpClient>(port, "127.0.0.1"));
  // A connect can succeed before the server has accepted the connection. An answered login on each
  // proves that all three are counted before the fourth tries.
  for (auto& c : held) ASSERT_TRUE(c->Call("login", LoginBody(Credential(1))));
  RawHttpClient fourth(port, "127.0.0.1");
  EXPECT_TRUE(fourth.ClosedWithin(2000));
  // Another address is not held back, and a closed connection frees its place.
  EXPECT_FALSE(LoginTicket(port, Credential(2), "127.0.0.2").empty());
  held.pop_back();
  for (int i = 0; i < 100 && srv.server().openConnections() > 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(LoginTicket(port, Credential(1), "127.0.0.1").empty());
}

TEST(ServerLimits, LoginsNewAccountsAndStatisticsPostsAreRateLimited) {
  Kelvane::ServerOptions o;
  // Starting from None() leaves the four limits set below as the ones in play. The second figure
  // of each is how many requests pass before the refusal: two logins per credential, one
  // statistics post, and so on.
  Kelvane::ServerLimits l = Kelvane::ServerLimits::None();
  l.loginPerAddress = {0.01, 4};
  l.loginPerCredential = {0.01, 2};
  l.accountsPerAddress = {0.01, 1};
  l.statisticsPerCredential = {0.01, 1};
  o.limits = l;
  kvtest::LoopbackServer srv(o);
  const int port = srv.server().port();
  auto expectLimited = [](const std::pair<int, Json>& r, const char* what) {
    EXPECT_EQ(r.first, 429) << what << ": " << r.second.dump();
    EXPECT_EQ(r.second.value("code", ""), "TooManyRequests") << what;
  };
  // Per credential: the third login of one account.
  LoginTicket(port, Credential(1), "127.0.0.3");
  const std::string ticket = LoginTicket(port, Credential(1), "127.0.0.4");
  expectLimited(PostOnce(port, "login", LoginBody(Credential(1)), "", "127.0.0.5"), "same account");
  // Per address: new accounts first (one), then logins (four in all).
  expectLimited(PostOnce(port, "login", LoginBody(Credential(2)), "", "127.0.0.3"), "second new account");
  EXPECT_FALSE(LoginTicket(port, Credential(3), "127.0.0.6").empty()) << "another address makes its own";
  EXPECT_FALSE(LoginTicket(port, Credential(3), "127.0.0.3").empty()) << "an existing account still logs in";
  // Credential 5 has no account and asks for none, so it is told 404 and not 429, even though this
  // address has used up its one new account.
  EXPECT_EQ(PostOnce(port, "login", LoginBody(Credential(5), false), "", "127.0.0.3").first, 404);
  RawHttpClient c(port, "127.0.0.3");
  auto r = c.Call("login", LoginBody(Credential(4)));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 429);
  // atoi gives 0 for an empty or non-numeric text, so at least 1 also proves that the header is
  // there and holds a number.
  EXPECT_GE(std::atoi(r->Header("retry-after").c_str()), 1);
  // Per player: statistics posts.
  const std::string stats = R"({"statistics":[{"name":"Kills","value":1}]})";
  EXPECT_EQ(PostOnce(port, "updateStatistics", stats, ticket).first, 200);
  expectLimited(PostOnce(port, "updateStatistics", stats, ticket), "second post");
}

TEST_F(ServerHttp, StatisticsPostsClaimNoMoreThanTheirMatchesCanGive) {
  const Kelvane::ScoreRules shipped = Kelvane::ScoreRules::Shipped();
  std::string why;
  // Reads the figure from the game's data folder and compares it with the built-in one, so a
  // change to the data alone fails here; `why` carries the cause if the folder cannot be read.
  auto fromData = Kelvane::ScoreRules::FromDataFolder(std::string(KV_SOURCE_DIR) + "/assets/Data", &why);
  ASSERT_TRUE(fromData) << why;
  EXPECT_EQ(fromData->maxKillsPerMatch, shipped.maxKillsPerMatch) << "the built-in figure follows the game data";
  // A best is held to this figure however many matches are posted, a sum to the figure times
  // GamePlayed, or to one match when GamePlayed is absent. Were it 50, three matches could claim
  // 150 kills, and 151 would be refused.
  const int64_t most = shipped.maxKillsPerMatch;
  const std::string ticket = LoginTicket(port(), std::string(64, 's'));
  auto post = [&](const Json& list) { return Post("updateStatistics", Json{{"statistics", list}}.dump(), ticket); };
  auto stat = [](const char* name, int64_t v) { return Json{{"name", name}, {"value", v}}; };
  struct Case {
    const char* name;
    Json list;
    int status;
  } cases[] = {
      {"best of one match at the ceiling", {stat("MaxKills", most)}, 200},
      {"best of one match over it", {stat("MaxKillsDaily", most + 1)}, 400},
      {"a sum of one match over it", {stat("Kills", most + 1)}, 400},
      {"a sum of three matches", {stat("Kills", 3 * most), stat("GamePlayed", 3)}, 200},
      {"a sum over three matches", {stat("KillsWeekly", 3 * most + 1), stat("GamePlayed", 3)}, 400},
  };
  for (const Case& c : cases) {
    auto [status, j] = post(c.list);
    EXPECT_EQ(status, c.status) << c.name << ": " << j.dump();
    if (c.status == 400) {
      EXPECT_EQ(j.value("code", ""), "InvalidStatisticValue") << c.name;
    }
  }
  // A name repeated in one post counts once.
  const std::string fresh = LoginTicket(port(), std::string(64, 't'));
  // This account has posted nothing before, so the board shows this post alone: 5 if the repeated
  // name counts once, 15 if the three were added up.
  auto [status, j] = Post("updateStatistics",
                          Json{{"statistics", {stat("KillsDaily", 5), stat("KillsDaily", 5), stat("KillsDaily", 5)}}}.dump(),
                          fresh);
  ASSERT_EQ(status, 200) << j.dump();
  auto [boardStatus, board] = Post("getLeaderboardAroundPlayer", R"({"statistic":"KillsDaily","maxResults":1})", fresh);
  ASSERT_EQ(boardStatus, 200);
  // The board around the player, cut to one entry, is the player's own row.
  ASSERT_EQ(board["entries"].size(), 1u);
  EXPECT_EQ(board["entries"][0]["statValue"], 5);
}

TEST_F(ServerHttp, ManyPlayersAtOnceEachGetTheirOwnAccount) {
  constexpr int kThreads = 8, kPlayers = 48;
  // Sized before the threads start and never resized. Each thread writes only its own indices, so
  // no lock is needed.
  std::vector<std::string> ids(kPlayers);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      RawHttpClient c(port());  // one kept-alive connection per thread
      // Thread t takes players t, t + 8, t + 16 and so on, six each: thread 3 has 3, 11, 19, 27,
      // 35 and 43.
      for (int i = t; i < kPlayers; i += kThreads) {
        auto login = c.Call("login", LoginBody(Credential(i)));
        auto j = login && login->status == 200 ? eng::JsonParse(login->body) : std::nullopt;
        // A failed login leaves its id empty, and the checks after the join report it.
        if (!j) continue;
        c.Call("updateStatistics", Json{{"statistics", {{{"name", "Kills"}, {"value", i}}}}}.dump(), (*j)["ticket"]);
        ids[i] = (*j)["playerId"];
      }
    });
  for (auto& t : threads) t.join();
  // Two players sharing an account would shrink the set below 48, and an empty id shows up as "".
  std::set<std::string> unique(ids.begin(), ids.end());
  EXPECT_EQ(unique.size(), static_cast<size_t>(kPlayers));
  EXPECT_FALSE(unique.count(""));
  auto [status, board] =
      Post("getLeaderboard", R"({"statistic":"Kills","maxResults":100})", LoginTicket(port(), std::string(64, 'z')));
  ASSERT_EQ(status, 200);
  // The account that reads the board has posted no statistic and is not on it, while player 0 is,
  // with a value of 0. The first entry is the highest value, 47.
  ASSERT_EQ(board["entries"].size(), static_cast<size_t>(kPlayers));
  EXPECT_EQ(board["entries"][0]["statValue"], kPlayers - 1);
}

// A store under the test's control: answers after `release`, or does not answer at all.
class HeldStore : public Kelvane::ServerStore {
 public:
  // Announces the call, then blocks its worker until Release. Waiting gives up the mutex, so
  // further calls can enter and be counted. WaitRunning and Handle wait on the same condition
  // variable, hence notify_all.
  eng::BackendReply Handle(const eng::BackendCall&) override {
    std::unique_lock<std::mutex> lock(mu_);
    ++running_;
    cv_.notify_all();
    cv_.wait(lock, [this] { return released_; });
    return eng::BackendReply::Success({{"done", true}});
  }
  // Takes no lock and does not wait for Release, so health can be answered while requests are
  // held. The cause is written even when the store is up; the return value alone says which it is.
  bool Ping(std::string* why) override {
    if (why) *why = "the database is gone";
    return up_;
  }
  void WaitRunning(int n) {
    std::unique_lock<std::mutex> lock(mu_);
    // Gives up after five seconds so that a request that never arrives cannot hang the test. It
    // returns without saying which of the two happened.
    cv_.wait_for(lock, std::chrono::seconds(5), [&] { return running_ >= n; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mu_);
    // Stays set, so a call that comes after the release passes straight through.
    released_ = true;
    cv_.notify_all();
  }
  // Atomic because the test changes it while the server may be reading it in Ping.
  std::atomic<bool> up_{true};

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int running_ = 0;
  bool released_ = false;
};

TEST(ServerOperation, StopFinishesRequestsInFlightAndHealthSaysWhetherTheStoreAnswers) {
  auto store = std::make_shared<HeldStore>();
  std::mutex logMu;
  std::vector<std::string> lines;
  Kelvane::ServerOptions o;
  o.backingStore = store;
  // The server may log from its own threads, hence the mutex. The mutex and the lines are declared
  // before srv, so they are destroyed after it and the callback never finds them gone.
  o.log = [&](const std::string& line) {
    std::lock_guard<std::mutex> lock(logMu);
    lines.push_back(line);
  };
  kvtest::LoopbackServer srv(o);
  const int port = srv.server().port();
  RawHttpClient health(port);
  ASSERT_TRUE(health.Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n"));
  auto h = health.Read();
  ASSERT_TRUE(h);
  EXPECT_EQ(h->status, 200);
  store->up_ = false;
  ASSERT_TRUE(health.Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n"));
  h = health.Read();
  ASSERT_TRUE(h);
  EXPECT_EQ(h->status, 503);
  // The default is true, so an answer without the field fails as well.
  EXPECT_EQ(eng::JsonParse(h->body)->value("store", true), false);

  // Two requests at a worker, one connection idle: the stop answers both, then closes.
  const std::string secret(64, 'c'), ticket(64, 'e');
  RawHttpClient a(port), b(port), idle(port);
  ASSERT_TRUE(a.Send(RawHttpClient::Post("login", LoginBody(secret))));
  ASSERT_TRUE(b.Send(RawHttpClient::Post("getUserData", R"({"data":"record text"})", ticket)));
  // Both requests must be inside the store before the stop begins, or it would have nothing in
  // flight to finish.
  store->WaitRunning(2);
  // Stop waits for the held requests, and they wait for the Release below, so calling it on this
  // thread would hang.
  std::thread stopper([&] { srv.server().Stop(); });
  EXPECT_TRUE(idle.ClosedWithin(2000)) << "an idle connection goes at once";
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  store->Release();
  auto ra = a.Read(), rb = b.Read();
  // Joined before the ASSERT, which could otherwise leave the test with a joinable thread.
  stopper.join();
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ(ra->status, 200);
  EXPECT_EQ(rb->status, 200);
  // The answer itself tells the client that the connection ends, and the close follows.
  EXPECT_EQ(ra->Header("connection"), "close");
  EXPECT_TRUE(a.ClosedWithin(1000));
  RawHttpClient late(port);
  // Either outcome will do: the connection is refused, or it opens and no answer comes.
  EXPECT_FALSE(late.connected() && late.Call("login", LoginBody(secret))) << "nothing is accepted after the stop";

  // One line per request: time, address, operation, status, duration; no secret, ticket or record.
  std::lock_guard<std::mutex> lock(logMu);
  int logins = 0;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find(secret), std::string::npos) << line;
    EXPECT_EQ(line.find(ticket), std::string::npos) << line;
    EXPECT_EQ(line.find("record text"), std::string::npos) << line;
    // The spaces around the pattern make it match whole fields: address, operation and status in
    // this order.
    if (line.find(" 127.0.0.1 login 200 ") != std::string::npos && line.find("ms") != std::string::npos) ++logins;
  }
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(lines.size(), 4u);  // the two health checks and the two held requests
  // The cause is the text Ping wrote to `why`, so finding it in the log shows that it got from the
  // store through the server to the line for the 503.
  bool healthCause = false;
  for (const std::string& line : lines)
    healthCause = healthCause || (line.find(" health 503 ") != std::string::npos && line.find("the database is gone") != std::string::npos);
  EXPECT_TRUE(healthCause) << "an error says its cause";
}

}  // namespace
