// The publisher's start panel, step by step, and where the SDK's analytics start.
#include <gtest/gtest.h>

#include "BridgeFixture.h"
#include "bridge/DataTt.h"
#include "bridge/UserInfo.h"
#include "platform/ui/RectTransform.h"
#include "scenes/StartPanels.h"
#include "platform/ui/UiTestTools.h"

using namespace bridgetest;
using Mox::UserInfo;

namespace {
// Drives the start panel through its public handlers and the clock, then checks which parts are
// shown and which publisher calls were recorded. The fixture builds the panel by hand from empty
// objects, so the panel tests see the panel without the game around it. Control runs from the
// health notice either to consent, permissions and login, or directly to login when a first play
// is already saved. The last test leaves the fixture and starts the whole game to see when
// analytics begin.
class UserInfoTest : public BridgeFixture {
 protected:
  void Build(int firstPlay) {
    Boot(AdsMode::Raw);
    // Zero leaves the key absent instead of storing 0, because the first-play test checks HasKey
    // and not just the value.
    if (firstPlay) eng::PlayerPrefs::SetInt("FirstPlay", firstPlay);
    auto* root = eng::CreateUiObject("StartPanel", nullptr);
    auto part = [&](const char* name, bool on) {
      auto* go = eng::CreateUiObject(name, root);
      go->SetActive(on);
      return go;
    };
    panel = root->AddComponent<UserInfo>();
    // Only the health notice starts active, so any other part found on later was switched on by
    // the panel. All references are set before the first frame runs.
    panel->jiankangImage = part("Health", true);
    panel->UserPanel = part("UserPanel", false);
    panel->privacyPanel = part("Privacy", false);
    panel->Permissions = part("Permissions", false);
    panel->sliderObj = part("Loading", false);
    panel->slider = eng::CreateUiObject("Slider", panel->sliderObj)->AddComponent<eng::Slider>();
    panel->sliderText = eng::CreateUiObject("Text", panel->sliderObj)->AddComponent<eng::Text>();
    h->RunFrames(1);
  }
  // An unset reference counts as off.
  static bool on(const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    for (const auto& c : PublisherSdk::Calls()) out.push_back(c.method);
    return out;
  }
  eng::Ref<UserInfo> panel;
};
}  // namespace

TEST_F(UserInfoTest, AFirstTimePlayerConsentsThenGrantsPermissions) {
  Build(0);
  h->RunSeconds(0.9);
  EXPECT_TRUE(on(panel->jiankangImage));
  EXPECT_FALSE(on(panel->privacyPanel));
  h->RunSeconds(0.2);
  EXPECT_FALSE(on(panel->jiankangImage));
  EXPECT_TRUE(on(panel->UserPanel));
  EXPECT_TRUE(on(panel->privacyPanel));
  EXPECT_FALSE(UserInfo::StartLoad);
  h->RunSeconds(5);  // it waits for the player
  EXPECT_TRUE(calls().empty());

  panel->UserAccect();
  EXPECT_FALSE(on(panel->privacyPanel));
  EXPECT_FALSE(on(panel->Permissions));
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("FirstPlay"));
  // Accepting hides the privacy panel at once, but the permissions panel and the saved FirstPlay
  // follow only after a delay of at most 0.55 seconds.
  h->RunSeconds(0.55);
  EXPECT_TRUE(on(panel->Permissions));
  EXPECT_EQ(eng::PlayerPrefs::GetInt("FirstPlay"), 1);

  panel->PermissionsButton();
  // No frame runs after the button, so both calls are made inside the handler, permissions before
  // login.
  EXPECT_EQ(calls(), (std::vector<std::string>{"Permissions", "Login"}));
  EXPECT_FALSE(on(panel->Permissions));
  EXPECT_TRUE(on(panel->sliderObj));
  EXPECT_TRUE(on(panel->UserPanel));
  EXPECT_TRUE(UserInfo::StartLoad);
  h->RunSeconds(1);
  EXPECT_EQ(h->ActiveScene(), "Untitled");  // the panel loads no scene of its own
}

TEST_F(UserInfoTest, AReturningPlayerGoesStraightToTheLoadingBarAndTheLogin) {
  Build(1);
  // StartLoad is static and outlives a panel; clearing it makes the later check prove that this
  // panel set it.
  UserInfo::StartLoad = false;
  h->RunSeconds(1.1);
  EXPECT_FALSE(on(panel->privacyPanel));
  EXPECT_TRUE(on(panel->sliderObj));
  EXPECT_TRUE(UserInfo::StartLoad);
  EXPECT_EQ(calls(), std::vector<std::string>{"Login"});
}

TEST_F(UserInfoTest, TheBarCountsToNinetyNineThenShowsFullAndAllowsTheScene) {
  Build(1);
  UserInfo::StartLoad = true;
  panel->TimrUP();  // no pending load: nothing
  EXPECT_EQ(panel->curentNum, 0);
  panel->async = std::make_shared<eng::AsyncOperation>();
  // Each call adds one: 98 calls give 98% and 0.98, and the 99th shows 100% while curentNum stops
  // at 99.
  for (int i = 0; i < 98; ++i) panel->TimrUP();
  EXPECT_EQ(panel->sliderText->text(), "Loading: 98%");
  EXPECT_FLOAT_EQ(panel->slider->value(), 0.98f);
  EXPECT_FALSE(panel->allowSceneActivation);
  panel->TimrUP();
  EXPECT_EQ(panel->sliderText->text(), "100%");
  EXPECT_FLOAT_EQ(panel->slider->value(), 1);
  EXPECT_TRUE(panel->allowSceneActivation);
  panel->TimrUP();
  EXPECT_EQ(panel->curentNum, 99);
}

TEST_F(UserInfoTest, ThePrivacyLinkAndQuit) {
  Build(0);
  panel->OpenUrl();
  EXPECT_EQ(eng::Device::OpenedUrls(), std::vector<std::string>{UserInfo::PrivacyPolicyUrl});
  panel->Quit();
  EXPECT_TRUE(eng::Device::QuitRequested());
}

TEST(DataTtInTheGame, AnalyticsStartOnceAndOnlyAfterConsent) {
  kvtest::GameHarness h;
  eng::PlayerPrefs::SetInt("fs", 1);  // not the very first start: no tutorial match
  ASSERT_TRUE(h.Start());
  ASSERT_TRUE(h.RunUntil([] { return eng::uitest::IsShown(Kelvane::kAcceptButtonPath); }, 2, "the privacy panel"));
  // The accept button is on screen but not pressed, so nothing may have been sent yet.
  EXPECT_EQ(PublisherSdk::CallCount("TtDataInit"), 0);
  ASSERT_TRUE(h.RunToLobby());
  EXPECT_EQ(PublisherSdk::CallCount("TtDataInit"), 1);
  EXPECT_TRUE(DataTt::Instance);
  EXPECT_EQ(PublisherSdk::CallCount("Permissions"), 1);
}
