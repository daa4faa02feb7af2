// The rate-us popup and its trigger: stars, five stars opening the store page, the gates of
// the trigger and the ask it records, and a new application version asking again.
#include <string>
#include <vector>

#include "QuestsFixture.h"
#include "platform/device/Device.h"
#include "platform/prefs/PlayerPrefs.h"
#include "ui/UIRateUs.h"

using namespace Kelvane;

namespace questtests {
namespace {

const std::string kPanel = "UIRateUs/Panel/";
constexpr int64_t kHour = 3600 * eng::Clock::TicksPerSecond;

class UIRateUsTest : public QuestsFixture {
 protected:
  UIRateUs* rate() { return ui->rateUs.get(); }
  std::string StarSprite(int i) { return rate()->stars[static_cast<size_t>(i)]->sprite; }
};

TEST_F(UIRateUsTest, FiveStarsOpenTheStorePageFewerOnlyClose) {
  for (int stars : {4, 5}) {
    SCOPED_TRACE(stars);
    eng::Device::Reset();
    ui->ShowRateUs();
    Settle();
    ASSERT_TRUE(Shown("UIRateUs"));
    EXPECT_FALSE(Click(kPanel + "BtnOk"));  // no star chosen yet
    ASSERT_TRUE(Click(kPanel + "Star" + std::to_string(stars - 1)));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(StarSprite(i), i < stars ? "star_on" : "star_off") << i;
    ASSERT_TRUE(Click(kPanel + "BtnOk"));
    h.RunFrames(1);
    EXPECT_FALSE(rate()->Active());
    const bool five = stars == 5;
    EXPECT_EQ(UIRateUs::ratedGood(), five);
    EXPECT_EQ(eng::Device::OpenedUrls(),
              five ? std::vector<std::string>{Core::GameSettings->AppStoreLink(
                         eng::Device::Platform() == eng::RuntimePlatform::Android)} : std::vector<std::string>{});
  }
  // Close only closes; a new show starts without stars.
  ui->ShowRateUs();
  Settle();
  EXPECT_EQ(StarSprite(0), "star_off");
  ASSERT_TRUE(Click(kPanel + "BtnClose"));
  EXPECT_FALSE(rate()->Active());
}

TEST_F(UIRateUsTest, TheTriggerRecordsAnAskOnlyWhenEveryGatePasses) {
  struct Case {
    const char* name;
    int level;
    bool ratedGood;
    double hoursSinceAsk;  // < 0: never asked
    UIState state;
    bool recorded;
  } cases[] = {
      {"all gates pass", 3, false, -1, UIState::Lobby, true},
      {"level below 2", 1, false, -1, UIState::Lobby, false},
      {"rated with five stars", 3, true, -1, UIState::Lobby, false},
      {"asked 11 hours ago", 3, false, 11, UIState::Lobby, false},
      {"asked 13 hours ago", 3, false, 13, UIState::Skins, true},
      {"on the quests screen", 3, false, -1, UIState::Quests, false},
  };
  // Before 60 s of game time nothing passes.
  ASSERT_LT(eng::Time::time(), 60);
  balance().SetLevel(3);
  rate()->Trigger("after_reward");
  h.RunSeconds(1.1);
  EXPECT_EQ(UIRateUs::lastShowTime(), 0);
  h.RunSeconds(60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    balance().SetLevel(c.level);
    UIRateUs::setRatedGood(c.ratedGood);
    const int64_t before = c.hoursSinceAsk < 0 ? 0
                                               : eng::Clock::LocalNowTicks() - static_cast<int64_t>(c.hoursSinceAsk * kHour);
    UIRateUs::setLastShowTime(before);
    UIRateUs::setVersionShow("");
    ui->SetState(c.state);
    rate()->Trigger("open_case");
    rate()->Trigger("open_case");  // while one is pending: no second
    EXPECT_EQ(UIRateUs::lastShowTime(), before);  // recorded a second later, not at once
    h.RunSeconds(1.1);
    EXPECT_FALSE(rate()->rateusRequested);
    EXPECT_EQ(UIRateUs::lastShowTime() != before, c.recorded);
    EXPECT_EQ(UIRateUs::versionShow(), c.recorded ? eng::Device::AppVersion() : "");
    EXPECT_FALSE(rate()->Active());  // the trigger never opens the popup itself
  }
  ui->SetState(UIState::Lobby);
}

class UIRateUsVersionTest : public UIRateUsTest {
 protected:
  void SetUp() override {
    // What an earlier run of the game stored.
    eng::PlayerPrefs::SetString(UIRateUs::kVersionKey, storedVersion);
    eng::PlayerPrefs::SetInt(UIRateUs::kRatedGoodKey, 1);
    eng::PlayerPrefs::SetString(UIRateUs::kLastTimeKey, "123");
    UIRateUsTest::SetUp();
  }
  std::string storedVersion = "0.0.1";
};

TEST_F(UIRateUsVersionTest, ANewApplicationVersionAsksAgain) {
  EXPECT_NE(storedVersion, eng::Device::AppVersion());
  EXPECT_FALSE(UIRateUs::ratedGood());
  EXPECT_EQ(UIRateUs::lastShowTime(), 0);
}

class UIRateUsSameVersionTest : public UIRateUsVersionTest {
 protected:
  void SetUp() override {
    storedVersion = eng::Device::AppVersion();
    UIRateUsVersionTest::SetUp();
  }
};

TEST_F(UIRateUsSameVersionTest, TheSameVersionKeepsTheAnswer) {
  EXPECT_TRUE(UIRateUs::ratedGood());
  EXPECT_EQ(UIRateUs::lastShowTime(), 123);
}

}  // namespace
}  // namespace questtests
