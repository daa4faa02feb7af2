// The server's HTTP front, as any client on the network sees it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <set>
#include <thread>

#include "harness/BackendTestSupport.h"

using eng::Json;

namespace {

class ServerHttp : public ::testing::Test {
 protected:
  httplib::Client Http() {
    httplib::Client c("127.0.0.1", srv_.server().port());
    c.set_read_timeout(5, 0);
    c.set_tcp_nodelay(true);
    return c;
  }
  // POST /api/<op>; the status and the JSON answer.
  std::pair<int, Json> Post(const std::string& op, const std::string& body, const std::string& ticket = "") {
    auto c = Http();
    httplib::Headers h;
    if (!ticket.empty()) h.emplace("Authorization", "Bearer " + ticket);
    auto r = c.Post(("/api/" + op).c_str(), h, body, "application/json");
    if (!r) return {0, Json()};
    auto j = eng::JsonParse(r->body);
    return {r->status, j ? *j : Json()};
  }
  std::string Login(const std::string& cred) {
    auto [status, j] = Post("login", Json{{"credential", cred}, {"createAccount", true}}.dump());
    EXPECT_EQ(status, 200);
    return j.value("ticket", "");
  }
  kvtest::LoopbackServer srv_;
};

TEST_F(ServerHttp, RefusesWhatTheStoreMustNotTake) {
  const std::string ticket = Login(std::string(64, 'a'));
  ASSERT_FALSE(ticket.empty());
  struct Case {
    const char* op;
    std::string body;
    std::string ticket;
    int status;
    const char* code;
  };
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
  EXPECT_EQ(status, 413);
  EXPECT_EQ(Http().Get("/health")->status, 200);
}

TEST_F(ServerHttp, ManyPlayersAtOnceEachGetTheirOwnAccount) {
  // Four connections at once (one per server thread), six players on each.
  constexpr int kThreads = 4, kPlayers = 24;
  std::vector<std::string> ids(kPlayers);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      httplib::Client http = Http();
      http.set_keep_alive(true);
      auto post = [&](const char* op, const Json& body, const std::string& ticket) {
        httplib::Headers h;
        if (!ticket.empty()) h.emplace("Authorization", "Bearer " + ticket);
        auto r = http.Post(op, h, body.dump(), "application/json");
        auto j = r && r->status == 200 ? eng::JsonParse(r->body) : std::nullopt;
        return j ? *j : Json();
      };
      for (int i = t; i < kPlayers; i += kThreads) {
        std::string cred(64, 'a');
        cred.replace(0, std::to_string(i).size(), std::to_string(i));
        Json login = post("/api/login", {{"credential", cred}, {"createAccount", true}}, "");
        if (!login.contains("ticket")) continue;
        post("/api/updateStatistics", {{"statistics", {{{"name", "Kills"}, {"value", i}}}}}, login["ticket"]);
        ids[i] = login["playerId"];
      }
    });
  for (auto& t : threads) t.join();
  std::set<std::string> unique(ids.begin(), ids.end());
  EXPECT_EQ(unique.size(), static_cast<size_t>(kPlayers));
  EXPECT_FALSE(unique.count(""));
  auto [status, board] = Post("getLeaderboard", R"({"statistic":"Kills","maxResults":100})", Login(std::string(64, 'z')));
  ASSERT_EQ(status, 200);
  ASSERT_EQ(board["entries"].size(), static_cast<size_t>(kPlayers));
  EXPECT_EQ(board["entries"][0]["statValue"], kPlayers - 1);
}

}  // namespace
