// Match statistics, their batched upload and the leaderboard screen's queries.
#include <gtest/gtest.h>

#include <algorithm>

#include "services/LeaderboardsManager.h"
#include "services/ServicesFixture.h"

using namespace Kelvane;
using kvtest::Device;

namespace {

// Plays matches against the real LeaderboardsManager on a simulated device and checks the totals
// it keeps, the requests it sends and the answers it hands back. Each match adds to running sums
// and maxima, the 21st starts an upload, and only a successful answer takes the sent figures off
// and closes the gate for a day. The manager is reached through Core::Leaderboards, so a device
// has to be started first. Requests are read from the backend client's record, while their answers
// need Settle() or RunUntil(). The leaderboard queries come last and use their ids to match
// answers to calls.
constexpr int64_t kDayTicks = LeaderboardsManager::kUploadGateTicks;

// Every test begins with a started and settled device. The fatal assertions in SetUp keep a test
// body from running on a device that failed to start.
class Statistics : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(d.Settle());
  }
  LeaderboardsManager& lb() { return *Core::Leaderboards; }
  std::vector<eng::BackendRequestRecord> Uploads() { return d.Requests(eng::BackendOp::UpdateStatistics); }
  // With the defaults every match is alike, so n matches add 2n kills and leave the maxima at 2
  // kills and 300 points.
  void Matches(int n, int kills = 2, int score = 300) {
    for (int i = 0; i < n; ++i) lb().UpdateBattleStatistics(kills, score);
  }
  Device d;
};

// The level is stored one below the value that is uploaded: lv 6 goes out as PlayerLevel 7.
TEST_F(Statistics, TheTwentyFirstMatchUploadsTheTwelveInOrder) {
  Core::Player.NewBalance().lv = 6;
  lb().UpdateBattleStatistics(0, 10);  // no kills, low score: only the games count
  EXPECT_EQ(lb().killsSum(), 0);
  EXPECT_EQ(lb().scoreMax(), 10);
  EXPECT_EQ(lb().gamesPlayed(), 1);
  Matches(18);
  lb().UpdateBattleStatistics(9, 1200);  // the 20th
  ASSERT_TRUE(d.Settle());
  EXPECT_TRUE(Uploads().empty());
  Matches(1);  // the 21st
  // Read before any Settle(), so the request must already be recorded when the 21st match returns.
  auto up = Uploads();
  ASSERT_EQ(up.size(), 1u);
  // 18 matches with 2 kills, one with 9 and the last with 2 make 47; the opening match added none.
  const int sum = 18 * 2 + 9 + 2;
  eng::Json expected = eng::Json::array();
  const std::pair<const char*, int> pairs[] = {
      {"PlayerLevel", 7}, {"Weapon", Core::Player.CurrentWeapon()}, {"Kills", sum}, {"KillsDaily", sum},
      {"KillsWeekly", sum}, {"MaxKills", 9}, {"MaxKillsDaily", 9}, {"MaxKillsWeekly", 9}, {"BestScore", 1200},
      {"BestScoreDaily", 1200}, {"BestScoreWeekly", 1200}, {"GamePlayed", 21}};
  // Pushed in table order because JSON arrays compare element by element: the right values in
  // another order would fail.
  for (auto [name, value] : pairs) expected.push_back({{"name", name}, {"value", value}});
  EXPECT_EQ(up[0].body["statistics"], expected);
  ASSERT_TRUE(d.Settle());
  EXPECT_EQ(lb().killsSum(), 0);
  EXPECT_EQ(lb().killsMax(), 0);
  EXPECT_EQ(lb().scoreMax(), 0);
  EXPECT_EQ(lb().gamesPlayed(), 0);
  EXPECT_TRUE(lb().savedOnServer());
  // The next batch waits for the day to pass.
  Matches(25);
  // 25 matches pass the count of 21 again, so only the fresh upload stamp can be holding the
  // second request back.
  EXPECT_EQ(Uploads().size(), 1u);
}

// Near 864,000,000,000 ticks, neighbouring floats lie 65,536 ticks apart, about 6.5 ms. An age 1
// ms short of a day therefore rounds to the same float as the day itself and passes, while 5 ms
// short rounds to the float below and stays blocked.
TEST_F(Statistics, TheDayIsComparedInSinglePrecision) {
  struct Case {
    const char* name;
    std::optional<int64_t> stampAgo;  // ticks before now; none: no stamp
    bool blocked;
  };
  const Case cases[] = {{"no stamp", std::nullopt, false},
                        {"1 ms short of a day", kDayTicks - 10'000, false},  // rounds up to the day
                        {"5 ms short of a day", kDayTicks - 50'000, true},
                        {"1 s short of a day", kDayTicks - 10'000'000, true},
                        {"a day ago", kDayTicks, false},
                        {"in the future", -5 * kDayTicks, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The future case expects the corrected stamp to equal this value exactly, so the clock must
    // not move between this read and the checks below.
    const int64_t now = eng::Clock::UtcNowTicks();
    // A negative stampAgo puts the stamp ahead of now: -5 days gives now plus 5 days. Without a
    // stamp the key is deleted, since the previous case may have left one.
    if (c.stampAgo) lb().setLastSaveDataOnServer(now - *c.stampAgo);
    else eng::PlayerPrefs::DeleteKey(LeaderboardsManager::kUploadStampKey);
    EXPECT_EQ(lb().savedOnServer(), c.blocked);
    if (c.stampAgo && *c.stampAgo < 0) {
      EXPECT_EQ(lb().lastSaveDataOnServer(), now);  // pulled back
    }
  }
}

TEST_F(Statistics, AFailedUploadKeepsCountingAndTheNextMatchTriesAgain) {
  d.client().SetFault(eng::BackendOp::UpdateStatistics, eng::BackendFault::Error, 1);
  Matches(21);
  ASSERT_TRUE(d.Settle());
  EXPECT_TRUE(d.h().log().Contains(eng::LogLevel::Error, "injected error"));
  EXPECT_EQ(lb().gamesPlayed(), 21);
  Matches(1);
  ASSERT_TRUE(d.Settle());
  auto up = Uploads();
  ASSERT_EQ(up.size(), 2u);
  // The failed batch goes again as it was (the client cannot tell whether the backend applied
  // it); the match played since stays counted for the next one.
  EXPECT_EQ(up[1].body, up[0].body);
  EXPECT_EQ(lb().gamesPlayed(), 1);
}

TEST_F(Statistics, MatchesFinishedDuringTheUploadStayForTheNextBatch) {
  d.client().SetClock(kvtest::FrameClock);
  // The answer is held back on the frame clock, so it cannot arrive while the following calls run
  // without a frame in between.
  d.client().SetLatency(1.0);
  Matches(21);
  ASSERT_TRUE(lb().UploadInFlight());
  Matches(2, 4, 900);  // while the upload runs: no second upload, and nothing lost
  lb().UpdateBattleStatistics(1, 100);
  EXPECT_EQ(Uploads().size(), 1u);
  ASSERT_TRUE(d.h().RunUntil([&] { return !lb().UploadInFlight(); }, 3, "the upload's answer"));
  EXPECT_EQ(lb().gamesPlayed(), 3);
  // 51 kills were counted in all and the upload carried 42, which leaves 2 * 4 + 1 = 9. The sent
  // amount is subtracted; a plain reset to zero would lose these matches.
  EXPECT_EQ(lb().killsSum(), 9);
  EXPECT_EQ(lb().killsMax(), 4);    // higher than what was sent: kept
  EXPECT_EQ(lb().scoreMax(), 900);
}

// The backend applied a batch but its answer was lost: the batch goes again as it was, under
// its number, and the backend counts it once; the matches played since go with the next one.
TEST_F(Statistics, ABatchWhoseAnswerWasLostIsCountedOnce) {
  d.client().SetFault(eng::BackendOp::UpdateStatistics, eng::BackendFault::AppliedThenError, 1);
  Matches(21);  // 42 kills, applied, answered with an error
  ASSERT_TRUE(d.Settle());
  EXPECT_EQ(lb().gamesPlayed(), 21);
  Matches(1);  // sent again: the same batch
  ASSERT_TRUE(d.Settle());
  auto up = Uploads();
  ASSERT_EQ(up.size(), 2u);
  EXPECT_EQ(up[1].body, up[0].body) << "the same batch, with the same number";
  EXPECT_TRUE(up[0].body.contains("sequence"));
  EXPECT_EQ(lb().gamesPlayed(), 1) << "the match played since stays for the next batch";
  EXPECT_EQ(lb().killsSum(), 2);
  std::vector<eng::LeaderboardEntry> kills, games;
  lb().loadLeaderboardTop("Kills", [&](const eng::LeaderboardResult& r, int) { kills = r.entries; }, nullptr, 1);
  lb().loadLeaderboardTop("GamePlayed", [&](const eng::LeaderboardResult& r, int) { games = r.entries; }, nullptr, 2);
  ASSERT_TRUE(d.Settle());
  ASSERT_EQ(kills.size(), 1u);
  EXPECT_EQ(kills[0].statValue, 42) << "not 84";
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].statValue, 21);
}

// ---- queries ------------------------------------------------------------------------------------

TEST(LeaderboardQueries, NotLoggedInAnswersAtOnceWithoutAnError) {
  Device d;
  // The fault is set through the start-up hook so that it is in place before the login is
  // attempted. Start() still succeeds without a login.
  ASSERT_TRUE(d.Start([](eng::BackendClient& c) { c.SetFault(eng::BackendOp::Login, eng::BackendFault::Error); }));
  int calls = 0;
  // The answer comes through the second callback with a null error, so a caller must not take that
  // callback alone as a sign of failure.
  for (auto query : {&LeaderboardsManager::LoadKillsDailyTop, &LeaderboardsManager::LoadScoreTotalTop}) {
    (Core::Leaderboards->*query)(nullptr, [&](const eng::BackendError* e, int id) {
      EXPECT_EQ(e, nullptr);
      EXPECT_EQ(id, 41);
      ++calls;
    }, 41);
  }
  Core::Leaderboards->LoadPlayerLevelTotalMyself(nullptr, [&](const eng::BackendError* e, int id) {
    // Adds 1 only if both conditions hold, so a wrong id shows up as a total below 3.
    calls += e == nullptr && id == 42;
  }, 42);
  EXPECT_EQ(calls, 3);  // inside the calls
  EXPECT_TRUE(d.client().RequestsOf(eng::BackendOp::GetLeaderboard).empty());
}

TEST(LeaderboardQueries, TopTwentyInOrderTheOwnRowAndAnOwnRowWithoutAResult) {
  Device d;
  ASSERT_TRUE(d.Start());
  // 24 other players on the same store, with 1 to 24 kills; this player has 10.
  for (int i = 1; i <= 24; ++i) {
    std::string cred(64, 'c');
    // Overwrites the leading characters and keeps the length at 64, which gives each account its
    // own string: 1 followed by 63 c's, 11 followed by 62.
    cred.replace(0, std::to_string(i).size(), std::to_string(i));
    kvtest::Account other(d.dir(), cred);
    other.Statistics({{"Kills", i}, {"PlayerLevel", i}});
    eng::Clock::AdvanceSeconds(1);
  }
  kvtest::Account(d.dir()).Statistics({{"Kills", 10}});
  // 25 values for a list of 20, so the cut is tested as well. Sorted downwards they run 24 to 11,
  // then 10 twice, then 9 to 6; 5 and below must be missing.
  std::vector<int64_t> values = {10};
  for (int i = 24; i >= 1; --i) values.push_back(i);
  std::sort(values.rbegin(), values.rend());
  std::vector<eng::LeaderboardEntry> top, mine;
  int topId = 0, mineId = 0;
  Core::Leaderboards->LoadKillsTotalTop([&](const eng::LeaderboardResult& r, int id) { top = r.entries, topId = id; },
                                        nullptr, 3);
  // Both queries are pending together under the same id, so each answer has to find its own
  // callback.
  Core::Leaderboards->LoadKillsTotalMyself([&](const std::vector<eng::LeaderboardEntry>& e, int id) { mine = e, mineId = id; },
                                           nullptr, 3);
  EXPECT_EQ(topId, 0);  // never inside the call
  ASSERT_TRUE(d.h().RunUntil([&] { return topId == 3 && mineId == 3; }, 2, "both answers"));
  ASSERT_EQ(top.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(top[i].position, i);
    EXPECT_EQ(top[i].statValue, values[i]);
  }
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].profile.playerId, Core::Auth->PlayFabUserId);
  EXPECT_EQ(mine[0].statValue, 10);
  EXPECT_EQ(mine[0].position, 15);  // after the players with 24..11, and before the other 10 (later)

  // A result without data must reach the success callback as an empty list, not as an error; the
  // null error callback leaves no other way to answer.
  d.client().SetFault(eng::BackendOp::GetLeaderboardAroundPlayer, eng::BackendFault::ResultWithoutData, 1);
  bool answered = false;
  Core::Leaderboards->LoadScoreWeeklyMyself([&](const std::vector<eng::LeaderboardEntry>& e, int id) {
    answered = e.empty() && id == 4;
  }, nullptr, 4);
  ASSERT_TRUE(d.h().RunUntil([&] { return answered; }, 2, "an empty own row"));

  d.client().SetFault(eng::BackendOp::GetLeaderboard, eng::BackendFault::Error, 1);
  std::string report;
  Core::Leaderboards->LoadMaxKillsWeeklyTop(nullptr, [&](const eng::BackendError* e, int id) {
    if (e && id == 5) report = e->report;
  }, 5);
  ASSERT_TRUE(d.h().RunUntil([&] { return !report.empty(); }, 2, "the error"));
  // The query must ask for the same statistic name that the upload writes.
  EXPECT_EQ(d.client().RequestsOf(eng::BackendOp::GetLeaderboard).back().body["statistic"], "MaxKillsWeekly");
}

}  // namespace
