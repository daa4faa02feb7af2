// The simulated publisher SDK: its modes, its answers and their timing, and its call log.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "harness/GameHarness.h"
#include "platform/android/JavaBridge.h"
#include "platform/sdk/PublisherSdk.h"

using eng::android::JavaBridge;
using eng::sdk::AdKind;
using eng::sdk::AdsMode;
using eng::sdk::PublisherSdk;

namespace {
// Sets the time step of a frame. The fixture passes 0.1 s, so ten frames make one second and frame
// counts read as tenths.
kvtest::HarnessOptions Options(float dt) {
  kvtest::HarnessOptions o;
  o.dt = dt;
  return o;
}
// One answer as it arrived: the receiver method it came through, the fields of its JSON text, and
// the frame of delivery.
struct Answer {
  std::string method, function, position;
  int callbackObj;
  int64_t frame;
};

class PublisherSdkTest : public ::testing::Test {
 protected:
  // Installs the SDK in the given mode and records what arrives on both answer methods. Installing
  // also begins a new call log, which ModesTable relies on when it expects a count of 1 after each
  // mode. The receivers hold this, so they must not be called once the fixture is gone.
  void Use(AdsMode mode) {
    PublisherSdk::Install(mode);
    for (const char* method : {PublisherSdk::kAnswerMethod, PublisherSdk::kNativeAnswerMethod})
      JavaBridge::SetReceiver(PublisherSdk::kDefaultReceiver, method, [this, m = std::string(method)](const std::string& t) {
        // parse throws on text that is not JSON, so a test that sends such text has to replace
        // this receiver first.
        auto j = nlohmann::json::parse(t);
        answers.push_back({m, j["function"], j["position"], j["callbackObj"], eng::Time::frameCount()});
      });
  }
  // Goes through the bridge's class lookup. If the class is not found, the ASSERT leaves only this
  // helper and the test body carries on.
  void Call(const std::string& method, std::vector<std::string> args = {}) {
    auto cls = JavaBridge::FindClass(PublisherSdk::className());
    ASSERT_NE(cls, nullptr);
    cls->CallStatic(method, args);
  }
  std::vector<std::string> functions() const {
    std::vector<std::string> out;
    for (const Answer& a : answers) out.push_back(a.function);
    return out;
  }
  kvtest::EngineHarness h{Options(0.1f)};
  std::vector<Answer> answers;
};
}  // namespace

TEST(AdsModeNames, RoundTripAndRejectUnknown) {
  for (AdsMode m : {AdsMode::Absent, AdsMode::AutoReward, AdsMode::Fail, AdsMode::Silent, AdsMode::Raw})
    EXPECT_EQ(eng::sdk::ParseAdsMode(eng::sdk::AdsModeName(m)), m);
  EXPECT_EQ(eng::sdk::ParseAdsMode("auto"), AdsMode::AutoReward);
  // Names are case-sensitive: "auto" is accepted and "Auto" is not.
  EXPECT_EQ(eng::sdk::ParseAdsMode("Auto"), std::nullopt);
  EXPECT_EQ(eng::sdk::ParseAdsMode(""), std::nullopt);
}

TEST_F(PublisherSdkTest, AutoRewardShowsTheAdForASecondThenReportsSuccessAndReward) {
  Use(AdsMode::AutoReward);
  h.RunFrames(3);
  Call("showRewardAd", {"event005"});
  ASSERT_EQ(PublisherSdk::Calls().size(), 1u);
  EXPECT_EQ(PublisherSdk::Calls()[0].args, std::vector<std::string>{"event005"});
  // The call is stamped with the current frame count, 3 after the three frames run above.
  EXPECT_EQ(PublisherSdk::Calls()[0].frame, 3);
  ASSERT_TRUE(PublisherSdk::ShowingAd());
  EXPECT_EQ(PublisherSdk::ShowingAd()->kind, AdKind::Rewarded);
  EXPECT_EQ(PublisherSdk::ShowingAd()->position, "event005");
  h.RunFrames(9);  // 0.9 s: still showing, nothing answered
  EXPECT_TRUE(PublisherSdk::ShowingAd());
  EXPECT_TRUE(answers.empty());
  ASSERT_TRUE(h.RunUntil([&] { return !answers.empty(); }, 0.5, "the answers"));
  EXPECT_FALSE(PublisherSdk::ShowingAd());
  // The wait ends at the first answer, yet both are expected here, so they must arrive in the same
  // frame, success before reward.
  ASSERT_EQ(functions(), (std::vector<std::string>{"onAdSuccess", "onReward"}));
  for (const Answer& a : answers) {
    EXPECT_EQ(a.method, "AndroidCallGame");
    EXPECT_EQ(a.position, "event005");
    EXPECT_EQ(a.callbackObj, 2);
  }
}

TEST_F(PublisherSdkTest, TheAdPlaysOnWhileTheGameIsPaused) {
  Use(AdsMode::AutoReward);
  // With game time stopped, the answers can come only if the ad is timed by a clock that ignores
  // the time scale.
  eng::Time::SetTimeScale(0);
  Call("showRewardAd", {"p"});
  ASSERT_TRUE(h.RunUntil([&] { return answers.size() == 2; }, 1.5, "the answers"));
  // The scale is static state, so it is put back for whatever runs next.
  eng::Time::SetTimeScale(1);
}

TEST_F(PublisherSdkTest, FullScreenAndInterstitialAnswerSuccessOnlyAndASecondAdFails) {
  Use(AdsMode::AutoReward);
  Call("fullRewardAd", {"2"});
  Call("showRewardAd", {"late"});  // an ad is on the screen already
  ASSERT_TRUE(h.RunUntil([&] { return answers.size() == 2; }, 2, "two answers"));
  // The refused second request is answered at once, ahead of the first ad's success, although it
  // was made later.
  EXPECT_EQ(answers[0].function, "onAdFailed");
  EXPECT_EQ(answers[0].position, "late");
  EXPECT_EQ(answers[1].function, "onAdSuccess");
  EXPECT_EQ(answers[1].method, "NativeCallGame");
  EXPECT_EQ(answers[1].callbackObj, 1);
  Call("showInterstitialAd", {"i"});
  EXPECT_EQ(PublisherSdk::ShowingAd()->kind, AdKind::Interstitial);
  ASSERT_TRUE(h.RunUntil([&] { return answers.size() == 3; }, 2, "the interstitial's answer"));
  EXPECT_EQ(answers[2].function, "onAdSuccess");
  EXPECT_EQ(answers[2].method, "AndroidCallGame");
  // Waits well past an ad's one second so that a late reward would show up in the count.
  h.RunSeconds(2);
  EXPECT_EQ(answers.size(), 3u);  // no reward after either
}

TEST_F(PublisherSdkTest, ModesTable) {
  struct Case {
    AdsMode mode;
    std::vector<std::string> answered;  // within 3 s of a rewarded request
    bool shows;
  } cases[] = {
      {AdsMode::Fail, {"onAdFailed"}, false},
      {AdsMode::Silent, {}, false},
      {AdsMode::Raw, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(eng::sdk::AdsModeName(c.mode));
    // The fixture's list lasts through the whole loop, so answers from the previous mode have to
    // be dropped.
    answers.clear();
    Use(c.mode);
    Call("showRewardAd", {"x"});
    EXPECT_EQ(PublisherSdk::ShowingAd().has_value(), c.shows);
    h.RunSeconds(3);
    EXPECT_EQ(functions(), c.answered);
    // The request is logged even in modes that answer nothing.
    EXPECT_EQ(PublisherSdk::CallCount("showRewardAd"), 1);
  }
  // Call() would fail its assertion in this mode, so the class lookup is checked directly. SetMode
  // then makes the class findable again without another Install.
  Use(AdsMode::Absent);
  EXPECT_EQ(JavaBridge::FindClass(PublisherSdk::className()), nullptr);
  PublisherSdk::SetMode(AdsMode::AutoReward);
  EXPECT_NE(JavaBridge::FindClass(PublisherSdk::className()), nullptr);
}

TEST_F(PublisherSdkTest, RawModeDeliversAnyTextAsSent) {
  Use(AdsMode::Raw);
  std::vector<std::string> texts;
  // Takes the place of the fixture's receiver, which would throw on "{not json".
  JavaBridge::SetReceiver(PublisherSdk::kDefaultReceiver, "AndroidCallGame",
                          [&](const std::string& t) { texts.push_back(t); });
  PublisherSdk::Send("{not json");
  // The same text is sent twice to show that duplicates are delivered and not merged.
  PublisherSdk::Send(PublisherSdk::AnswerText("onReward", "", 2));
  PublisherSdk::Send(PublisherSdk::AnswerText("onReward", "", 2));
  h.RunFrames(1);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "{not json");
  EXPECT_EQ(texts[1], texts[2]);
  EXPECT_EQ(nlohmann::json::parse(texts[1])["function"], "onReward");
}

TEST_F(PublisherSdkTest, OtherCallsAreLoggedWithFrameAndGameTimeAndAnswerNothing) {
  Use(AdsMode::AutoReward);
  h.RunFrames(5);
  for (const char* m : {"Login", "Permissions", "exitGame", "OppoMaster", "TtDataInit", "showBannerAd"}) Call(m);
  Call("GameEvent", {"event016"});
  h.RunSeconds(2);
  EXPECT_TRUE(answers.empty());
  EXPECT_FALSE(PublisherSdk::ShowingAd());
  auto calls = PublisherSdk::Calls();
  // Six calls from the loop plus GameEvent.
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_EQ(calls.back().method, "GameEvent");
  EXPECT_EQ(calls.back().args, std::vector<std::string>{"event016"});
  EXPECT_EQ(calls.back().frame, 5);
  // Five frames of 0.1 s give 0.5 s. The entry keeps the time of the call although two more
  // seconds have run since, and the tolerance allows for 0.1f not being exact.
  EXPECT_NEAR(calls.back().gameTime, 0.5, 1e-6);
}
