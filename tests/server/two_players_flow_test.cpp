// Whole road with the server: two installs (two data directories) start the game against the
// same server, play their matches, and each sees the other on the leaderboard. With
// KV_BACKEND_URL set the test uses that server instead of one of its own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/Core.h"
#include "harness/BackendTestSupport.h"
#include "platform/backend/Backend.h"
#include "platform/prefs/PlayerPrefs.h"
#include "profile/PlayerData.h"
#include "services/AuthManager.h"
#include "services/LeaderboardsManager.h"

using namespace Kelvane;

namespace {

struct ServerUrlScope {
  explicit ServerUrlScope(const std::string& url) { eng::Backend::SetServerUrl(url); }
  ~ServerUrlScope() { eng::Backend::SetServerUrl(""); }
};

// Starts the game on `device`, names the player and plays `matches` matches of `kills` kills.
std::string PlayOnDevice(const std::string& device, const std::string& name, int matches, int kills) {
  kvtest::HarnessOptions opt;
  opt.dataDir = device;
  kvtest::GameHarness h(opt);
  eng::PlayerPrefs::SetInt("fs", 1);
  eng::PlayerPrefs::SetInt("FirstPlay", 1);
  EXPECT_TRUE(h.Start());
  EXPECT_TRUE(h.RunToLobby());
  EXPECT_TRUE(Core::connectedPlayfab);
  Core::Player.PlayerName = name;
  Core::Auth->UpdatePlayerName();
  for (int i = 0; i < matches; ++i) Core::Leaderboards->UpdateBattleStatistics(kills, kills * 100);
  EXPECT_TRUE(h.RunUntil([] { return !Core::Leaderboards->UploadInFlight() && Core::Auth->Client()->PendingCount() == 0; },
                         5, "the uploads"));
  EXPECT_EQ(Core::Leaderboards->gamesPlayed(), 0) << "the batch went up";
  return Core::Auth->PlayFabUserId;
}

TEST(TwoPlayersOnOneServer, SeeEachOtherOnTheLeaderboard) {
  std::unique_ptr<kvtest::LoopbackServer> own;
  std::string url;
  if (const char* external = std::getenv("KV_BACKEND_URL"); external && *external) url = external;
  else {
    own = std::make_unique<kvtest::LoopbackServer>();
    url = own->url();
  }
  ServerUrlScope scope(url);
  kvtest::TempDir deviceA, deviceB;
  const std::string idA = PlayOnDevice(deviceA.path(), "Alba", 21, 3);
  const std::string idB = PlayOnDevice(deviceB.path(), "Bruno", 21, 5);
  ASSERT_FALSE(idA.empty());
  ASSERT_NE(idA, idB);

  // A's second start: the same account, and both players on its board.
  kvtest::HarnessOptions opt;
  opt.dataDir = deviceA.path();
  kvtest::GameHarness h(opt);
  ASSERT_TRUE(h.Start());
  ASSERT_TRUE(h.RunToLobby());
  EXPECT_EQ(Core::Auth->PlayFabUserId, idA);
  std::vector<eng::LeaderboardEntry> top, mine;
  int topId = -1, mineId = -1;
  Core::Leaderboards->LoadKillsTotalTop([&](const eng::LeaderboardResult& r, int id) { top = r.entries, topId = id; },
                                        nullptr, 7);
  Core::Leaderboards->LoadKillsTotalMyself([&](const std::vector<eng::LeaderboardEntry>& e, int id) { mine = e, mineId = id; },
                                           nullptr, 7);
  ASSERT_TRUE(h.RunUntil([&] { return topId == 7 && mineId == 7; }, 5, "the board"));
  auto find = [&](const std::string& id) -> const eng::LeaderboardEntry* {
    for (const auto& e : top)
      if (e.profile.playerId == id) return &e;
    return nullptr;
  };
  const eng::LeaderboardEntry* a = find(idA);
  const eng::LeaderboardEntry* b = find(idB);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->profile.displayName, "Alba");
  EXPECT_EQ(b->profile.displayName, "Bruno");
  EXPECT_EQ(a->statValue, 63);
  EXPECT_EQ(b->statValue, 105);
  EXPECT_LT(b->position, a->position);
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0].profile.playerId, idA);
}

}  // namespace
