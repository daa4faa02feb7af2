// The publisher bridge: rewarded requests and their one payment, the cool-downs on the scaled
// clock, answer handling, the absent SDK and the first-run stamp.
#include <gtest/gtest.h>

#include <optional>

#include "BridgeFixture.h"
#include "bridge/Ek_ENENT.h"
#include "platform/input/Input.h"
#include "ui/UIAdsLoading.h"

using namespace bridgetest;

namespace {
const char* kNoAds = "No ads available right now!";  // the toast, in English (no text table here)
}

// The second request comes 1 s after the first, inside the lock, and is dropped together with its
// action. The counters revive and wheel show whose action an answer pays.
TEST_F(BridgeFixture, TwoRequestsOneSecondApartMakeOneCallAndTheFirstIsPaidOnce) {
  Boot(AdsMode::Raw);
  int revive = 0, wheel = 0;
  bridge->ShowReward(Ek_ENENT::TheResurrection, [&] { ++revive; });
  h->RunSeconds(1);
  // Dropped inside the lock: it must not take over the reward of the ad already on its way.
  bridge->ShowReward(Ek_ENENT::RotaryTable, [&] { ++wheel; });
  // An assertion and not an expectation, since the next line indexes the first call.
  ASSERT_EQ(Calls("showRewardAd"), 1);
  EXPECT_EQ(PublisherSdk::Calls()[0].args, std::vector<std::string>{"event005"});
  Answer("onReward");
  EXPECT_EQ(revive, 1);
  EXPECT_EQ(wheel, 0);
  Answer("onReward");  // a repeat pays nothing
  EXPECT_EQ(revive, 1);
  EXPECT_TRUE(h->log().Contains("without a pending rewarded ad"));
  // Once the lock has passed, the next request goes to the SDK and pays its own action.
  h->RunSeconds(1.1);
  // About 2.13 s after the first request: 1 s, two answer frames and 1.1 s.
  bridge->ShowReward(Ek_ENENT::RotaryTable, [&] { ++wheel; });
  EXPECT_EQ(Calls("showRewardAd"), 2);
  Answer("onReward");
  EXPECT_EQ(wheel, 1);
  EXPECT_EQ(revive, 1);
}

TEST_F(BridgeFixture, AutoRewardPaysAboutASecondLaterThroughTheInterfaceDoor) {
  Boot(AdsMode::AutoReward);
  int paid = 0;
  eng::Time::SetTimeScale(0);  // a popup paused the game for the ad
  // The request enters through UIAdsLoading and not the bridge, so the whole way from the
  // interface to the SDK call is covered.
  Kelvane::UIAdsLoading::ShowAds(Kelvane::AdsPlacement::rewarded, Ek_ENENT::GoldCOINS, [&] { ++paid; });
  EXPECT_EQ(Calls("showRewardAd"), 1);
  // Together with the next wait this places the reward between 0.9 s and about 1.2 s of frames,
  // although the time scale was set to 0 before the request.
  h->RunSeconds(0.9);
  EXPECT_EQ(paid, 0);
  ASSERT_TRUE(h->RunUntil([&] { return paid == 1; }, 0.3, "the reward"));
  EXPECT_EQ(eng::Time::timeScale(), 1);  // the game runs again after the reward
  // Leaves time for a second payment to show up, if there were one.
  h->RunSeconds(3);
  EXPECT_EQ(paid, 1);
  EXPECT_TRUE(h->log().Contains("function:onAdSuccess"));
  EXPECT_TRUE(h->log().Contains("function:onReward"));
}

TEST_F(BridgeFixture, AnswersThatPayNothing) {
  Boot(AdsMode::Raw);
  int paid = 0;
  // This one request stays pending through all the cases, so an answer wrongly taken for a reward
  // would pay and be noticed.
  bridge->ShowReward("p", [&] { ++paid; });
  // The first four are not JSON objects, the next two are objects without a usable function name,
  // and the rest name some other function. The last two show that the name must match exactly, in
  // length and in case.
  const std::string cases[] = {
      "{not json",
      "",
      "[1,2,3]",
      "\"onReward\"",
      "{}",
      R"({"function":5,"callbackObj":"x"})",
      PublisherSdk::AnswerText("onAdFailed", "p", 2, "token=SECRET-1234"),
      PublisherSdk::AnswerText("onAdSuccess", "p", 2),
      PublisherSdk::AnswerText("onRewardX", "p", 2),
      PublisherSdk::AnswerText("OnReward", "p", 2),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    PublisherSdk::Send(text);
    // Answers are delivered in a frame, so without this step the check below would pass before the
    // text was handled.
    ASSERT_TRUE(h->RunFrames(1));
    EXPECT_EQ(paid, 0);
  }
  // The broken text, the empty text, the array and the bare string; the objects are not counted
  // here.
  EXPECT_EQ(h->log().Count("not a JSON object"), 4);
  // Only the kind of an answer is logged, never its message.
  EXPECT_TRUE(h->log().Contains("function:onAdFailed"));
  EXPECT_FALSE(h->log().Contains("SECRET"));
  // A failed ad leaves the request pending: the SDK may still report the reward.
  Answer("onReward");
  EXPECT_EQ(paid, 1);
  // The bridge keeps the last answer it parsed; the 2 is the value that the fixture's Answer puts
  // into its text.
  ASSERT_TRUE(bridge->message);
  EXPECT_EQ(bridge->message->function, "onReward");
  EXPECT_EQ(bridge->message->callbackObj, 2);
}

TEST_F(BridgeFixture, AnUnrequestedRewardPaysNothingAndAThrowingRewardStillResumesTime) {
  Boot(AdsMode::Raw);
  eng::Time::SetTimeScale(0);
  // No request is pending, yet the reward answer still sets the time scale back to 1.
  Answer("onReward");
  EXPECT_EQ(eng::Time::timeScale(), 1);
  bridge->ShowReward("p", [] { throw std::runtime_error("reward failed"); });
  // Stopped again, because the first answer already resumed time and the check after the throw
  // would otherwise prove nothing.
  eng::Time::SetTimeScale(0);
  Answer("onReward");
  EXPECT_EQ(eng::Time::timeScale(), 1);
  EXPECT_TRUE(h->log().Contains(eng::LogLevel::Error, "reward failed"));
  Answer("onReward");  // the throwing action was taken off before it ran: not again
  EXPECT_EQ(h->log().Count("reward failed"), 1);
}

TEST_F(BridgeFixture, TheMusicResumesOnceAndOnlyAfterANativeAnswer) {
  Boot(AdsMode::Raw);
  int resumed = 0;
  // The action is static and not tied to one bridge. An answer through AndroidCallGame leaves it
  // waiting, the first through NativeCallGame runs it, and the second finds nothing to run.
  NudSDKManager::musicResumeAction = [&] { ++resumed; };
  Answer("onAdSuccess", "AndroidCallGame");
  EXPECT_EQ(resumed, 0);
  Answer("onAdSuccess", "NativeCallGame");
  EXPECT_EQ(resumed, 1);
  Answer("onAdSuccess", "NativeCallGame");
  EXPECT_EQ(resumed, 1);
}

TEST_F(BridgeFixture, WithoutTheSdkARewardedRequestShowsTheToastAndPaysNothing) {
  Boot(AdsMode::Absent);
  EXPECT_EQ(bridge->androidClass, nullptr);
  int paid = 0;
  bridge->ShowReward("p", [&] { ++paid; });
  EXPECT_EQ(eng::Device::Toasts(), std::vector<std::string>{kNoAds});
  // The lock is taken even though no ad was asked for.
  EXPECT_TRUE(bridge->showRewardAdCd);
  // FullAd and IsCd are set so that the full-screen request passes its other gates and only the
  // absent SDK can stop it.
  eng::PlayerPrefs::SetInt("FullAd", 1);
  bridge->IsCd = true;
  bridge->ShowFullReward("", {}, {});
  bridge->ShowInterstitial("i");
  bridge->Login();
  bridge->GameEvent(Ek_ENENT::level_5);
  // Just over the length of the rewarded lock, so that it can be seen to open again.
  h->RunSeconds(2.1);
  EXPECT_EQ(paid, 0);
  EXPECT_TRUE(PublisherSdk::Calls().empty());
  EXPECT_TRUE(bridge->IsCd);  // without the SDK the full-screen cool-down is left as it was
  EXPECT_FALSE(bridge->showRewardAdCd);  // the cool-downs still run
  bridge->ShowReward("p", [&] { ++paid; });
  // A request inside the lock would be dropped silently; the second toast shows that this one got
  // through.
  EXPECT_EQ(eng::Device::Toasts().size(), 2u);
}

// Several SDK methods are named differently from the bridge's own, such as exitGame for GameQuit
// and TtDataInit for DataInit, so the test pins the names, the arguments and the order.
TEST_F(BridgeFixture, RequestsReachTheSdkWithTheirNamesAndArguments) {
  Boot(AdsMode::Raw);
  bridge->ShowBanner("b");
  bridge->Login();
  bridge->Permissions();
  bridge->GameQuit();
  bridge->OppoMaster();
  bridge->GameEvent(Ek_ENENT::SeniorWarMake);
  bridge->DataInit();
  bridge->ShowInterstitial("home");
  bridge->ShowInterstitial("again");  // inside its 60 s lock
  std::vector<std::string> got;
  // Each call becomes its method with the first argument in brackets, or empty brackets when it
  // has none.
  for (const auto& c : PublisherSdk::Calls()) got.push_back(c.method + "(" + (c.args.empty() ? "" : c.args[0]) + ")");
  EXPECT_EQ(got, (std::vector<std::string>{"showBannerAd(b)", "Login()", "Permissions()", "exitGame()", "OppoMaster()",
                                            "GameEvent(event010)", "TtDataInit()", "showInterstitialAd(home)"}));
  // The 60 s lock began with "home"; the dropped "again" is missing from the list above.
  h->RunSeconds(60.2);
  bridge->ShowInterstitial("later");
  EXPECT_EQ(Calls("showInterstitialAd"), 2);
}

TEST_F(BridgeFixture, TheBackKeyAsksForTheExitDialogOnAndroidOnly) {
  // The platform belongs to the process and not to the harness, so it is put back at the end for
  // the other tests.
  const eng::RuntimePlatform was = eng::Device::Platform();
  for (auto platform : {eng::RuntimePlatform::LinuxPlayer, eng::RuntimePlatform::Android}) {
    Boot(AdsMode::Raw);
    // Set after Boot has created the bridge, so the bridge has to look at the platform when the
    // key comes.
    eng::Device::SetPlatform(platform);
    eng::Input::FeedKey(eng::KeyCode::Escape, true);
    // Press and release each get a frame of their own, so a count of 1 also means that the release
    // asks for nothing.
    h->RunFrames(1);
    eng::Input::FeedKey(eng::KeyCode::Escape, false);
    h->RunFrames(1);
    EXPECT_EQ(Calls("exitGame"), platform == eng::RuntimePlatform::Android ? 1 : 0);
  }
  eng::Device::SetPlatform(was);
}

// ---- the full-screen ad -------------------------------------------------------------------

namespace {
// Off leaves IsShowLoadTips alone and the others set it. WithBG builds a LoadTips object with a BG
// child, NoBG gives it a child of another name, and NoObject builds nothing. Only WithBG delays
// the ad.
enum class Tips { Off, WithBG, NoObject, NoBG };

// One row of the gating table: the state before the request, then the SDK calls expected at once
// and after the tip wait. Both counts are totals since Boot.
struct FullCase {
  const char* name;
  int fullAd;
  double before;  // seconds of frames before the request
  Tips tips = Tips::Off;
  bool paused = false;          // time scale 0 while waiting
  double rewardedAt = -1;       // a rewarded request this many seconds in
  bool twice = false;           // a second request in the same frame
  int callsAtOnce = 0;          // "fullRewardAd" calls in the frame of the request
  int callsAfterTips = 0;       // after 4.25 s more
};
}  // namespace

TEST_F(BridgeFixture, FullScreenGatingOnTheScaledClock) {
  const FullCase cases[] = {
      {"not yet allowed by FullAd", 0, 181, Tips::Off, false, -1, false, 0, 0},
      {"allowed, cool-down not over", 1, 179, Tips::Off, false, -1, false, 0, 0},
      {"allowed and over, no tips: same frame", 1, 181, Tips::Off, false, -1, false, 1, 1},
      {"with tips: after the 4 s wait", 1, 181, Tips::WithBG, false, -1, false, 0, 1},
      {"tips without a LoadTips object: at once", 1, 181, Tips::NoObject, false, -1, false, 1, 1},
      {"tips, LoadTips without BG: at once", 1, 181, Tips::NoBG, false, -1, false, 1, 1},
      {"the clocks stand still at time scale 0", 1, 200, Tips::Off, true, -1, false, 0, 0},
      {"a rewarded request restarts the cool-down", 1, 181, Tips::Off, false, 100, false, 0, 0},
      {"two requests during the tip wait: one ad", 1, 181, Tips::WithBG, false, -1, true, 0, 1},
      {"two requests without tips: one ad", 1, 181, Tips::Off, false, -1, true, 1, 1},
  };
  for (const FullCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A frame of 0.25 s is exact in binary, so the sums stay free of rounding: 179 s is 716 frames
    // and 181 s is 724, on either side of the 180 s cool-down.
    Boot(AdsMode::Raw, 0.25f);
    // Kept so that the test can check later that the BG object still exists but has been switched
    // off.
    eng::Ref<eng::GameObject> bg;
    if (c.tips != Tips::Off) {
      bridge->IsShowLoadTips = true;
      if (c.tips != Tips::NoObject) {
        auto* tips = eng::GameObject::Create("LoadTips");
        bg = eng::GameObject::Create(c.tips == Tips::WithBG ? "BG" : "Other", tips->transform());
      }
    }
    if (c.paused) eng::Time::SetTimeScale(0);
    // With 100 and 181, the rewarded request comes at 100 s and the full-screen one 81 s later,
    // short of the 180 s although 181 s have passed in all.
    if (c.rewardedAt >= 0) {
      h->RunSeconds(c.rewardedAt);
      bridge->ShowReward("r", {});
      h->RunSeconds(c.before - c.rewardedAt);
    } else {
      h->RunSeconds(c.before);
    }
    // Time runs again only from here, so a paused case has gathered no scaled time, and the tip
    // wait of the other cases can pass.
    eng::Time::SetTimeScale(1);
    eng::PlayerPrefs::SetInt("FullAd", c.fullAd);
    bool cdBefore = bridge->IsCd;
    int resumed = 0;
    auto resume = [&] { ++resumed; };
    bridge->ShowFullReward("pause", resume, {});
    if (c.twice) bridge->ShowFullReward("pause", resume, {});  // a double tap
    EXPECT_EQ(Calls("fullRewardAd"), c.callsAtOnce);
    if (c.fullAd == 0) {
      EXPECT_EQ(bridge->currentTime, 0);  // only the clock goes back
      EXPECT_EQ(bridge->IsCd, cdBefore);
    }
    if (c.tips == Tips::WithBG) {
      EXPECT_TRUE(NudSDKManager::isFullShowTime);
      // Still short of the 4 s wait; the 0.5 s that follows brings the total to 4.25 s, the same
      // as in the cases without the wait.
      h->RunSeconds(3.75);
      EXPECT_EQ(Calls("fullRewardAd"), 0);
    }
    h->RunSeconds(c.tips == Tips::WithBG ? 0.5 : 4.25);
    EXPECT_EQ(Calls("fullRewardAd"), c.callsAfterTips);
    EXPECT_FALSE(NudSDKManager::isFullShowTime);
    if (c.tips == Tips::WithBG) {
      ASSERT_TRUE(bg);
      EXPECT_FALSE(bg->activeSelf());
    }
    if (c.callsAfterTips == 1) {
      EXPECT_EQ(PublisherSdk::Calls().back().args, std::vector<std::string>{"2"});
      EXPECT_FALSE(bridge->IsCd);  // the next one waits another 180 s
      Answer("onAdSuccess", "NativeCallGame");
      // In the double-tap cases both requests carried this action, yet it runs once.
      EXPECT_EQ(resumed, 1);
      // The cool-down has only just restarted, so this request adds no call, even after another
      // full tip wait.
      bridge->ShowFullReward("pause", {}, {});
      h->RunSeconds(4.25);
      EXPECT_EQ(Calls("fullRewardAd"), 1);
    }
  }
}

TEST_F(BridgeFixture, FullAdSetLaterShowsTheAdAtOnceOnceTheCoolDownHasRunOut) {
  Boot(AdsMode::Raw, 0.25f);
  h->RunSeconds(181);
  // The refusal sets currentTime back to 0 but leaves IsCd, already true after 181 s, as it is.
  // That is why the request 10 s later is served at once and does not wait another 180 s.
  bridge->ShowFullReward("", {}, {});  // "FullAd" still 0
  h->RunSeconds(10);
  EXPECT_EQ(Calls("fullRewardAd"), 0);
  eng::PlayerPrefs::SetInt("FullAd", 1);
  bridge->ShowFullReward("", {}, {});
  EXPECT_EQ(Calls("fullRewardAd"), 1);
}

// ---- the first-run stamp --------------------------------------------------------------------

TEST_F(BridgeFixture, TheFirstRunStampIsWrittenOnceAndKeptOnASecondStart) {
  // Declared here and handed to both starts, so the preferences outlive the first harness.
  kvtest::TempDir dir;
  Boot(AdsMode::Raw, 1.0f / 60.0f, dir.path());
  // Boot has run just one frame of 1/60 s, so the clock still shows the second in which the stamp
  // was written.
  const int first = static_cast<int>(eng::Clock::UnixSecondsNow());
  EXPECT_EQ(eng::PlayerPrefs::GetInt("FirstTime_Pelk"), first);
  EXPECT_TRUE(h->log().Contains("-----\xe4\xbf\x9d\xe5\xad\x98\xe5\xae\x8c\xe6\xaf\x95:" + std::to_string(first)));
  // A day later, same device.
  Boot(AdsMode::Raw, 1.0f / 60.0f, dir.path(), kvtest::DefaultStartTicks() + eng::Clock::TicksPerDay);
  EXPECT_EQ(eng::Clock::UnixSecondsNow(), first + 86400);
  // The clock is a day ahead by now, so an equal value means the stamp was kept and not written
  // again.
  EXPECT_EQ(eng::PlayerPrefs::GetInt("FirstTime_Pelk"), first);
  EXPECT_TRUE(h->log().Contains("-----t:" + std::to_string(first)));
  EXPECT_FALSE(h->log().Contains("\xe5\x87\x86\xe5\xa4\x87\xe4\xbf\x9d\xe5\xad\x98"));
  h.reset();  // before the directory goes
}
