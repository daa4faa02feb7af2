// What the player sees of the publisher SDK: the simulated ad over the lobby, then the reward;
// the toast when there is no SDK.
#include <gtest/gtest.h>

#include <filesystem>

#include "bridge/Ek_ENENT.h"
#include "bridge/NudSDKManager.h"
#include "core/Core.h"
#include "harness/GameHarness.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/sdk/PublisherSdk.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiTestTools.h"
#include "scenes/ui/SdkOverlay.h"
#include "ui/UIAdsLoading.h"

using namespace Kelvane;
using eng::sdk::AdsMode;
using eng::sdk::PublisherSdk;

namespace {
// Each test builds its own harness and screenshot folder, and calls StartGame first with the SDK
// mode it wants to see.
class SdkOverlayTest : public ::testing::Test {
 protected:
  // The screen size, the two stored prefs and the SDK mode are all set before h.Start(), so
  // start-up already runs with them.
  void StartGame(AdsMode mode) {
    eng::Input::SetScreenSize(540, 960);
    eng::PlayerPrefs::SetInt("fs", 1);
    eng::PlayerPrefs::SetInt("FirstPlay", 1);
    PublisherSdk::SetMode(mode);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.RunToLobby());
    h.RunSeconds(0.5);
  }
  kvtest::TempDir shots;
  kvtest::GameHarness h;
};
}  // namespace

TEST_F(SdkOverlayTest, ARewardedAdShowsTheSimulatedAdOverTheGameThenPaysOnce) {
  StartGame(AdsMode::AutoReward);
  EXPECT_FALSE(eng::uitest::IsShown(kSdkAdPanelPath));
  // A count, not a flag, so that a second payment would show as 2.
  int paid = 0;
  UIAdsLoading::ShowAds(AdsPlacement::rewarded, Ek_ENENT::GoldCOINS, [&] { ++paid; });
  h.RunFrames(1);
  ASSERT_TRUE(eng::uitest::IsShown(kSdkAdPanelPath));
  EXPECT_EQ(eng::uitest::TextOf(kSdkAdTitlePath), "Rewarded video");
  EXPECT_EQ(eng::uitest::TextOf(kSdkAdPositionPath), "Position: event004");
  EXPECT_NE(eng::uitest::TextOf(kSdkAdCountdownPath).find("Reward in"), std::string::npos);
  EXPECT_EQ(eng::uitest::TextOf("NudSDKManager/SdkOverlay/AdPanel/Badge/Text"), "SIMULATED AD");
  // The ad takes the taps meant for the screens below.
  eng::GameObject* top = eng::EventSystem::RaycastTop(eng::uitest::CenterOf(kSdkAdPanelPath));
  ASSERT_NE(top, nullptr);
  // rfind with position 0 matches a prefix: the topmost hit may be the panel itself or anything
  // inside it.
  EXPECT_EQ(top->Path().rfind("NudSDKManager/SdkOverlay/AdPanel", 0), 0u) << top->Path();
  h.RunSeconds(0.5);
  const std::string png = shots.File("simulated_ad.png");
  ASSERT_TRUE(eng::uitest::Screenshot(png));
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
  // About half a second into the ad nothing is paid yet; the reward has to wait for the countdown.
  EXPECT_EQ(paid, 0);
  ASSERT_TRUE(h.RunUntil([&] { return paid == 1; }, 1, "the reward"));
  EXPECT_FALSE(eng::uitest::IsShown(kSdkAdPanelPath));
  // Three more seconds with the panel gone give a late second callback the time to show itself.
  h.RunSeconds(3);
  EXPECT_EQ(paid, 1);
}

TEST_F(SdkOverlayTest, WithoutTheSdkTheToastShowsForThreeAndAHalfSeconds) {
  StartGame(AdsMode::Absent);
  int paid = 0;
  UIAdsLoading::ShowAds(AdsPlacement::rewarded, Ek_ENENT::GoldCOINS, [&] { ++paid; });
  h.RunFrames(1);
  EXPECT_FALSE(eng::uitest::IsShown(kSdkAdPanelPath));
  ASSERT_TRUE(eng::uitest::IsShown(kSdkToastPath));
  EXPECT_EQ(eng::uitest::TextOf(kSdkToastTextPath), "No ads available right now!");
  ASSERT_TRUE(eng::uitest::Screenshot(shots.File("toast.png")));
  // 3.3 s falls short of the 3.5 s and 3.3 + 0.4 = 3.7 s lies past it, so the two checks bracket
  // the moment the toast goes.
  h.RunSeconds(3.3);
  EXPECT_TRUE(eng::uitest::IsShown(kSdkToastPath));
  h.RunSeconds(0.4);
  EXPECT_FALSE(eng::uitest::IsShown(kSdkToastPath));
  // The toast stands in place of the ad, so the reward callback must not have run.
  EXPECT_EQ(paid, 0);
}
