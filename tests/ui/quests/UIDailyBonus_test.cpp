// The daily-bonus popup: a five-day cycle over day changes of the UTC clock, one first reward
// a day, the ad reward paid once per day however often the ad answers, the network-date check
// (a failed check pays nothing), the openings' throttles and the lobby's attention mark.
#include <stdexcept>
#include <string>
#include <vector>

#include "QuestsFixture.h"
#include "bridge/Ek_ENENT.h"
#include "core/TimeManager.h"
#include "harness/KilledDevice.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/sdk/PublisherSdk.h"
#include "ui/EquipTutorial.h"
#include "ui/UIAdsLoading.h"
#include "ui/UIDailyBonus.h"

using namespace Kelvane;
using eng::sdk::PublisherSdk;

namespace questtests {
namespace {

const std::string kPanel = "UIDailyBonus/Panel/";
constexpr int64_t kDay = eng::Clock::TicksPerDay;

class UIDailyBonusTest : public QuestsFixture {
 protected:
  void SetUp() override {
    QuestsFixture::SetUp();
    Core::GameData->DailyBonusRewards.clear();
    for (int i = 1; i <= 5; ++i) Core::GameData->DailyBonusRewards.push_back(Reward{RewardType::MoneySoft, 100 * i, 0});
    balance().SetLevel(3);
    popup = ui->dailyBonus.get();
    popup->onShow.Add([this] { ++shows; });
  }
  std::string Cell(int k, const std::string& part = "") {
    return kPanel + "Day" + std::to_string(k) + (part.empty() ? "" : "/" + part);
  }
  // The lobby's button, after more than the button's throttle.
  void OpenByButton() {
    h.RunSeconds(1.1);
    popup->TriggerBtnShow();
    Settle();
    ASSERT_TRUE(Shown("UIDailyBonus"));
  }
  void CloseAndWaitADay() {
    popup->Hide();
    DismissRewards();
    eng::Clock::AdvanceTicks(kDay);
  }
  std::string First() { return eng::PlayerPrefs::GetString(UIDailyBonus::kFirstStatusKey, "00000"); }
  std::string Second() { return eng::PlayerPrefs::GetString(UIDailyBonus::kSecondStatusKey, "00000"); }
  int taken() { return balance().Timers().d; }
  // The cells' buttons that a player sees: "C" claim, "A" again, "." none.
  std::string Buttons() {
    std::string out;
    for (int k = 0; k < 5; ++k)
      out += Shown(Cell(k, "BtnCollect")) ? 'C' : Shown(Cell(k, "BtnAgain")) ? 'A' : '.';
    return out;
  }
  UIDailyBonus* popup = nullptr;
  int shows = 0;
};

TEST_F(UIDailyBonusTest, FiveClaimsOnFiveDaysThenTheCycleStartsAgain) {
  const char* buttons[] = {"C....", "AC...", "AAC..", "AAAC.", "AAAAC"};
  for (int day = 0; day < 5; ++day) {
    SCOPED_TRACE(day);
    OpenByButton();
    EXPECT_EQ(popup->currentDayIndex, day);
    EXPECT_TRUE(Shown(Cell(day, "Current")));
    EXPECT_EQ(TextOf(Cell(day, "DayLabel")), "Day " + std::to_string(day + 1));
    EXPECT_EQ(TextOf(Cell(day, "Amount")), std::to_string(100 * (day + 1)));
    EXPECT_EQ(Buttons(), buttons[day]);
    const int64_t before = coins();
    ASSERT_TRUE(Click(Cell(day, "BtnCollect")));
    EXPECT_EQ(coins(), before + 100 * (day + 1));
    EXPECT_EQ(taken(), day + 1);
    EXPECT_EQ(First().substr(0, static_cast<size_t>(day + 1)), std::string(static_cast<size_t>(day + 1), '1'));
    // Claimed: the day shows its mark and offers only the ad reward, and no other day can be
    // claimed today, not even through the handlers.
    EXPECT_TRUE(Shown(Cell(day, "Taken")));
    EXPECT_FALSE(Shown(Cell(day, "BtnCollect")));
    for (int k = 0; k < 5; ++k) popup->collect(k);
    h.RunSeconds(1.1);  // the refresh after the claim
    EXPECT_EQ(coins(), before + 100 * (day + 1));
    EXPECT_EQ(taken(), day + 1);
    EXPECT_EQ(Buttons().find('C'), std::string::npos);
    CloseAndWaitADay();
  }
  // The sixth day: both strings open again and the first day is current.
  popup->TriggerBtnShow();
  Settle();
  EXPECT_EQ(First(), "00000");
  EXPECT_EQ(Second(), "00000");
  EXPECT_EQ(eng::PlayerPrefs::GetInt(UIDailyBonus::kCheckDayKey, -1), 5);
  EXPECT_EQ(popup->currentDayIndex, 0);
  EXPECT_EQ(Buttons(), "C....");
  const int64_t before = coins();
  ASSERT_TRUE(Click(Cell(0, "BtnCollect")));
  EXPECT_EQ(coins(), before + 100);
  EXPECT_EQ(taken(), 6);
  // Every claim asked the time server once.
  EXPECT_EQ(timeRequests.size(), 6u);
}

TEST_F(UIDailyBonusTest, TheAdRewardIsPaidOncePerDayHoweverOftenTheAdAnswers) {
  PublisherSdk::SetMode(eng::sdk::AdsMode::Raw);
  OpenByButton();
  ASSERT_TRUE(Click(Cell(0, "BtnCollect")));
  h.RunSeconds(2.5);  // past the refresh and the ad bridge's lock
  DismissRewards();
  const int64_t before = coins();
  PublisherSdk::ClearCalls();
  ASSERT_TRUE(Click(Cell(0, "BtnAgain")));
  ASSERT_EQ(PublisherSdk::CallCount("showRewardAd"), 1);
  EXPECT_EQ(PublisherSdk::Calls()[0].args, std::vector<std::string>{Ek_ENENT::DoubleReward});
  EXPECT_FALSE(ui->dailyBonus->collectNextDayBtns[0]->interactable());  // until the ad answers
  for (int i = 0; i < 2; ++i) {
    PublisherSdk::Send(PublisherSdk::AnswerText("onReward", "", 2));
    h.RunFrames(1);
  }
  EXPECT_EQ(coins(), before + 100);
  EXPECT_EQ(Second(), "10000");
  EXPECT_FALSE(Shown(Cell(0, "BtnAgain")));
  EXPECT_EQ(taken(), 1);  // the ad reward does not count as a day

  // A door that answers twice on its own (whatever the bridge does) pays once too.
  CloseAndWaitADay();
  OpenByButton();
  ASSERT_TRUE(Click(Cell(1, "BtnCollect")));
  h.RunSeconds(1.1);
  DismissRewards();
  int requests = 0;
  UIAdsLoading::ShowReward = [&](const std::string&, UIAdsLoading::Action onReward) {
    ++requests;
    onReward();
    onReward();
  };
  const int64_t mid = coins();
  ASSERT_TRUE(Click(Cell(1, "BtnAgain")));
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(coins(), mid + 200);
  EXPECT_EQ(Second(), "11000");
  EXPECT_FALSE(Click(Cell(1, "BtnAgain")));
  EXPECT_EQ(requests, 1);
  popup->collectSecond(1);
  popup->collectSecond(0);
  EXPECT_EQ(coins(), mid + 200);
}

TEST_F(UIDailyBonusTest, AFailedDateCheckPaysNothingAndTheButtonWorksAgain) {
  OpenByButton();
  EXPECT_FALSE(Shown(kPanel + "Error"));
  const int64_t before = coins();
  for (TimeServer mode : {TimeServer::Down, TimeServer::OtherDate}) {
    SCOPED_TRACE(static_cast<int>(mode));
    SetTimeServer(mode);
    ASSERT_TRUE(Click(Cell(0, "BtnCollect")));
    EXPECT_TRUE(Shown(kPanel + "Error"));
    EXPECT_TRUE(ui->dailyBonus->collectBtns[0]->interactable());
    EXPECT_EQ(coins(), before);
    EXPECT_EQ(taken(), 0);
    EXPECT_EQ(First(), "00000");
  }
  // The check passes again: the same button pays, and the error goes.
  SetTimeServer(TimeServer::SameDate);
  ASSERT_TRUE(Click(Cell(0, "BtnCollect")));
  EXPECT_FALSE(Shown(kPanel + "Error"));
  EXPECT_EQ(coins(), before + 100);
  h.RunSeconds(2.5);
  DismissRewards();
  // The ad reward after a failed check: nothing paid, the button usable again.
  UIAdsLoading::ShowReward = [](const std::string&, UIAdsLoading::Action onReward) { onReward(); };
  SetTimeServer(TimeServer::Down);
  ASSERT_TRUE(Click(Cell(0, "BtnAgain")));
  EXPECT_TRUE(Shown(kPanel + "Error"));
  EXPECT_TRUE(ui->dailyBonus->collectNextDayBtns[0]->interactable());
  EXPECT_EQ(coins(), before + 100);
  EXPECT_EQ(Second(), "00000");
}

TEST_F(UIDailyBonusTest, MarksOutOfStepWithTheCountOfferOnlyTheCurrentDay) {
  // The record came back from the cloud with three days taken; this device's marks say none.
  balance().Timers().d = 3;
  balance().Timers().l = TimeManager::GetDayId(eng::Clock::UtcNowTicks() - kDay);
  OpenByButton();
  EXPECT_EQ(popup->currentDayIndex, 3);
  EXPECT_EQ(Buttons(), "...C.");
  const int64_t before = coins();
  for (int k = 0; k < 3; ++k) popup->collect(k);  // the days behind: nothing
  EXPECT_EQ(coins(), before);
  ASSERT_TRUE(Click(Cell(3, "BtnCollect")));
  for (int k = 0; k < 5; ++k) popup->collect(k);  // a second claim the same day: nothing
  EXPECT_EQ(coins(), before + 400);
  EXPECT_EQ(taken(), 4);
}

TEST_F(UIDailyBonusTest, AGrantThatFailsHalfWayIsNeverPaidAgain) {
  OpenByButton();
  auto show = PlayerData::ShowRewardPopup;
  PlayerData::ShowRewardPopup = [](const Reward&) { throw std::runtime_error("the popup failed"); };
  const int64_t before = coins();
  EXPECT_ANY_THROW(popup->collect(0));
  PlayerData::ShowRewardPopup = show;
  EXPECT_EQ(coins(), before + 100);  // applied before the popup failed
  popup->collect(0);
  popup->TriggerBtnShow();
  h.RunSeconds(1.1);
  popup->collect(0);
  EXPECT_EQ(coins(), before + 100);
  EXPECT_EQ(taken(), 1);
  EXPECT_EQ(First(), "10000");
}

// A process killed right after a claim (the debounced save not yet run) leaves on the device
// the reward with its mark, for the first reward and for the ad reward.
TEST_F(UIDailyBonusTest, AKillRightAfterAClaimLeavesTheRewardWithItsMark) {
  PublisherSdk::SetMode(eng::sdk::AdsMode::Raw);
  OpenByButton();
  const int64_t before = coins();
  ASSERT_TRUE(Click(Cell(0, "BtnCollect")));
  {
    kvtest::KilledDevice device(h.dataDir());
    EXPECT_EQ(device.prefString(UIDailyBonus::kFirstStatusKey, "00000"), "10000");
    EXPECT_EQ(device.money(MoneyType::Soft), before + 100);
    EXPECT_EQ(device.record().NewBalance().Timers().d, 1);
  }
  h.RunSeconds(2.5);  // past the refresh and the ad bridge's lock
  DismissRewards();
  ASSERT_TRUE(Click(Cell(0, "BtnAgain")));
  PublisherSdk::Send(PublisherSdk::AnswerText("onReward", "", 2));
  h.RunFrames(1);
  ASSERT_EQ(Second(), "10000");
  kvtest::KilledDevice device(h.dataDir());
  EXPECT_EQ(device.prefString(UIDailyBonus::kSecondStatusKey, "00000"), "10000");
  EXPECT_EQ(device.money(MoneyType::Soft), before + 200);
}

// A device that an older version left with the day's mark but without its reward and count
// (killed between the two writes) offers the day again and pays it once; the next day follows.
TEST_F(UIDailyBonusTest, AMarkWithoutItsRewardDoesNotLockTheCycle) {
  eng::PlayerPrefs::SetString(UIDailyBonus::kFirstStatusKey, "10000");
  OpenByButton();
  EXPECT_EQ(Buttons(), "C....");
  const int64_t before = coins();
  ASSERT_TRUE(Click(Cell(0, "BtnCollect")));
  popup->collect(0);
  EXPECT_EQ(coins(), before + 100);
  EXPECT_EQ(taken(), 1);
  CloseAndWaitADay();
  OpenByButton();
  EXPECT_EQ(Buttons(), "AC...");
}

TEST_F(UIDailyBonusTest, OpeningsAreThrottled) {
  // The button twice within a second opens the popup once.
  popup->TriggerBtnShow();
  popup->Hide();
  popup->TriggerBtnShow();
  Settle();
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(popup->checksNumber, 1);
  EXPECT_FALSE(popup->Active());
  // The automatic opening within 600 s of any passing opening does nothing, not even take the
  // time; later it takes the time (and, the clock service never confirming it, opens nothing).
  popup->TIME = 42;
  popup->Trigger();
  EXPECT_EQ(popup->TIME, 42);
  EXPECT_EQ(popup->checksNumber, 1);
  h.RunSeconds(601);
  popup->Trigger();
  EXPECT_NE(popup->TIME, 42);
  EXPECT_EQ(popup->checksNumber, 2);
  EXPECT_FALSE(popup->Active());
  // Neither opening works for a player of level 0, nor the automatic one during the equip
  // tutorial.
  h.RunSeconds(601);
  ui->EquipTutorial->IsActive = true;
  popup->Trigger();
  ui->EquipTutorial->IsActive = false;
  balance().SetLevel(0);
  popup->Trigger();
  popup->TriggerBtnShow();
  EXPECT_EQ(popup->checksNumber, 2);
}

TEST_F(UIDailyBonusTest, TheAttentionMarkFollowsWhatIsOpen) {
  EXPECT_TRUE(popup->showRedPoint());  // today's reward
  OpenByButton();
  ASSERT_TRUE(Click(Cell(0, "BtnCollect")));
  EXPECT_TRUE(popup->showRedPoint());  // the ad reward of the day
  UIAdsLoading::ShowReward = [](const std::string&, UIAdsLoading::Action onReward) { onReward(); };
  h.RunSeconds(1.1);
  DismissRewards();
  ASSERT_TRUE(Click(Cell(0, "BtnAgain")));
  EXPECT_FALSE(popup->showRedPoint());
  eng::Clock::AdvanceTicks(kDay);
  EXPECT_TRUE(popup->showRedPoint());
  Core::GameData->DailyBonusRewards.clear();
  EXPECT_FALSE(popup->showRedPoint());
}

TEST_F(UIDailyBonusTest, ShortOrUnreadableStatusTextsCountAsOpen) {
  const std::string key = UIDailyBonus::kFirstStatusKey;
  struct Case {
    const char* stored;
    int index;
    bool open;
  } cases[] = {{"1", 0, false}, {"1", 3, true}, {"x1z", 0, true}, {"x1z", 1, false}, {"", 2, true}, {"11111", -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " @" + std::to_string(c.index));
    eng::PlayerPrefs::SetString(key, c.stored);
    EXPECT_EQ(UIDailyBonus::GetStatusByIndex(c.index, key), c.open);
  }
  // Marking a day past the end of the text lengthens it (seven rewards need seven places).
  eng::PlayerPrefs::SetString(key, "1");
  UIDailyBonus::SetStatusByIndex(6, key);
  EXPECT_EQ(First(), "1000001");
  EXPECT_EQ(UIDailyBonus::GetCurrentDayIndex(key), 1);
  eng::PlayerPrefs::SetString(key, "111");
  EXPECT_EQ(UIDailyBonus::GetDailyRewardIndex(), 3);
}

}  // namespace
}  // namespace questtests
