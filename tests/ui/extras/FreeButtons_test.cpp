// The free-currency buttons: their countdown texts, the pickup limits over time, what each pays
// and how often; the social page reward.
#include "ExtrasFixture.h"

#include <climits>

#include "bridge/Ek_ENENT.h"
#include "core/TimeManager.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "platform/device/Device.h"
#include "ui/Timer.h"

using namespace Kelvane;
using State = FreeMoneyButton::ButtonState;

namespace uitests {
namespace {

constexpr int64_t kSecond = eng::Clock::TicksPerSecond;

TEST(CountdownTexts, FreeButtonsPadEveryNumberAndDropTheHourBelowOneHourOffersPadOnlyMinutesAndSeconds) {
  struct Case {
    int64_t seconds;
    const char* free;
    const char* offer;
  };
  const Case cases[] = {
      {5 * 3600 + 3 * 60 + 7, "05h 03m 07s", "5h 03m 07s"},
      {3599, "59m 59s", "0h 59m 59s"},
      {3600, "01h 00m 00s", "1h 00m 00s"},
      {61, "01m 01s", "0h 01m 01s"},
      {47 * 3600 + 59 * 60 + 59, "47h 59m 59s", "47h 59m 59s"},
      {0, "00m 00s", "0h 00m 00s"},
      {-90, "00m 00s", "0h 00m 00s"},
  };
  for (const Case& c : cases) {
    // Part of a second does not count: 7.9 s left read 7 s.
    int64_t ticks = c.seconds * kSecond + (c.seconds > 0 ? 9 * kSecond / 10 : 0);
    EXPECT_EQ(FreeButtonCountdownText(ticks), c.free) << c.seconds;
    EXPECT_EQ(OfferCountdownText(ticks), c.offer) << c.seconds;
  }
}

class FreeButtonsTest : public ExtrasFixture {};

TEST_F(FreeButtonsTest, HardButtonPaysOncePerAdAndItsLimitsCountDownOnTheClock) {
  const CaseSettings& cs = Core::GameData->CaseSettings;
  ASSERT_EQ(cs.advHardNumber, 3);
  const std::string path = std::string(kHost) + "FreeHardButton";
  EXPECT_EQ(hard->state, State::Active);
  EXPECT_EQ(TextOf(path + "/Value"), "5");
  EXPECT_TRUE(Shown(path + "/Free"));
  EXPECT_FALSE(Shown(path + "/Timer"));

  int64_t gems = Money(MoneyType::Hard);
  ASSERT_TRUE(Click(path));
  EXPECT_EQ(AdRequests(), 1);
  EXPECT_EQ(Money(MoneyType::Hard), gems);  // nothing before the ad has paid
  AnswerReward(Ek_ENENT::GoldCOINS);
  EXPECT_EQ(Money(MoneyType::Hard), gems + 5);
  // A repeated answer pays nothing more.
  AnswerReward(Ek_ENENT::GoldCOINS);
  EXPECT_EQ(Money(MoneyType::Hard), gems + 5);
  EXPECT_EQ(balance().Timers().numberOfHardPickups(), 1);
  Settle();
  EXPECT_TRUE(Shown("UIRewardPopup"));  // the hard money shows in the reward popup
  ASSERT_TRUE(Click("UIRewardPopup/Panel/BtnOk"));

  // Now it counts down the short period, and a tap asks for no ad.
  EXPECT_EQ(hard->state, State::Timer);
  EXPECT_TRUE(Shown(path + "/Timer"));
  EXPECT_FALSE(Shown(path + "/Free"));
  EXPECT_EQ(TextOf(path + "/Timer"), "10m 00s");
  PastAdLock();
  EXPECT_EQ(TextOf(path + "/Timer"), "09m 57s");  // refreshed once a second on the clock
  EXPECT_FALSE(Click(path));
  EXPECT_EQ(AdRequests(), 1);

  // After the period it is offered again; three pickups start the big period.
  for (int pickup = 2; pickup <= 3; ++pickup) {
    eng::Clock::AdvanceSeconds(cs.advHardPeriod);
    h.RunSeconds(1.1);
    ASSERT_EQ(hard->state, State::Active) << pickup;
    ASSERT_TRUE(Click(path));
    AnswerReward(Ek_ENENT::GoldCOINS);
    Settle();
    ASSERT_TRUE(Click("UIRewardPopup/Panel/BtnOk"));
    PastAdLock();
  }
  EXPECT_EQ(Money(MoneyType::Hard), gems + 15);
  eng::Clock::AdvanceSeconds(cs.advHardPeriod);
  h.RunSeconds(1.1);
  EXPECT_EQ(hard->state, State::Timer);
  // The wait runs from the last pickup: big period minus what has passed.
  int64_t left = hard->timeTarget - Core::Time->serverTime();
  EXPECT_NEAR(static_cast<double>(left) / kSecond, cs.advHardBigPeriod - cs.advHardPeriod - 3.3, 1.0);

  // Past the big period the count starts again.
  eng::Clock::AdvanceSeconds(cs.advHardBigPeriod);
  h.RunSeconds(1.1);
  EXPECT_EQ(hard->state, State::Active);
  EXPECT_EQ(balance().Timers().numberOfHardPickups(), 0);
}

// A pickup time at the end of the range (the record takes any time): the wait ends at the end
// of time rather than at a wrapped moment in the past, which would start the count again at once
// and without end.
TEST_F(FreeButtonsTest, APickupAtTheLastPossibleMomentWaitsWithoutWrapping) {
  balance().Timers().setFreeHardPickup(INT64_MAX);
  hard->updateState();
  EXPECT_EQ(hard->state, State::Timer);
  EXPECT_EQ(hard->timeTarget, INT64_MAX);
}

TEST_F(FreeButtonsTest, SoftButtonLabelsShowWhatEachTypePaysAndPayOnlyOnTheAnswer) {
  EXPECT_EQ(TextOf(std::string(kHost) + "FreeSoftButton/Value"), "1000");
  EXPECT_EQ(TextOf(std::string(kHost) + "FreeSoftHardButton/Value"), "5");

  int64_t coins = Money(MoneyType::Soft), gems = Money(MoneyType::Hard);
  ASSERT_TRUE(Click(std::string(kHost) + "FreeSoftHardButton"));
  ASSERT_EQ(AdRequests(), 1);
  EXPECT_EQ(eng::sdk::PublisherSdk::Calls().back().args, std::vector<std::string>{Ek_ENENT::Diamond});
  EXPECT_EQ(Money(MoneyType::Hard), gems);
  // A second tap within 2 s sends no second request.
  h.RunSeconds(0.5);
  EXPECT_TRUE(Click(std::string(kHost) + "FreeSoftHardButton"));
  EXPECT_EQ(AdRequests(), 1);
  AnswerReward(Ek_ENENT::Diamond);
  AnswerReward(Ek_ENENT::Diamond);
  EXPECT_EQ(Money(MoneyType::Hard), gems + 5);
  EXPECT_EQ(Money(MoneyType::Soft), coins);

  // The two count the same soft pickups: the coin button, shown all along, counts down at once
  // and neither asks for an ad nor pays within the period.
  PastAdLock();
  EXPECT_EQ(soft->state, State::Timer);
  EXPECT_TRUE(Shown(std::string(kHost) + "FreeSoftButton/Timer"));
  soft->OnClick();
  EXPECT_EQ(AdRequests(), 1);
  EXPECT_EQ(Money(MoneyType::Soft), coins);
  // Once the period has run out it pays its 1000 coins.
  eng::Clock::AdvanceTicks(static_cast<int64_t>(Core::GameData->CaseSettings.advSoftPeriod + 1) * kSecond);
  h.RunSeconds(1.1);
  ASSERT_EQ(soft->state, State::Active);
  ASSERT_TRUE(Click(std::string(kHost) + "FreeSoftButton"));
  EXPECT_EQ(eng::sdk::PublisherSdk::Calls().back().args, std::vector<std::string>{Ek_ENENT::GoldCOINS});
  AnswerReward(Ek_ENENT::GoldCOINS);
  EXPECT_EQ(Money(MoneyType::Soft), coins + 1000);
  EXPECT_EQ(balance().Timers().numberOfSoftPickups(), 2);
  EXPECT_EQ(soft->state, State::Timer);
  EXPECT_EQ(softHard->state, State::Timer);
}

TEST_F(FreeButtonsTest, TheEnergyButtonStaysAwayWhileEnergyIsOff) {
  ASSERT_FALSE(Core::GameSettings->Energy.EnableEnergy);
  EXPECT_FALSE(Shown(std::string(kHost) + "FreeEnergyButton"));
}

TEST_F(FreeButtonsTest, TheSocialPageRewardIsGivenOnceTwoSecondsAfterTheVisit) {
  ASSERT_EQ(balance().Instagram(), 0);
  EXPECT_TRUE(instagram->Show());
  int64_t gems = Money(MoneyType::Hard);
  ASSERT_TRUE(Click(std::string(kHost) + "InstagramButton"));
  EXPECT_EQ(eng::Device::OpenedUrls(), std::vector<std::string>{Core::GameSettings->SocialPageLink});
  EXPECT_EQ(balance().Instagram(), 1);
  EXPECT_FALSE(Shown(std::string(kHost) + "InstagramButton"));
  h.RunSeconds(1.9);
  EXPECT_EQ(Money(MoneyType::Hard), gems);
  h.RunSeconds(0.2);
  EXPECT_EQ(Money(MoneyType::Hard), gems + Core::GameData->InstagramReward.number);
  EXPECT_FALSE(instagram->Show());

  share->reward = Reward{RewardType::SkinUnlock, 0, 1};
  EXPECT_TRUE(share->AlreadyTaken());  // the first skin is always owned
  share->reward = Reward{RewardType::SkinUnlock, 0, 27};
  EXPECT_FALSE(share->AlreadyTaken());
}

TEST_F(FreeButtonsTest, ScreenshotsOfTheButtonsOfferedAndCountingDownInEnglishAndChinese) {
  const std::string path = std::string(kHost) + "FreeHardButton";
  EXPECT_EQ(TextOf(path + "/Value"), "5");
  EXPECT_GT(Ink(path + "/Value"), 30);
  EXPECT_GT(Ink(path + "/Free"), 30);
  const std::string en = Shot("free_buttons_en");
  ASSERT_FALSE(en.empty());
  ASSERT_TRUE(Click(path));
  AnswerReward(Ek_ENENT::GoldCOINS);
  Settle();
  ASSERT_TRUE(Click("UIRewardPopup/Panel/BtnOk"));
  SetLanguage(Localization::PseudoLanguage::ChineseCN);
  const std::string zh = Shot("free_buttons_zh");
  ASSERT_FALSE(zh.empty());
  // Counting down: the timer is drawn where the free label was; the soft button's label reads
  // in Chinese.
  EXPECT_EQ(TextOf(path + "/Timer"), "10m 00s");
  EXPECT_GT(Ink(path + "/Timer"), 30);
  EXPECT_EQ(TextOf(std::string(kHost) + "FreeSoftButton/Free"), "免费");
  EXPECT_GT(Ink(std::string(kHost) + "FreeSoftButton/Free"), 30);
  EXPECT_GT(Differing(en, zh, std::string(kHost) + "FreeSoftButton/Free"), 30);
}

}  // namespace
}  // namespace uitests
