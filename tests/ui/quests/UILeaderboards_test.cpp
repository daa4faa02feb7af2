// The leaderboards screen against the embedded back end with a seeded board: the order, the
// player's own row, the flags and names of other players, the tabs and their requests, stale
// answers, an own-row answer without a result, and the loading error with its retry.
#include <string>
#include <vector>

#include "QuestsFixture.h"
#include "data/WeaponsData.h"
#include "platform/ui/Sprites.h"
#include "profile/PlayerData.h"
#include "services/AuthManager.h"
#include "ui/UILeaderboards.h"

using namespace Kelvane;
using LT = Kelvane::UILeaderboards::LeaderboardType;
using LP = Kelvane::UILeaderboards::LeaderboardTime;

namespace questtests {
namespace {

// Runs the real leaderboards screen through the test harness and checks what it shows by object
// path. SeedBoard writes players into the harness data directory, opening the screen sends one
// request for the top list and one for the own row, and frames are run until the board replaces
// the loading text. Seeding therefore has to come before the screen is opened. Some tests skip the
// back end and hand made-up answers to the screen's handlers, where the loadId decides whether an
// answer counts. The sprite resolver and the client's request log outlive a single step, so they
// are reset where that matters.
const std::string kBoard = "UILeaderboards/Board/";

class UILeaderboardsTest : public QuestsFixture {
 protected:
  // The resolver is set through a free function and not owned by the fixture, so without this
  // reset the German-only one would still answer in later tests.
  void TearDown() override {
    eng::SetSpriteResolver(nullptr);
    QuestsFixture::TearDown();
  }
  // 24 other players with 1..24 daily kills (every third from Germany, the others from the
  // United States, the first six last seen five hours ago); this player has `mine`.
  void SeedBoard(int mine) {
    // Player 3, for example, gets 3 daily kills, 103 in all, weapon 2, the DE flag and a login
    // five hours ago. The offset of 100 keeps the two kill rankings apart: the leader shows 24 by
    // day and 124 for all time. Even numbers get weapon 999, which has no view.
    for (int i = 1; i <= 24; ++i)
      SeedPlayer(h.dataDir(), i, "Player " + std::to_string(i), i % 3 == 0 ? "DE" : "US",
                 {{"KillsDaily", i}, {"Kills", 100 + i}, {"Weapon", i % 2 ? 2 : 999}}, i <= 6 ? 5 : 0);
    kvtest::Account(h.dataDir()).Statistics({{"KillsDaily", mine}, {"Kills", mine}});
  }
  // Only German flags have a picture.
  void OnlyGermanFlags() {
    // Every other name comes back as a placeholder, weapon icons included, so the weapon checks
    // compare sprite names and not pictures.
    eng::SetSpriteResolver([](std::string_view name) {
      eng::SpriteInfo info;
      info.name = std::string(name);
      info.width = info.height = 64;
      info.placeholder = name != "CountriesFlags/de";
      return info;
    });
  }
  UILeaderboards* board() { return ui->leaderboards.get(); }
  // The loading text counts too: it is up while a request is under way, so a wait after a tab
  // press ends with the new answers and not with the board shown before.
  bool BoardShown() { return Shown("UILeaderboards/Board") && !Shown("UILeaderboards/LoadingText"); }
  ::testing::AssertionResult OpenAndWait() {
    ui->SetState(UIState::Leaderboards);
    return h.RunUntil([this] { return BoardShown(); }, 3, "the board");
  }
  // Rows count from zero, so Row(20) is the twenty-first. Row(3, "Name") gives
  // "UILeaderboards/Board/Row3/Name", and an empty part gives the row itself.
  std::string Row(int i, const std::string& part = "") {
    return kBoard + "Row" + std::to_string(i) + (part.empty() ? "" : "/" + part);
  }
  eng::GameObject* Find(const std::string& path) { return eng::uitest::Find(PathOf(path)); }
  // Lists the statistic of each logged request in order, or "" where a request has none. Comparing
  // it with a one-element vector thus checks the name and also that exactly one request was sent.
  std::vector<std::string> Statistics(eng::BackendOp op) {
    std::vector<std::string> out;
    for (const auto& r : switches.client()->RequestsOf(op)) out.push_back(r.body.value("statistic", ""));
    return out;
  }
};

TEST_F(UILeaderboardsTest, TheTopTwentyInOrderThenThePlayersOwnRow) {
  OnlyGermanFlags();
  SeedBoard(2);
  ASSERT_TRUE(OpenAndWait());
  // Row i holds player 24 - i: row 0 has 24 kills and row 19 has 5.
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(Shown(Row(i)));
    EXPECT_EQ(TextOf(Row(i, "Place")), "#" + std::to_string(i + 1));
    EXPECT_EQ(TextOf(Row(i, "Value")), std::to_string(24 - i));
    EXPECT_EQ(TextOf(Row(i, "Name")), "Player " + std::to_string(24 - i));
    EXPECT_EQ(Shown(Row(i, "Bg")), i % 2 == 0);
    EXPECT_FALSE(Shown(Row(i, "BgMine")));
    // A flag only where its picture exists; the online mark only for recent logins.
    EXPECT_EQ(Shown(Row(i, "Flag")), (24 - i) % 3 == 0);
    if ((24 - i) % 3 == 0) {
      EXPECT_EQ(Find(Row(i, "Flag"))->GetComponent<eng::Image>()->sprite, "CountriesFlags/de");
    }
    // Rows 18 and 19 hold players 6 and 5, last seen five hours ago, so just these two go without
    // the mark.
    EXPECT_EQ(Shown(Row(i, "Online")), 24 - i > 6);
  }
  // Weapon 999 has no view: weapon 1's icon stands in.
  EXPECT_EQ(Find(Row(0, "Weapon"))->GetComponent<eng::Image>()->sprite, Core::WeaponsData->GetView(1).icon);
  // Row 1 is player 23, an odd number, so it carries weapon 2, which has its own view.
  EXPECT_EQ(Find(Row(1, "Weapon"))->GetComponent<eng::Image>()->sprite, Core::WeaponsData->GetView(2).icon);
  // Row 21: this player, after the players with 24..3 kills and the one with 2 who came first.
  ASSERT_TRUE(Shown(Row(20)));
  // The players with 24 down to 3 kills take 22 places and Player 2 takes the 23rd, which leaves
  // the 24th. The place shown is the real rank, not the row's number.
  EXPECT_EQ(TextOf(Row(20, "Place")), "#24");
  EXPECT_EQ(TextOf(Row(20, "Value")), "2");
  EXPECT_TRUE(Shown(Row(20, "BgMine")));
  EXPECT_FALSE(Shown(Row(20, "Bg")));
  EXPECT_FALSE(Shown(Row(20, "Flag")));  // no location
  EXPECT_EQ(Statistics(eng::BackendOp::GetLeaderboard), std::vector<std::string>{"KillsDaily"});
  EXPECT_EQ(Statistics(eng::BackendOp::GetLeaderboardAroundPlayer), std::vector<std::string>{"KillsDaily"});
}

TEST_F(UILeaderboardsTest, APlayerInTheTopIsMarkedThereAndRowTwentyOneStaysHidden) {
  // This ties with Player 20, so the own row may come before or after that one. The loop below
  // looks for the marked row instead of expecting a fixed index.
  SeedBoard(20);
  ASSERT_TRUE(OpenAndWait());
  int mine = -1;
  for (int i = 0; i < 20; ++i)
    if (Shown(Row(i, "BgMine"))) mine = i;
  ASSERT_GE(mine, 0);
  EXPECT_EQ(TextOf(Row(mine, "Value")), "20");
  EXPECT_FALSE(Shown(Row(mine, "Bg")));  // the own background replaces the alternate one
  EXPECT_FALSE(Shown(Row(20)));
}

TEST_F(UILeaderboardsTest, TabsChooseTheRequestsAndTheChosenTabCannotBePressed) {
  SeedBoard(5);
  ASSERT_TRUE(OpenAndWait());
  EXPECT_FALSE(board()->killsBtn->interactable());
  EXPECT_FALSE(board()->dailyBtn->interactable());
  // The steps build on each other. Pressing a type goes back to the daily period: after BestScore
  // for all time, BtnMaxKills asks for MaxKillsDaily. PlayerLevel has no variant by period, yet
  // each period tab still sends its own request.
  struct Step {
    const char* tab;
    const char* statistic;
  } steps[] = {{"Types/BtnScore", "BestScoreDaily"},     {"Periods/BtnWeekly", "BestScoreWeekly"},
               {"Periods/BtnTotal", "BestScore"},        {"Types/BtnMaxKills", "MaxKillsDaily"},
               {"Types/BtnLevel", "PlayerLevel"},        {"Periods/BtnWeekly", "PlayerLevel"},
               {"Periods/BtnDaily", "PlayerLevel"},      {"Types/BtnKills", "KillsDaily"},
               {"Periods/BtnTotal", "Kills"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.tab);
    // Without this the log would still hold the requests of earlier steps, and the comparison with
    // a single statistic would fail.
    switches.client()->ClearRequestLog();
    ASSERT_TRUE(Click(std::string("UILeaderboards/") + s.tab));
    // Checked before any answer is awaited: the pressed tab is blocked at once.
    EXPECT_FALSE(Find(std::string("UILeaderboards/") + s.tab)->GetComponent<eng::Button>()->interactable());
    ASSERT_TRUE(h.RunUntil([this] { return BoardShown(); }, 3, "the board"));
    EXPECT_EQ(Statistics(eng::BackendOp::GetLeaderboard), std::vector<std::string>{s.statistic});
    EXPECT_EQ(Statistics(eng::BackendOp::GetLeaderboardAroundPlayer), std::vector<std::string>{s.statistic});
  }
  // The last step ranked all-time kills.
  EXPECT_EQ(TextOf(Row(0, "Value")), "124");
  // Every show starts again at kills by day.
  ui->SetState(UIState::Lobby);
  switches.client()->ClearRequestLog();
  ASSERT_TRUE(OpenAndWait());
  EXPECT_EQ(board()->currentType, LT::Kills);
  EXPECT_EQ(board()->currentTime, LP::Daily);
  EXPECT_EQ(Statistics(eng::BackendOp::GetLeaderboard), std::vector<std::string>{"KillsDaily"});
}

// The backend hears of the player's level and weapon in batches; the own row shows what the
// player has now (a level-3 player, the backend still at level 0 with another weapon).
TEST_F(UILeaderboardsTest, TheOwnRowShowsTheLevelAndWeaponThePlayerHasNow) {
  SeedBoard(2);
  Core::Player.NewBalance().SetLevel(2);
  const int weapon = Core::Player.CurrentWeapon();
  const int stale = weapon == 2 ? 3 : 2;
  kvtest::Account(h.dataDir()).Statistics({{"KillsDaily", 2}, {"PlayerLevel", 0}, {"Weapon", stale}});
  ASSERT_NE(Core::WeaponsData->GetView(weapon).icon, Core::WeaponsData->GetView(stale).icon);
  ASSERT_TRUE(OpenAndWait());
  EXPECT_EQ(Find(Row(20, "Weapon"))->GetComponent<eng::Image>()->sprite, Core::WeaponsData->GetView(weapon).icon);
  ASSERT_TRUE(Click("UILeaderboards/Types/BtnLevel"));
  ASSERT_TRUE(h.RunUntil([this] { return BoardShown(); }, 3, "the level board"));
  int own = -1;
  for (int i = 0; i <= 20; ++i)
    if (Shown(Row(i)) && Shown(Row(i, "BgMine"))) own = i;
  ASSERT_GE(own, 0);
  EXPECT_EQ(TextOf(Row(own, "Value")), "3");
  EXPECT_EQ(Find(Row(own, "Weapon"))->GetComponent<eng::Image>()->sprite, Core::WeaponsData->GetView(weapon).icon);
}

TEST_F(UILeaderboardsTest, AnswersOfAnOlderRequestChangeNothing) {
  SeedBoard(5);
  ASSERT_TRUE(OpenAndWait());
  // A new pair is under way; the old pair's answers and error come late.
  ASSERT_TRUE(Click("UILeaderboards/Types/BtnScore"));
  // The press on BtnScore has started a newer pair, so one less is an id the screen no longer
  // waits for.
  const int old = board()->loadId - 1;
  eng::LeaderboardResult late;
  // With place 0 and a value of 999 this entry would head the board if the screen took it.
  late.entries.push_back({0, 999, {"someone", "Late", {}, std::nullopt, {}}});
  board()->onLeaderboardLoaded(late, old);
  board()->onMyselfLoaded({}, old);
  eng::BackendError error;
  error.report = "late failure";
  board()->onLoadError(&error, old);
  EXPECT_FALSE(Shown("UILeaderboards/LoadingError"));
  EXPECT_TRUE(Shown("UILeaderboards/LoadingText"));
  EXPECT_FALSE(h.log().Contains("late failure"));
  ASSERT_TRUE(h.RunUntil([this] { return BoardShown(); }, 3, "the board"));
  EXPECT_NE(TextOf(Row(0, "Name")), "Late");
}

TEST_F(UILeaderboardsTest, AnOwnRowAnswerWithoutAResultStillShowsTheBoard) {
  SeedBoard(2);
  // The fault hits one request for the own row; the top list is answered as usual.
  switches.client()->SetFault(eng::BackendOp::GetLeaderboardAroundPlayer, eng::BackendFault::ResultWithoutData, 1);
  ASSERT_TRUE(OpenAndWait());
  EXPECT_TRUE(Shown(Row(19)));
  EXPECT_FALSE(Shown(Row(20)));  // no own row to add
  EXPECT_FALSE(Shown("UILeaderboards/LoadingImage"));
}

TEST_F(UILeaderboardsTest, ALoadingErrorOffersARetry) {
  SeedBoard(2);
  switches.client()->SetFault(eng::BackendOp::GetLeaderboard, eng::BackendFault::Error, 1);
  // OpenAndWait would not do here, as it waits for a board that the fault holds back.
  ui->SetState(UIState::Leaderboards);
  ASSERT_TRUE(h.RunUntil([this] { return Shown("UILeaderboards/LoadingError"); }, 3, "the error"));
  EXPECT_TRUE(Shown("UILeaderboards/BtnRetry"));
  EXPECT_FALSE(Shown("UILeaderboards/Board"));
  EXPECT_FALSE(Shown("UILeaderboards/LoadingText"));
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "injected error"));
  ASSERT_TRUE(Click("UILeaderboards/BtnRetry"));
  EXPECT_FALSE(Shown("UILeaderboards/LoadingError"));
  ASSERT_TRUE(h.RunUntil([this] { return BoardShown(); }, 3, "the board"));
  // 24 is the daily value of Player 24, so the retry asked for kills by day again. The fault was
  // set for one request, which is why the second attempt succeeds.
  EXPECT_EQ(TextOf(Row(0, "Value")), "24");
}

TEST_F(UILeaderboardsTest, OtherPlayersNamesArePlainTextOnOneLine) {
  ASSERT_TRUE(OpenAndWait());
  eng::LeaderboardResult top;
  top.entries.push_back({0, 7, {"a", "<color=#FF0000>Boss</color>", {}, std::nullopt, {}}});
  top.entries.push_back({1, 6, {"b", "two\nlines\x01", {}, std::nullopt, {}}});
  top.entries.push_back({2, 5, {"c", "", {}, std::nullopt, {}}});
  top.entries.push_back({3, 4, {"d", PlayerData::kDefaultName, {}, std::nullopt, {}}});
  board()->update();
  board()->onLeaderboardLoaded(top, board()->loadId);
  board()->onMyselfLoaded({}, board()->loadId);
  eng::Text* name = Find(Row(0, "Name/Text"))->GetComponent<eng::Text>();
  EXPECT_FALSE(name->markup);
  EXPECT_EQ(name->text(), "<color=#FF0000>Boss</color>");
  EXPECT_EQ(TextOf(Row(1, "Name")), "two lines ");
  EXPECT_EQ(TextOf(Row(2, "Name")), "Player");
  EXPECT_EQ(TextOf(Row(3, "Name")), "Player");  // the default name, stored in Chinese
}

// FlagSprite is static and works on the locations alone, so no fixture or running game is needed.
TEST(UILeaderboardsFlags, OnlyTwoLettersMakeAFlag) {
  struct Case {
    std::vector<std::string> codes;
    const char* sprite;  // "" = none
  } cases[] = {
      {{"US"}, "CountriesFlags/us"}, {{"de"}, "CountriesFlags/de"}, {{"Fr", "US"}, "CountriesFlags/fr"},
      {{}, ""},                      {{""}, ""},                    {{"USA"}, ""},
      {{"U1"}, ""},                  {{"../x"}, ""},                {{".."}, ""},
      {{"u/"}, ""},                  {{"\xc3\x89"}, ""},            {{"", "US"}, ""},
  };
  // Only the first location counts: {"Fr", "US"} gives fr, and {"", "US"} gives nothing instead of
  // moving on to US. The code "\xc3\x89" is two bytes long but no pair of ASCII letters, so length
  // alone is not enough.
  for (const Case& c : cases) {
    std::vector<eng::PlayerLocation> locations;
    std::string trace;
    for (const std::string& code : c.codes) {
      locations.push_back({code});
      trace += "[" + code + "]";
    }
    SCOPED_TRACE(trace);
    auto sprite = UILeaderboards::FlagSprite(locations);
    // A missing sprite becomes "", which is how the table writes "none".
    EXPECT_EQ(sprite.value_or(""), c.sprite);
  }
}

}  // namespace
}  // namespace questtests
