// The backend store itself, on SQLite and on PostgreSQL: board positions from the per-value
// counts agree with a plain sort of the rows, a statistics batch is applied once however often
// it is sent, a player's sessions are bounded, and a store of the older schema opens with
// its boards intact.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <thread>
#include <mutex>
#include <atomic>

#include "harness/GameHarness.h"
#include "harness/PostgresTestSupport.h"
#include "platform/backend/BackendStore.h"
#include "platform/engine/Time.h"

using namespace eng;

namespace {

// Each StoreTest case runs once for each of these values; Where() turns the value into a
// connection string or a file path.
enum class Db { Sqlite, Postgres };

constexpr int64_t kNow = 638'800'000'000'000'000LL;  // a day in 2025

// The tests drive the store through Handle(), the way a client's call would arrive, and supply the
// time themselves. Login() gives a player with a ticket, Stat() posts with that ticket, and Page()
// and Around() read boards back.
class StoreTest : public ::testing::TestWithParam<Db> {
 protected:
  // The database object has to exist before Reopen(), because Where() asks it for its connection
  // string.
  void SetUp() override {
    if (GetParam() == Db::Postgres) {
      pg_ = std::make_unique<kvtest::PostgresDatabase>();
      KV_NEED_POSTGRES(*pg_);
    }
    Reopen();
  }

  std::string Where() { return GetParam() == Db::Postgres ? pg_->conninfo() : dir_.File("store.sqlite"); }

  // Opens the store at the same place again, so what was written earlier is still there and only
  // the configuration changes. Tests that need other limits call it before their first login.
  void Reopen(StoreConfig config = {}) {
    // The old store is closed before the new one opens, so the fixture itself never holds two on
    // one database.
    store_.reset();
    std::string error;
    store_ = BackendStore::Open(Where(), std::move(config), &error);
    ASSERT_TRUE(store_) << error;
  }

  // Every call carries now_ as its time, so a test moves the clock simply by adding to now_. Login
  // needs no ticket, hence the empty default.
  BackendReply Call(BackendOp op, Json body, const std::string& ticket = "") {
    BackendCall c;
    c.op = op;
    c.body = std::move(body);
    c.ticket = ticket;
    c.nowTicks = now_;
    return store_->Handle(c);
  }

  struct Player {
    std::string id, ticket;
  };
  // The number decides the account: the same n gives the same credential, so Login(9) five times
  // is five sessions of one player.
  Player Login(int n) {
    // 64 digits and the terminating zero. For n = 9 the credential is 63 zeros followed by a 9.
    char cred[65];
    std::snprintf(cred, sizeof cred, "%064d", n);
    BackendReply r = Call(BackendOp::Login, {{"credential", cred}, {"createAccount", true}});
    EXPECT_TRUE(r.ok) << r.message;
    return {r.body.value("playerId", ""), r.body.value("ticket", "")};
  }

  BackendReply Stat(const Player& p, const std::string& name, int64_t value, int64_t sequence = 0) {
    // The explicit Json::array makes the statistics a list holding one object, whatever the nested
    // braces would be deduced as.
    Json body = {{"statistics", Json::array({{{"name", name}, {"value", value}}})}};
    // Zero means "no number": the field is then left out altogether, not sent as 0.
    if (sequence) body["sequence"] = sequence;
    return Call(BackendOp::UpdateStatistics, body, p.ticket);
  }

  // Returns (player id, value) pairs in board order and checks on the way that positions run
  // without gaps from `start`.
  std::vector<std::pair<std::string, int64_t>> Page(const Player& asker, const std::string& stat, int start, int max) {
    BackendReply r = Call(BackendOp::GetLeaderboard, {{"statistic", stat}, {"startPosition", start}, {"maxResults", max}},
                          asker.ticket);
    EXPECT_TRUE(r.ok) << r.message;
    std::vector<std::pair<std::string, int64_t>> out;
    for (const Json& e : r.body["entries"]) {
      // out.size() is still the index of this entry, as it is pushed afterwards: with start 7 the
      // third entry must say 9.
      EXPECT_EQ(e["position"].get<int>(), start + static_cast<int>(out.size()));
      out.push_back({e["profile"]["playerId"].get<std::string>(), e["statValue"].get<int64_t>()});
    }
    return out;
  }

  // (position of the first entry, entries) of the board around `p`.
  std::pair<int, std::vector<std::string>> Around(const Player& p, const std::string& stat, int max) {
    BackendReply r = Call(BackendOp::GetLeaderboardAroundPlayer, {{"statistic", stat}, {"maxResults", max}}, p.ticket);
    EXPECT_TRUE(r.ok) << r.message;
    std::vector<std::string> ids;
    // Stays -1 when the answer has no entries, which no real position can equal.
    int first = -1;
    for (const Json& e : r.body["entries"]) {
      if (first < 0) first = e["position"].get<int>();
      ids.push_back(e["profile"]["playerId"].get<std::string>());
    }
    return {first, ids};
  }

  // Members are destroyed in reverse order, so store_ goes before the folder and the database
  // object it was opened from. Keep it declared after both.
  std::unique_ptr<kvtest::PostgresDatabase> pg_;
  kvtest::TempDir dir_;
  std::unique_ptr<BackendStore> store_;
  int64_t now_ = kNow;
};

// `rows` is the test's own model of the board. Every accepted post is mirrored there with its
// value and time, then sorted, and the store's pages and ranks must match that order.
TEST_P(StoreTest, BoardPagesAndRanksAgreeWithASortOfTheRows) {
  // Values on both sides of every bucket edge, ties among them, and changes in both directions.
  const std::vector<int64_t> edges = {0, 1, 1023, 1024, 1025, 1048575, 1048576, 1048577, 5'000'000, 2147483647};
  // A fixed seed, and a plain remainder instead of a distribution, whose results differ between
  // standard libraries: the same values are drawn everywhere.
  std::mt19937 rng(7);
  std::vector<Player> players;
  struct Row {
    std::string id;
    int64_t value, updated;
  };
  std::vector<Row> rows;
  StoreConfig config;
  // 2^50 ticks is about 1300 days. The loop below moves the clock by about 51 days, and the ticket
  // of player 0, the first to log in, must still serve at the end.
  config.limits.sessionTicks = int64_t{1} << 50;  // the sessions outlast the months below
  Reopen(config);
  for (int i = 0; i < 60; ++i) {
    players.push_back(Login(i));
    // Changes far apart (whole days), minutes apart and ticks apart, so that players tied on a
    // value fall in the same and in other time buckets.
    now_ += i % 3 == 0 ? (int64_t{1} << 41) + 17 : i % 3 == 1 ? (int64_t{1} << 33) + 5 : 10;
    const int64_t value = edges[rng() % edges.size()];
    ASSERT_TRUE(Stat(players.back(), "PlayerLevel", value).ok);  // "Last": replaced
    // now_ is also the time Call() sent with the post, so the model and the store hold the same
    // update time.
    rows.push_back({players.back().id, value, now_});
  }
  // Some players move: up, down, to a tie; two of them on one tick.
  for (int i : {3, 17, 29, 41, 42}) {
    // Player 42 stays on the tick of player 41; should both end on one value, only the id can
    // order them.
    if (i != 42) now_ += (int64_t{1} << 32) + 3;
    const int64_t value = edges[rng() % edges.size()];
    // A post of the same value is skipped, so the test does not depend on whether such a post
    // would renew the row's time.
    if (value == rows[i].value) continue;
    ASSERT_TRUE(Stat(players[i], "PlayerLevel", value).ok);
    rows[i].value = value;
    rows[i].updated = now_;
  }
  // Higher value first, then the one who reached it earlier, then the smaller id. Ids are unique,
  // so no two rows compare equal and the order is fully determined.
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    if (a.value != b.value) return a.value > b.value;
    if (a.updated != b.updated) return a.updated < b.updated;
    return a.id < b.id;
  });

  for (int start : {0, 1, 7, 19, 33, 41, 52, 59}) {
    auto page = Page(players[0], "PlayerLevel", start, 9);
    // With 60 rows, start 52 leaves 8 entries and start 59 leaves 1. The check is an ASSERT
    // because the loop below indexes `rows` by the page's size.
    ASSERT_EQ(page.size(), std::min<size_t>(9, rows.size() - start)) << "start " << start;
    for (size_t k = 0; k < page.size(); ++k) {
      EXPECT_EQ(page[k].first, rows[start + k].id) << "position " << start + k;
      EXPECT_EQ(page[k].second, rows[start + k].value) << "position " << start + k;
    }
  }
  EXPECT_TRUE(Page(players[0], "PlayerLevel", 60, 5).empty()) << "a start past the end is an empty page";
  EXPECT_TRUE(Page(players[0], "PlayerLevel", 100000, 5).empty());

  for (int i = 0; i < 60; ++i) {
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.id == players[i].id; });
    // Positions count from 0, so the index in the sorted rows is the rank itself.
    const int rank = static_cast<int>(at - rows.begin());
    auto [first, ids] = Around(players[i], "PlayerLevel", 1);
    EXPECT_EQ(first, rank) << "player " << i;
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], players[i].id);
    auto [first5, ids5] = Around(players[i], "PlayerLevel", 5);
    ASSERT_EQ(ids5.size(), 5u);
    // The player sits in the middle of five unless the board ends: rank 30 starts at 28, rank 0 at
    // 0, and rank 59 would start at 57 but is held at 55, the last start with five entries left.
    EXPECT_EQ(first5, std::clamp(rank - 2, 0, 55));
    EXPECT_NE(std::find(ids5.begin(), ids5.end(), players[i].id), ids5.end());
  }
}

// "Kills" adds up what is posted, unlike "PlayerLevel", so a batch counted twice would show in the
// total.
TEST_P(StoreTest, ABatchSentAgainIsAppliedOnce) {
  Player p = Login(1);
  ASSERT_TRUE(Stat(p, "Kills", 2, 41).ok);
  // The answer was lost: the same batch again, then the next one.
  BackendReply again = Stat(p, "Kills", 2, 41);
  EXPECT_TRUE(again.ok) << "a repeat answers success";
  ASSERT_TRUE(Stat(p, "Kills", 3, 42).ok);
  ASSERT_TRUE(Stat(p, "Kills", 1).ok) << "a batch without a number is always applied";
  auto page = Page(p, "Kills", 0, 5);
  ASSERT_EQ(page.size(), 1u);
  // 2 + 3 + 1; had the repeat of batch 41 been counted, it would be 8.
  EXPECT_EQ(page[0].second, 6);
}

TEST_P(StoreTest, AnAccountKeepsItsNewestSessionsOnly) {
  StoreConfig config;
  config.limits.maxSessionsPerPlayer = 3;
  Reopen(config);
  std::vector<Player> sessions;
  for (int i = 0; i < 5; ++i) {
    // Each login gets a time of its own, so which sessions are the newest is never a tie.
    now_ += 100;
    sessions.push_back(Login(9));
  }
  for (int i = 0; i < 5; ++i) {
    BackendReply r = Call(BackendOp::GetUserData, Json::object(), sessions[i].ticket);
    // Five logins with room for three: sessions 0 and 1 have lost their place, 2 to 4 still
    // answer.
    EXPECT_EQ(r.ok, i >= 2) << "session " << i << ": " << r.message;
  }
}

// The login goes through the first store, the post through the second and the reading through the
// first again, so the ticket and the board must both travel by way of the database.
TEST_P(StoreTest, TwoStoresOnOneDatabaseServeTheSamePlayers) {
  std::string error;
  auto second = BackendStore::Open(Where(), {}, &error);
  ASSERT_TRUE(second) << error;
  Player a = Login(1);
  // Built by hand because Call() always goes to store_.
  BackendCall c;
  c.op = BackendOp::UpdateStatistics;
  c.body = {{"statistics", Json::array({{{"name", "Kills"}, {"value", 7}}})}};
  c.ticket = a.ticket;
  c.nowTicks = now_;
  ASSERT_TRUE(second->Handle(c).ok) << "a ticket of one is honoured by the other";
  auto page = Page(a, "Kills", 0, 5);
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(page[0].second, 7) << "a board written through one is read through the other";
}

// Many players post at once, their values crossing (one moves from 5 to 7 while another moves
// from 7 to 5, on every board): every post is applied, none waits on another's count rows in
// the opposite order (PostgreSQL would end one of the two in a deadlock), and the counts agree
// with the rows afterwards.
TEST_P(StoreTest, PostsOfManyPlayersAtOnceAllApplyAndTheCountsHold) {
  constexpr int kThreads = 8, kPosts = 25;
  std::vector<Player> players;
  // All logins are done before a thread starts; the threads then only read `players`.
  for (int i = 0; i < kThreads; ++i) players.push_back(Login(100 + i));
  std::atomic<int> failures{0};
  std::string firstFailure;
  std::mutex mu;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int k = 0; k < kPosts; ++k) {
        // Odd k + t posts 5 and 1500, even posts 7 and 3. Threads with neighbouring numbers are
        // thus opposite at the same k, and within one post the two values move in opposite
        // directions.
        const int64_t a = (k + t) % 2 ? 5 : 7, b = (k + t) % 2 ? 1500 : 3;
        Json body = {{"statistics", Json::array({{{"name", "PlayerLevel"}, {"value", a}},
                                                 {{"name", "Weapon"}, {"value", b}},
                                                 {{"name", "MaxKills"}, {"value", a + k}}})}};
        // Not made through Call(): giving each post its own time there would mean changing now_
        // from several threads at once.
        BackendCall c;
        c.op = BackendOp::UpdateStatistics;
        c.body = body;
        c.ticket = players[static_cast<size_t>(t)].ticket;
        // Times rise within a thread but repeat across threads, so ties on one tick occur as well.
        c.nowTicks = kNow + k;
        BackendReply r = store_->Handle(c);
        if (!r.ok) {
          // The lock covers the count and the text together, so exactly one thread stores the
          // first message.
          std::lock_guard<std::mutex> lock(mu);
          if (failures++ == 0) firstFailure = r.message;
        }
      }
    });
  // firstFailure is read without the lock below, which is allowed only once every thread has been
  // joined.
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0) << firstFailure;
  for (const char* stat : {"PlayerLevel", "Weapon", "MaxKills"}) {
    auto page = Page(players[0], stat, 0, 20);
    EXPECT_EQ(page.size(), static_cast<size_t>(kThreads)) << stat;
    EXPECT_TRUE(Page(players[0], stat, kThreads, 5).empty()) << stat << ": the counts know the board's end";
    // Starting further in must give the tail of the full page: from 3 there are 5 entries, and the
    // first equals page[3]. Counts that had drifted from the rows would shift it.
    for (int start = 1; start < kThreads; ++start) {
      auto rest = Page(players[0], stat, start, 20);
      ASSERT_EQ(rest.size(), static_cast<size_t>(kThreads - start)) << stat;
      EXPECT_EQ(rest[0], page[static_cast<size_t>(start)]) << stat << " from " << start;
    }
  }
}

// The lambda's text ends the test's name, as in
// BothStores/StoreTest.ABatchSentAgainIsAppliedOnce/Sqlite; it must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(BothStores, StoreTest, ::testing::Values(Db::Sqlite, Db::Postgres),
                         [](const auto& info) { return info.param == Db::Sqlite ? "Sqlite" : "Postgres"; });

// A file written by the store before the board counts existed opens with its boards and
// sessions as they were.
TEST(StoreMigration, AnOlderStoreOpensWithItsBoards) {
  kvtest::TempDir dir;
  const std::string path = dir.File("old.sqlite");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const char* old = R"sql(
CREATE TABLE players(id TEXT PRIMARY KEY, credential_hash TEXT NOT NULL UNIQUE, display_name TEXT NOT NULL DEFAULT '',
  country TEXT, created INTEGER NOT NULL, last_login INTEGER NOT NULL);
CREATE TABLE sessions(ticket_hash TEXT PRIMARY KEY, player TEXT NOT NULL, expires INTEGER NOT NULL);
CREATE TABLE user_data(player TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, updated INTEGER NOT NULL,
  PRIMARY KEY(player, key)) WITHOUT ROWID;
CREATE TABLE stats(player TEXT NOT NULL, name TEXT NOT NULL, period INTEGER NOT NULL, value INTEGER NOT NULL,
  updated INTEGER NOT NULL, PRIMARY KEY(player, name)) WITHOUT ROWID;
INSERT INTO players VALUES('A', 'ha', 'Alba', NULL, 1, 1), ('B', 'hb', 'Bruno', NULL, 1, 1), ('C', 'hc', 'Cleo', NULL, 1, 1);
INSERT INTO stats VALUES('A', 'Kills', 0, 5, 10), ('B', 'Kills', 0, 2000, 11), ('C', 'Kills', 0, 5, 9);
-- the SHA-256 of "t"
INSERT INTO sessions VALUES('e3b98a4da31a127d4bde6e43033f66ba274cab0eb7eb1c70ec41402bf6273dd8', 'A', 9000000000000000000);
)sql";
    ASSERT_EQ(sqlite3_exec(db, old, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // The raw connection is closed before BackendStore opens the same file.
    sqlite3_close(db);
  }
  std::string error;
  auto store = BackendStore::Open(path, {}, &error);
  ASSERT_TRUE(store) << error;
  BackendCall c;
  c.op = BackendOp::GetLeaderboardAroundPlayer;
  c.body = {{"statistic", "Kills"}, {"maxResults", 1}};
  // The call carries the ticket itself while the old row holds its hash, so this also shows that
  // old sessions are still found. The row's expiry, 9e18, lies far beyond kNow.
  c.ticket = "t";
  c.nowTicks = kNow;
  BackendReply r = store->Handle(c);
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(r.body["entries"].size(), 1u);
  EXPECT_EQ(r.body["entries"][0]["position"], 2) << "B (2000), then C (5, earlier), then A";
  // The same call is used again, with its ticket and time; only the operation and body change.
  c.op = BackendOp::GetLeaderboard;
  c.body = {{"statistic", "Kills"}, {"startPosition", 1}, {"maxResults", 5}};
  r = store->Handle(c);
  ASSERT_TRUE(r.ok) << r.message;
  // Three rows less the one skipped leaves two, although five were asked for.
  ASSERT_EQ(r.body["entries"].size(), 2u);
  EXPECT_EQ(r.body["entries"][0]["profile"]["playerId"], "C");
}

}  // namespace
