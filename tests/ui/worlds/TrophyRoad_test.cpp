// The trophy road: claims strictly in order on both tracks, the VIP track claimed from its start
// once unlocked, the attention test, the glide to the next reward, and short content.
#include <string>
#include <vector>

#include "WorldsFixture.h"
#include "ui/UIGameWorlds.h"
#include "ui/UIRewardPopup.h"
#include "ui/UITrophyRoad.h"

namespace worldstests {
namespace {

// These tests drive the trophy road through its real buttons and check the saved counters, the
// money and what each slot shows. Each track keeps one count of rewards taken, which is also the
// road-wide index of the next one to claim: a count of 4 means that arena 4 is next, the first
// slot of column 1. The tests set progress and counts first, then call open() and press slots.
// SetProgress takes a league and the arenas completed in it, and arenas of earlier leagues count
// as complete.
class TrophyRoadTest : public WorldsFixture {
 protected:
  void open() {
    ui->SetState(UIState::Lobby);
    ui->trophyRoad->Show();
    Settle();
  }
  // Column `i` of the road (in campaign order) and its slot paths.
  TrophyRoadWorld* column(size_t i) { return ui->trophyRoad->worldsUIs.at(i).get(); }
  // The tests drop this result and judge a press by the balance instead. at() throws on a slot
  // that does not exist, so a wrong index cannot pass as a refused press.
  bool press(TrophyRoadWorld::Track& t, size_t i) { return t.buttons.at(i)->Press(); }
  // Hides until the popup reports itself inactive, so one call is enough however many times Hide
  // is needed.
  void closeRewardPopups() {
    while (ui->rewardPopup->Active()) ui->rewardPopup->Hide();
  }
  // Indexed across the whole road, not per column: with four arenas in column 0, entry 5 is slot 1
  // of column 1.
  const std::vector<Reward>& freeRewards() { return Core::GameData->TrophyRoad.freeRewards; }
};

TEST_F(TrophyRoadTest, TheRoadHasAColumnPerWorldAndASlotPerArena) {
  open();
  // Fatal on a mismatch, since the loop below reaches for columns 0 to 8.
  ASSERT_EQ(ui->trophyRoad->worldsUIs.size(), 9u);
  int start = 0;
  for (size_t i = 0; i < 9; ++i) {
    TrophyRoadWorld* c = column(i);
    // The running sum of arena counts turns a column's slot into a road-wide index: start index
    // plus slot.
    EXPECT_EQ(c->rewardStartIndex, start);
    // Three columns make a league: 0 to 2 are league 0, and column 8 gives 8 / 3 = 2.
    EXPECT_EQ(c->leagueIndex, static_cast<int>(i / 3));
    EXPECT_FLOAT_EQ(eng::RectTransform::Of(c->gameObject())->width(), 4 * TrophyRoadWorld::kArenaWidth);
    start += static_cast<int>(c->data.arenas.size());
  }
  // A money reward shows its amount, an item its picture on its quality.
  TrophyRoadWorld* first = column(0);
  EXPECT_EQ(freeRewards()[0].type, RewardType::MoneySoft);
  EXPECT_TRUE(first->free.names[0]->gameObject()->activeSelf());
  EXPECT_EQ(first->free.names[0]->text(), std::to_string(freeRewards()[0].number));
  EXPECT_FALSE(first->free.icons[0]->gameObject()->activeSelf());
  EXPECT_EQ(first->free.moneyIcons[0]->sprite, "coin_small");
  TrophyRoadWorld* second = column(1);
  EXPECT_EQ(freeRewards()[5].type, RewardType::SkinUnlock);
  EXPECT_TRUE(second->free.icons[1]->gameObject()->activeSelf());
  EXPECT_TRUE(second->free.quality[1]->gameObject()->activeSelf());
  EXPECT_FALSE(second->free.names[1]->gameObject()->activeSelf());
  EXPECT_FALSE(first->firstArenaRomb->activeSelf());
  EXPECT_TRUE(second->firstArenaRomb->activeSelf());
}

TEST_F(TrophyRoadTest, FreeRewardsAreClaimedStrictlyInOrder) {
  // Five completed arenas are 0 to 4. Arena 4 is therefore complete, and its first press below is
  // refused for its order alone.
  SetProgress(0, 5);
  balance().SetTrophyRoadLastFreeRewardTaken(3);
  open();
  const int64_t soft = Core::Player.GetMoney(MoneyType::Soft);
  // Arena 4 (second world's first) comes after arena 3: nothing yet.
  press(column(1)->free, 0);
  EXPECT_EQ(balance().TrophyRoadLastFreeRewardTaken(), 3);
  EXPECT_FALSE(ui->rewardPopup->Active());
  // Arena 3 pays.
  EXPECT_TRUE(column(0)->free.lights[3]->activeSelf());
  press(column(0)->free, 3);
  EXPECT_EQ(balance().TrophyRoadLastFreeRewardTaken(), 4);
  EXPECT_EQ(Core::Player.GetMoney(MoneyType::Soft), soft + freeRewards()[3].number);
  EXPECT_TRUE(ui->rewardPopup->Active());
  EXPECT_TRUE(column(0)->free.taken[3]->activeSelf());
  EXPECT_FALSE(column(0)->free.lights[3]->activeSelf());
  // The claim moves the light on without reopening the screen: the count is now 4, and arena 4 is
  // complete.
  EXPECT_TRUE(column(1)->free.lights[0]->activeSelf());
  closeRewardPopups();
  // A reward taken already, and one of an arena not complete, pay nothing.
  press(column(0)->free, 3);
  // This is arena 5, which five completed arenas do not reach; with the count at 4 it is not next
  // in order either.
  press(column(1)->free, 1);
  EXPECT_EQ(balance().TrophyRoadLastFreeRewardTaken(), 4);
  // VIP rewards need the VIP track.
  press(column(0)->vip, 0);
  EXPECT_EQ(balance().TrophyRoadLastVipRewardTaken(), 0);
}

TEST_F(TrophyRoadTest, UnlockingVipLightsTheVipTrackFromItsStart) {
  // Ten arenas are complete and their free rewards taken, so just the VIP track has anything left
  // to claim.
  SetProgress(0, 10);
  balance().SetTrophyRoadLastFreeRewardTaken(10);
  open();
  for (size_t c = 0; c < 3; ++c)
    for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(column(c)->vip.lights[i]->activeSelf());
  EXPECT_FLOAT_EQ(column(0)->vipGroup->alpha, TrophyRoadWorld::kClosedVipAlpha);
  EXPECT_FLOAT_EQ(ui->trophyRoad->vipLine->alpha, UITrophyRoad::kClosedVipLineAlpha);
  EXPECT_TRUE(Shown("UITrophyRoad/BtnActivateVip"));
  balance().SetVipActive(true);
  // Announces the changed balance to the road, which is still open; the checks below expect it to
  // update in place.
  Core::Player.CallOnChanged(PlayerDataField::Balance);
  EXPECT_TRUE(column(0)->vip.lights[0]->activeSelf());
  EXPECT_FALSE(column(0)->vip.lights[1]->activeSelf());
  EXPECT_FLOAT_EQ(column(0)->vipGroup->alpha, 1.0f);
  EXPECT_FLOAT_EQ(ui->trophyRoad->vipLine->alpha, 1.0f);
  EXPECT_FALSE(Shown("UITrophyRoad/BtnActivateVip"));
  // Arena 1 is complete and VIP is open, but the VIP count is 0, so slot 0 has to be claimed
  // first.
  press(column(0)->vip, 1);
  EXPECT_EQ(balance().TrophyRoadLastVipRewardTaken(), 0);
  // Read before the claim so that the difference can be checked. This relies on VIP reward 0 being
  // hard money.
  const int64_t hard = Core::Player.GetMoney(MoneyType::Hard);
  press(column(0)->vip, 0);
  EXPECT_EQ(balance().TrophyRoadLastVipRewardTaken(), 1);
  EXPECT_EQ(Core::Player.GetMoney(MoneyType::Hard), hard + Core::GameData->TrophyRoad.vipRewards[0].number);
  EXPECT_TRUE(column(0)->vip.taken[0]->activeSelf());
  EXPECT_TRUE(column(0)->vip.lights[1]->activeSelf());
}

TEST_F(TrophyRoadTest, PastLeaguesCountAsComplete) {
  // League 1 with nothing completed in it: the twelve arenas of league 0 count as done, and column
  // 3 starts the current league.
  SetProgress(1, 0);
  balance().SetTrophyRoadLastFreeRewardTaken(0);
  open();
  EXPECT_TRUE(column(0)->progress[0]->gameObject()->activeSelf());
  press(column(0)->free, 0);
  EXPECT_EQ(balance().TrophyRoadLastFreeRewardTaken(), 1);
  // The current league's first arena is not complete.
  EXPECT_FALSE(column(3)->progress[0]->gameObject()->activeSelf());
}

TEST_F(TrophyRoadTest, HasNotTakenRewards) {
  struct Case {
    const char* name;
    // Here y is the number of free rewards taken and x the number of VIP rewards taken. In the
    // past-league case, 12 arenas are complete and 5 rewards taken, so arena 5 is still waiting.
    int league, completed, y, x;
    bool vip;
    bool expected;
  };
  const Case cases[] = {
      {"nothing complete", 0, 0, 0, 0, false, false},
      {"arena 0 complete, its reward untaken", 0, 1, 0, 0, false, true},
      {"arena 0 complete and taken", 0, 1, 1, 0, false, false},
      {"the first incomplete arena comes before any untaken reward", 0, 3, 3, 0, false, false},
      {"VIP untaken on a complete arena", 0, 1, 1, 0, true, true},
      {"VIP untaken but VIP closed", 0, 1, 1, 0, false, false},
      {"VIP taken too", 0, 1, 1, 1, true, false},
      {"a past league's reward", 1, 0, 5, 5, false, true},
      {"everything taken", 2, 12, 36, 36, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All five values are set anew for each case, so nothing carries over from the one before.
    SetProgress(c.league, c.completed);
    balance().SetTrophyRoadLastFreeRewardTaken(c.y);
    balance().SetTrophyRoadLastVipRewardTaken(c.x);
    balance().SetVipActive(c.vip);
    EXPECT_EQ(UITrophyRoad::HasNotTakenRewards(), c.expected);
  }
}

TEST_F(TrophyRoadTest, TheViewGlidesToTheNextRewardAndStops) {
  SetProgress(0, 9);
  balance().SetTrophyRoadLastFreeRewardTaken(8);
  // Starts at the far left, so that reaching arena 8 takes a real glide.
  ui->trophyRoad->scroll->SetHorizontalNormalizedPosition(0);
  open();
  ASSERT_TRUE(ui->trophyRoad->targetItem());
  // Arena 8 is slot 0 of column 2 (4 + 4 + 0). The target is cleared when the glide ends, so it
  // has to be checked before the wait.
  EXPECT_EQ(ui->trophyRoad->targetItem(), column(2)->progress[0].get());
  ASSERT_TRUE(h.RunUntil([&] { return !ui->trophyRoad->targetItem(); }, 5, "the glide's end"));
  const float middle = eng::UiScreen::Size().x * 0.5f;
  EXPECT_NEAR(eng::RectTransform::Of(column(2)->free.buttons[0]->gameObject())->WorldRect().center().x, middle, 2);
}

// Wherever the glide ends, no league header (its VIP and free tags) is left cut by the view's
// left edge: it stands whole in view or not at all.
TEST_F(TrophyRoadTest, TheGlideLeavesNoLeagueHeaderCut) {
  for (int done : {1, 2, 5, 9}) {
    SCOPED_TRACE(done);
    SetProgress(0, done);
    balance().SetTrophyRoadLastFreeRewardTaken(done - 2);
    ui->trophyRoad->scroll->SetHorizontalNormalizedPosition(0);
    open();
    ASSERT_TRUE(h.RunUntil([&] { return !ui->trophyRoad->targetItem(); }, 5, "the glide's end"));
    const eng::Rect view = eng::RectTransform::Of(ui->trophyRoad->scroll->gameObject())->WorldRect();
    for (const auto& child : ui->trophyRoad->layout->gameObject()->children()) {
      if (!child->GetComponent<TrophyRoadLeague>()) continue;
      const eng::Rect r = eng::RectTransform::Of(child.get())->WorldRect();
      EXPECT_FALSE(r.x < view.x - 1 && r.x + r.width > view.x + 1) << r.x << " .. " << r.x + r.width;
    }
    ui->trophyRoad->Hide();
  }
}

// The last reward cannot be centred: the view stops at the strip's end, not past it.
TEST_F(TrophyRoadTest, TheGlideStopsAtTheStripsEnd) {
  // All 36 arenas are complete and 35 rewards taken, which leaves index 35: column 8 starts at 32,
  // so slot 3.
  SetProgress(2, 12);
  balance().SetTrophyRoadLastFreeRewardTaken(35);
  ui->trophyRoad->scroll->SetHorizontalNormalizedPosition(0.5f);
  open();
  ASSERT_EQ(ui->trophyRoad->targetItem(), column(8)->progress[3].get());
  ASSERT_TRUE(h.RunUntil([&] { return !ui->trophyRoad->targetItem(); }, 5, "the glide's end"));
  h.RunFrames(2);
  EXPECT_FLOAT_EQ(ui->trophyRoad->scroll->horizontalNormalizedPosition(), 1.0f);
  const float right = eng::RectTransform::Of(ui->trophyRoad->scroll->gameObject())->WorldRect().xMax();
  // The content's right edge meets the view's right edge, so no gap opens after the last column.
  EXPECT_NEAR(eng::RectTransform::Of(ui->trophyRoad->layout->gameObject())->WorldRect().xMax(), right, 0.5f);
}

TEST_F(TrophyRoadTest, TheWorldNameStartsAtItsColumnAndItsLinesFillTheRest) {
  open();
  h.RunFrames(3);
  TrophyRoadWorld* c = column(0);
  eng::RectTransform* column = eng::RectTransform::Of(c->gameObject());
  eng::RectTransform* name = eng::RectTransform::Of(c->worldName->gameObject());
  const float scale = column->WorldRect().width / column->width();  // screen pixels per unit
  // On screen with the world's first arena, whatever the column's width (a centred name sat
  // past the screen's edge in a long column).
  EXPECT_NEAR((name->WorldRect().x - column->WorldRect().x) / scale, TrophyRoadWorld::kTitleLeft, 0.5f);
  EXPECT_NEAR(c->worldLines[0]->width(),
              TrophyRoadWorld::kTitleLeft - TrophyRoadWorld::kLineGap - TrophyRoadWorld::kLineMargin, 0.5f);
  EXPECT_NEAR(c->worldLines[1]->width(),
              column->width() - TrophyRoadWorld::kTitleLeft - name->width() - TrophyRoadWorld::kLineGap -
                  TrophyRoadWorld::kLineMargin,
              0.5f);
  EXPECT_FLOAT_EQ(c->worldLines[0]->anchoredPosition().x, -TrophyRoadWorld::kLineGap);
  EXPECT_FLOAT_EQ(c->worldLines[1]->anchoredPosition().x, TrophyRoadWorld::kLineGap);
}

// Content with fewer rewards than arenas is refused at start-up; should it reach the road anyway,
// the arenas without a reward show an empty slot and pay nothing.
TEST_F(TrophyRoadTest, ArenasWithoutARewardPayNothing) {
  SetProgress(2, 12);
  auto& road = Core::GameData->TrophyRoad;
  // A copy, because road refers to the shared game data and the resize below changes it for
  // everyone.
  const TrophyRoadData kept = road;
  // Indexes 0 to 33 remain. Slot 2 of column 8 is 32 + 2 = 34: complete and next in order, so the
  // missing reward alone stops the claim.
  road.freeRewards.resize(34);
  balance().SetTrophyRoadLastFreeRewardTaken(34);
  open();
  press(column(8)->free, 2);
  EXPECT_EQ(balance().TrophyRoadLastFreeRewardTaken(), 34);
  EXPECT_FALSE(UITrophyRoad::HasNotTakenRewards());
  // The checks above are EXPECTs, which do not leave the test on failure, so a failed one still
  // reaches this restore.
  road = kept;
}

}  // namespace
}  // namespace worldstests
