// The ad facade, the product button and the periodic ad.
#include <gtest/gtest.h>

#include "bridge/NudSDKManager.h"
#include "core/Core.h"
#include "harness/GameHarness.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/sdk/PublisherSdk.h"
#include "platform/ui/Widgets.h"
#include "profile/PlayerData.h"
#include "services/AppStoreButton.h"
#include "services/ApplovinManager.h"
#include "services/PeriodicAds.h"
#include "ui/UIAdsLoading.h"

using namespace Kelvane;
using eng::sdk::AdsMode;
using eng::sdk::PublisherSdk;

namespace {
// Checks when an ad request pays its callback, displaces another one or is refused. InGame runs
// the whole start-up to the lobby, so its tests meet the ad services as the game wires them.
// PeriodicAdsTest creates just a fresh record, the ad facade and the periodic component on a bare
// engine. Results are read from callback counters, from the calls PublisherSdk recorded and from
// lastAdsTime, which a trigger changes only when it passes the gates.
kvtest::HarnessOptions Options(float dt) {
  kvtest::HarnessOptions o;
  o.dt = dt;
  return o;
}
// The game started to the lobby (a returning player).
class InGame : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::PlayerPrefs::SetInt("fs", 1);
    eng::PlayerPrefs::SetInt("FirstPlay", 1);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.RunToLobby());
  }
  kvtest::GameHarness h;
};
}  // namespace

TEST_F(InGame, TheFacadeIsReadyAndPaysItsRewardedCallbackAQuarterSecondLater) {
  ASSERT_TRUE(Core::Ads);
  EXPECT_TRUE(Core::Ads->initialized);
  EXPECT_TRUE(Core::Ads->IsVideoReady(AdsPlacement::periodic));
  ASSERT_TRUE(UIAdsLoading::IsVideoReady);
  EXPECT_TRUE(UIAdsLoading::IsVideoReady(AdsPlacement::rewarded));
  int paid = 0, dismissed = 0;
  UIAdsLoading::ShowRewarded([&] { ++paid; }, [&] { ++dismissed; }, AdsPlacement::rewarded, "x");
  // The two waits bracket the delay of 0.25 s: 0.2 s is too early, 0.3 s in total is past it. The
  // further second shows that the callback is not repeated.
  h.RunSeconds(0.2);
  EXPECT_EQ(paid, 0);
  h.RunSeconds(0.1);
  EXPECT_EQ(paid, 1);
  h.RunSeconds(1);
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(dismissed, 0);
  Core::Ads->ShowInterstitial(AdsPlacement::periodic, "periodic");  // shows nothing
  EXPECT_EQ(PublisherSdk::CallCount("showInterstitialAd"), 0);
}

TEST_F(InGame, AProductButtonAsksForAnAdThatPaysNothingAndDropsTheOnePending) {
  PublisherSdk::SetMode(AdsMode::Raw);  // answers only when the test sends them
  auto* go = eng::CreateUiObject("ProductButton", nullptr);
  auto* button = go->AddComponent<eng::Button>();
  auto* product = go->AddComponent<AppStoreButton>();
  product->productId = "noads";
  auto* priceGo = eng::CreateUiObject("PriceOnly", nullptr);
  auto* priceButton = priceGo->AddComponent<eng::Button>();
  auto* price = priceGo->AddComponent<AppStoreButton>();
  price->productId = "gems_small";
  price->priceOnly = true;
  // The ids are set after AddComponent, so the products are checked only once a frame has run with
  // them in place.
  h.RunFrames(1);
  ASSERT_TRUE(product->product);
  EXPECT_EQ(product->product->id, "noads");
  ASSERT_TRUE(price->product);

  int paid = 0;
  NudSDKManager::Instance->ShowReward("event004", [&] { ++paid; });
  h.RunSeconds(2.1);
  priceButton->onClick.Invoke();
  EXPECT_EQ(PublisherSdk::CallCount("showRewardAd"), 1);
  // The price-only click above left the count at 1; this one raises it to 2 and replaces the
  // waiting event004 request, whose callback must then stay unpaid when the answer arrives.
  button->onClick.Invoke();
  ASSERT_EQ(PublisherSdk::CallCount("showRewardAd"), 2);
  EXPECT_EQ(PublisherSdk::Calls().back().args, std::vector<std::string>{""});
  PublisherSdk::Send(PublisherSdk::AnswerText("onReward", "", 2));
  h.RunFrames(1);
  EXPECT_EQ(paid, 0);
}

namespace {
class PeriodicAdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Core::Player.SetDefaults();
    Core::Player.NewBalance().lv = 1;
    Core::Ads = eng::GameObject::Create("ApplovinManager")->AddComponent<ApplovinManager>();
    Core::Ads->Init();
    ads = eng::GameObject::Create("PeriodicAds")->AddComponent<PeriodicAds>();
  }
  // These hooks and the player record are static and outlive the fixture, so a later test could
  // otherwise call into an ad manager that is gone.
  void TearDown() override {
    UIAdsLoading::IsVideoReady = nullptr;
    UIAdsLoading::ShowRewarded = nullptr;
    Core::Player.SetDefaults();
  }
  kvtest::EngineHarness h{Options(0.25f)};
  eng::Ref<PeriodicAds> ads;
};
}  // namespace

TEST_F(PeriodicAdsTest, AtMostOnceAMinuteOfGameTime) {
  h.RunSeconds(30);
  ads->Trigger();
  EXPECT_EQ(ads->lastAdsTime, 0);  // within the first minute: nothing, not even the stamp
  h.RunSeconds(31);
  ads->Trigger();
  const float first = ads->lastAdsTime;
  EXPECT_NEAR(first, 61, 0.01);
  // 61 + 59 = 120, one second short of a full minute since the stamp, so the trigger is refused.
  h.RunSeconds(59);
  ads->Trigger();
  EXPECT_EQ(ads->lastAdsTime, first);
  // Paused time does not count.
  eng::Time::SetTimeScale(0);
  h.RunSeconds(10);
  ads->Trigger();
  EXPECT_EQ(ads->lastAdsTime, first);
  eng::Time::SetTimeScale(1);
  // Unpaused time since the stamp is now 59 + 1.25 = 60.25 s. Had the 10 paused seconds counted,
  // the trigger before this one would have passed at 69 s.
  h.RunSeconds(1.25);
  ads->Trigger();
  EXPECT_NEAR(ads->lastAdsTime, first + 60.25, 0.01);
}

TEST_F(PeriodicAdsTest, Gates) {
  struct Case {
    const char* name;
    int na, c, lv;
    float sinceRewarded;  // seconds between the last rewarded ad and the trigger
    bool passes;
  } cases[] = {
      {"a level-1 player", 0, 0, 1, 100, true},
      {"no-ads flag", 1, 0, 1, 100, false},
      {"second no-ads flag", 0, 1, 1, 100, false},
      {"level 0", 0, 0, 0, 100, false},
      {"a rewarded ad 5 s ago", 0, 0, 3, 5, false},
      {"a rewarded ad 10 s ago", 0, 0, 3, 10, true},
  };
  // Far enough from zero that the one-minute gate is open for a stamp of 0, and that 100 s since
  // the last rewarded ad gives no negative time.
  h.RunSeconds(100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A row that passes leaves a stamp of about 100, which would close the minute gate for the
    // rows after it.
    ads->lastAdsTime = 0;
    PlayerBalanceNew& b = Core::Player.NewBalance();
    b.na = c.na;
    b.c = c.c;
    b.lv = c.lv;
    Core::Ads->LastRewardedAdsShownTime = eng::Time::time() - c.sinceRewarded;
    ads->Trigger();
    EXPECT_EQ(ads->lastAdsTime != 0, c.passes);
  }
}

TEST_F(PeriodicAdsTest, AnAdButtonShowsItsReadyLookWhenEnabled) {
  auto* go = eng::GameObject::Create("AdButton");
  auto* loading = eng::GameObject::Create("Loading", go->transform());
  auto* ready = eng::GameObject::Create("Ready", go->transform());
  ready->SetActive(false);
  // Inactive while the component is added, so that enabling happens once, after both objects are
  // assigned.
  go->SetActive(false);
  auto* button = go->AddComponent<AdsButton>();
  button->objectLoading = loading;
  button->objectReady = ready;
  go->SetActive(true);
  EXPECT_FALSE(loading->activeSelf());
  EXPECT_TRUE(ready->activeSelf());
  go->AddComponent<AdsButton>();  // without its objects: nothing to switch, nothing breaks
}
