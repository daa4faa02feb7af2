// The miner popup: it shows and pays what the miner holds, restarts its clock as the claim
// says, and keeps a finished run's crystals claimable.
#include "ExtrasFixture.h"

#include "data/GameSettings.h"
#include "profile/MinerManager.h"
#include "ui/UIMiner.h"

using namespace Kelvane;

namespace uitests {
namespace {

const std::string kMiner = "UIMiner/Panel/";

// Each test writes the miner's start and last claim times through balance() before Open(), because
// the crystals shown are worked out from those times.
class MinerTest : public ExtrasFixture {
 protected:
  // Length of one crystal in clock ticks, widened to 64 bits before multiplying so that whole
  // periods can be subtracted from tick times.
  int64_t period() { return static_cast<int64_t>(Core::GameSettings->Miner.restorePeriodSec) * eng::Clock::TicksPerSecond; }
  void Open() {
    ui->miner->Show();
    Settle();
  }
  bool ClaimUsable() { return eng::uitest::Find(PathOf(kMiner + "Paid/BtnClaim"))->GetComponent<eng::Button>()->IsInteractable(); }
  float FillRight() { return ui->miner->progress->anchorMax().x; }
};

// A plain TEST, since the static picture choice needs no lobby. With 4 as the second argument the
// rows sit on both sides of each band edge: 3 and 4, 13 and 14, 20 and 21. With 0 there is no
// picture and the result is -1.
TEST(MinerChestPicture, FillBandsPickThePicture) {
  const int cases[][3] = {{0, 4, 0}, {3, 4, 0}, {4, 4, 1}, {13, 4, 1}, {14, 4, 2}, {20, 4, 2}, {21, 4, 3},
                          {5, 2, 0}, {25, 1, 0}, {0, 0, -1}};
  for (const auto& c : cases) EXPECT_EQ(UIMiner::ChestSpriteIndex(c[0], c[1]), c[2]) << c[0] << " of " << c[1];
}

TEST_F(MinerTest, TheClaimPaysWhatTheMinerHoldsAndMovesItsClockOnByThatMany) {
  const int64_t now = eng::Clock::UtcNowTicks();
  balance().SetMinerStart(now - 2 * 3600 * eng::Clock::TicksPerSecond);
  // Five whole periods plus 100 s give 5 crystals and a part-grown sixth, so the remainder can be
  // followed through the claim.
  balance().SetMinerLastClaim(now - 5 * period() - 100 * eng::Clock::TicksPerSecond);
  Open();
  EXPECT_TRUE(Shown(kMiner + "Paid"));
  EXPECT_FALSE(Shown(kMiner + "Unpaid"));
  EXPECT_EQ(TextOf(kMiner + "Paid/Fill"), "5/20");
  EXPECT_NEAR(FillRight(), 0.25f, 1e-6f);
  EXPECT_EQ(TextOf(kMiner + "Paid/Timer"), "00:22:20");  // 1440 s a crystal, 100 s of it gone
  EXPECT_FALSE(Shown(kMiner + "Paid/Hand"));
  h.RunSeconds(1.1);
  // Refreshed every second while open.
  EXPECT_NE(TextOf(kMiner + "Paid/Timer"), "00:22:20");
  // Seven characters leave the last digit free: any time from 00:22:10 to 00:22:19 passes,
  // whichever frame the refresh fell on.
  EXPECT_EQ(TextOf(kMiner + "Paid/Timer").substr(0, 7), "00:22:1");

  int64_t gems = Money(MoneyType::Hard);
  int64_t lastClaim = balance().MinerLastClaim();
  ASSERT_TRUE(Click(kMiner + "Paid/BtnClaim"));
  EXPECT_EQ(Money(MoneyType::Hard), gems + 5);
  EXPECT_EQ(balance().MinerTotalCollected(), 5);
  // The clock moves on by 5 periods, not to the present, so the 100 s already grown towards the
  // next crystal are kept.
  EXPECT_EQ(balance().MinerLastClaim(), lastClaim + 5 * period());
  EXPECT_EQ(TextOf(kMiner + "Paid/Fill"), "0/20");
  EXPECT_FALSE(ClaimUsable());
  Settle();
  EXPECT_TRUE(Shown("UIRewardPopup"));
}

TEST_F(MinerTest, AFullChestRestartsTheClockFromTheClaim) {
  const int64_t now = eng::Clock::UtcNowTicks();
  balance().SetMinerStart(now - 60 * eng::Clock::TicksPerSecond);
  balance().SetMinerLastClaim(0);  // a new run starts full
  Open();
  EXPECT_EQ(TextOf(kMiner + "Paid/Fill"), "20/20");
  EXPECT_EQ(TextOf(kMiner + "Paid/Timer"), "Full");
  EXPECT_TRUE(Shown(kMiner + "Paid/Hand"));
  EXPECT_EQ(ui->miner->chestImage->sprite, "miner_chest_3");
  ASSERT_TRUE(Click(kMiner + "Paid/BtnClaim"));
  // Moving on by 20 periods from 0 would leave the chest full again at once, so a full claim sets
  // the clock to now. One second of tolerance covers the time between the claim and this reading.
  EXPECT_NEAR(static_cast<double>(balance().MinerLastClaim() - eng::Clock::UtcNowTicks()), 0.0,
              static_cast<double>(eng::Clock::TicksPerSecond));
  EXPECT_EQ(balance().MinerTotalCollected(), 20);
}

TEST_F(MinerTest, AFinishedRunStillPaysItsCrystalsAndNoRunPaysNothing) {
  const int64_t now = eng::Clock::UtcNowTicks();
  // No run ever started: nothing to take.
  Open();
  EXPECT_TRUE(Shown(kMiner + "Unpaid"));
  EXPECT_FALSE(Shown(kMiner + "Paid"));
  int64_t gems = Money(MoneyType::Hard);
  // Called directly because the paid panel with its button is hidden in this state.
  ui->miner->Claim();
  EXPECT_EQ(Money(MoneyType::Hard), gems);
  ui->miner->Hide();

  // A run that ended an hour ago with three crystals never collected.
  balance().SetMinerStart(now - 9 * 3600 * eng::Clock::TicksPerSecond);
  // 17 collected plus the 3 periods since the last claim make the full 20.
  balance().SetMinerTotalCollected(17);
  balance().SetMinerLastClaim(now - 3 * period());
  ASSERT_FALSE(Core::MinerManager->IsActive());
  Open();
  EXPECT_TRUE(Shown(kMiner + "Paid"));
  EXPECT_EQ(TextOf(kMiner + "Paid/Fill"), "3/20");
  ASSERT_TRUE(Click(kMiner + "Paid/BtnClaim"));
  EXPECT_EQ(Money(MoneyType::Hard), gems + 3);
  h.RunFrames(1);
  // Refreshes by hand instead of waiting for the one-second update; with all 20 collected the
  // popup falls back to the unpaid panel.
  ui->miner->updateUI();
  EXPECT_TRUE(Shown(kMiner + "Unpaid"));
}

TEST_F(MinerTest, ScreenshotsOfTheMinerInEnglishAndChinese) {
  const int64_t now = eng::Clock::UtcNowTicks();
  balance().SetMinerStart(now - 3600 * eng::Clock::TicksPerSecond);
  balance().SetMinerLastClaim(now - 8 * period() - 600 * eng::Clock::TicksPerSecond);
  Open();
  // The picture shows the bar filled, the timer's text and the claim button's label.
  EXPECT_GT(ObjectInk(kMiner + "Paid/Fill"), 50);
  EXPECT_GT(Ink(kMiner + "Paid/Timer"), 50);
  EXPECT_GT(Ink(kMiner + "Paid/BtnClaim"), 50);
  const std::string en = Shot("miner_en");
  ASSERT_FALSE(en.empty());
  // In Chinese the label reads otherwise, and is still there.
  SetLanguage(Localization::PseudoLanguage::ChineseCN);
  const std::string zh = Shot("miner_zh");
  ASSERT_FALSE(zh.empty());
  EXPECT_GT(Ink(kMiner + "Paid/BtnClaim"), 50);
  EXPECT_GT(Differing(en, zh, kMiner + "Paid/BtnClaim"), 50);
}

}  // namespace
}  // namespace uitests
