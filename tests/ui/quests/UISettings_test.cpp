// The settings screen: switches, sensitivity and language kept across a restart, the
// five-finger gesture of the hidden reset and the reset itself, the privacy page, the back
// button.
#include <string>
#include <vector>

#include "QuestsFixture.h"
#include "core/LocalSettings.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "ui/UIPopupConfirm.h"
#include "ui/UISettings.h"

using namespace Kelvane;
using PL = Localization::PseudoLanguage;

namespace questtests {
namespace {

// Checks the settings screen both inside one running game and across a restart. The restart test
// boots the game twice on the same data directory, so what the second run knows can only have been
// stored by the first. The other tests use the fixture: they open the screen, press controls by
// path or feed fingers to the input, and read the effect from the settings, the language, the
// device or the active scene. Input, device and event system are global, so a test that boots the
// game itself prepares them before the start and clears the language override afterwards.
const std::string kPanel = "UISettings/Panel/";

class UISettingsTest : public QuestsFixture {
 protected:
  // A failed ASSERT leaves only this helper; the calling test carries on and fails at its own
  // checks.
  void OpenSettings() {
    ui->SetState(UIState::Settings);
    Settle();
    ASSERT_TRUE(Shown("UISettings"));
  }
  UISettings* settings() { return ui->settings.get(); }
  bool ResetShown() { return Shown(kPanel + "BtnReset"); }
  // Fingers 1..n down on the panel's title (nothing to press there), or all up.
  void Fingers(int n) {
    // All five fingers are fed on each call, so Fingers(3) after Fingers(5) also lifts fingers 4
    // and 5. They lie side by side at x = 180 to 420.
    for (int f = 1; f <= 5; ++f) {
      const eng::Vector2 at{120.0f + 60.0f * static_cast<float>(f), 835};
      eng::Input::FeedPointer(f, at, f <= n);
    }
  }
};

// Boots the real game on `dir` to the lobby.
::testing::AssertionResult BootToLobby(kvtest::GameHarness& h) {
  eng::Input::SetScreenSize(540, 960);
  eng::EventSystem::Reset();
  // Fixes the language the device reports, so the result does not depend on the machine, and a
  // German second run can come only from the stored choice.
  eng::Device::SetSystemLanguage(eng::SystemLanguage::English);
  // Both values are written before Start, so the boot already finds them.
  eng::PlayerPrefs::SetInt("fs", 1);
  eng::PlayerPrefs::SetInt("FirstPlay", 1);
  if (!h.Start()) return ::testing::AssertionFailure() << "no first frame";
  auto r = h.RunToLobby();
  // Runs even if the lobby was not reached, hence the null checks; the result of the wait is
  // returned either way.
  if (Core::Instance && Core::Instance->UserPanel) Core::Instance->UserPanel->SetActive(false);
  return r;
}

TEST(UISettingsRestart, SwitchesSensitivityAndLanguageAreKeptAcrossARestart) {
  // Declared before both harnesses and so destroyed after them: the directory has to outlive each
  // run that uses it.
  kvtest::TempDir dir;
  kvtest::HarnessOptions opt;
  opt.dataDir = dir.path();
  {
    // The end of this block destroys the first game, which makes the next harness a real restart
    // and not a second game beside it.
    kvtest::GameHarness h(opt);
    ASSERT_TRUE(BootToLobby(h));
    Core::UI->SetState(UIState::Settings);
    h.RunSeconds(0.3);
    UISettings* s = Core::UI->settings.get();
    EXPECT_TRUE(s->fpsToggle->isOn());
    EXPECT_TRUE(s->soundToggle->isOn());
    ASSERT_TRUE(eng::uitest::Click(uitests::PathOf(kPanel + "Fps/Switch")));
    ASSERT_TRUE(eng::uitest::Click(uitests::PathOf(kPanel + "Sound/Switch")));
    // Set in code instead of dragged; the value must still reach the stored settings, as the check
    // on Sens below shows.
    s->sensSlider->SetValue(0.8f);
    ASSERT_TRUE(eng::uitest::Click(uitests::PathOf(kPanel + "Languages/Lang_de")));
    h.RunFrames(1);
    EXPECT_FALSE(Core::LocalSettings->FPS60());
    // With the 60 FPS switch off the game aims at 30 frames a second, so the setting takes effect
    // and is not merely stored.
    EXPECT_EQ(eng::Application::targetFrameRate(), 30);
    EXPECT_FALSE(Core::LocalSettings->Sound());
    EXPECT_FLOAT_EQ(Core::LocalSettings->Sens(), 0.8f);
    // Each switch shows its chosen side.
    EXPECT_FALSE(s->fpsOnToggle->activeSelf());
    // The colours mark the chosen side, not the word: with the switch off, the "off" label gets
    // toggleOnColor and the "on" label toggleOffColor.
    EXPECT_EQ(s->fpsOffField->color, s->toggleOnColor);
    EXPECT_EQ(s->fpsOnField->color, s->toggleOffColor);
    EXPECT_EQ(s->soundOffField->color, s->toggleOnColor);
    EXPECT_EQ(eng::uitest::TextOf(uitests::PathOf(kPanel + "Title")), "Einstellungen");
    eng::Device::ClearSystemLanguageOverride();
  }
  kvtest::GameHarness h(opt);
  ASSERT_TRUE(BootToLobby(h));
  EXPECT_FALSE(Core::LocalSettings->FPS60());
  EXPECT_FALSE(Core::LocalSettings->Sound());
  EXPECT_FLOAT_EQ(Core::LocalSettings->Sens(), 0.8f);
  EXPECT_EQ(Core::Localization->CurrentLang(), PL::German);
  Core::UI->SetState(UIState::Settings);
  h.RunSeconds(0.3);
  UISettings* s = Core::UI->settings.get();
  EXPECT_FALSE(s->fpsToggle->isOn());
  EXPECT_FALSE(s->soundToggle->isOn());
  EXPECT_FLOAT_EQ(s->sensSlider->value(), 0.8f);
  EXPECT_FALSE(s->fpsOnToggle->activeSelf());
  EXPECT_FALSE(eng::uitest::Find(uitests::PathOf(kPanel + "Languages/Lang_de"))->GetComponent<eng::Button>()->interactable());
  // Switched back on, it writes at once.
  ASSERT_TRUE(eng::uitest::Click(uitests::PathOf(kPanel + "Fps/Switch")));
  EXPECT_TRUE(Core::LocalSettings->FPS60());
  // The default of -1 tells a value that was never written from a stored 0 or 1.
  EXPECT_EQ(eng::PlayerPrefs::GetInt(LocalSettings::VALUE_FPS60, -1), 1);
  eng::Device::ClearSystemLanguageOverride();
  eng::EventSystem::Reset();
}

TEST_F(UISettingsTest, FiveFingersAtTheTwoSecondCheckToggleTheResetButton) {
  OpenSettings();
  EXPECT_FALSE(ResetShown());
  EXPECT_FALSE(Shown(kPanel + "BtnRestore"));
  // A check with five fingers down flips the button and one with fewer leaves it alone. It
  // therefore stays visible after 0 fingers, and the next five hide it again.
  struct Step {
    int fingers;
    bool shownAfter;
  } steps[] = {{4, false}, {5, true}, {0, true}, {5, false}, {3, false}, {5, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.fingers);
    Fingers(s.fingers);
    // The extra 0.05 seconds carry each step just past a check.
    h.RunSeconds(UISettings::kGestureCheckSeconds + 0.05);
    EXPECT_EQ(ResetShown(), s.shownAfter);
  }
  // Five fingers that come and go between two checks do nothing.
  Fingers(0);
  h.RunFrames(1);
  // Starts a fresh interval, so the half second with five fingers down ends well before the next
  // check, which then finds none.
  settings()->waitTime = 0;
  Fingers(5);
  h.RunSeconds(0.5);
  Fingers(0);
  h.RunSeconds(UISettings::kGestureCheckSeconds);
  // The last step left the button visible, so a wrongly counted gesture would have hidden it.
  EXPECT_TRUE(ResetShown());
}

TEST_F(UISettingsTest, TheResetAsksFirstThenLoadsTheResetScene) {
  OpenSettings();
  // Shown directly, since the gesture has its own test.
  settings()->resetButton->gameObject()->SetActive(true);
  ASSERT_TRUE(Click(kPanel + "BtnReset"));
  Settle();
  ASSERT_TRUE(Shown("UIPopupConfirm"));
  EXPECT_EQ(TextOf("UIPopupConfirm/Panel/Message"), "Reset all progress? This cannot be undone.");
  ASSERT_TRUE(Click("UIPopupConfirm/Panel/BtnNo"));
  // Time for a wrongly started scene change to show itself before the scene is checked.
  h.RunSeconds(0.5);
  EXPECT_EQ(h.ActiveScene(), "Lobby");
  ASSERT_TRUE(Click(kPanel + "BtnReset"));
  Settle();
  ASSERT_TRUE(Click("UIPopupConfirm/Panel/BtnYes"));
  // The scene does not change within the press itself, so the test waits for it.
  ASSERT_TRUE(h.RunUntil([this] { return h.ActiveScene() == "Reset"; }, 2, "the reset scene"));
}

TEST_F(UISettingsTest, ThePrivacyPageOpensInTheBrowserAndBackReturnsToTheLobby) {
  OpenSettings();
  ASSERT_TRUE(Click(kPanel + "BtnPrivacy"));
  // Comparing the whole list also shows that the page was opened only once.
  EXPECT_EQ(eng::Device::OpenedUrls(), std::vector<std::string>{Core::PrivacyPolicyUrl});
  ASSERT_TRUE(Click(kPanel + "BtnBack"));
  h.RunFrames(1);
  EXPECT_EQ(ui->state, UIState::Lobby);
  EXPECT_FALSE(settings()->Active());
  // Opened over the lobby as a popup, back only closes it.
  settings()->Show();
  Settle();
  ASSERT_TRUE(Click(kPanel + "BtnBack"));
  // Show() had left the state at Lobby, so there is no state to return to.
  EXPECT_EQ(ui->state, UIState::Lobby);
  EXPECT_FALSE(settings()->Active());
}

TEST_F(UISettingsTest, TheCurrentLanguagesButtonCannotBePressed) {
  OpenSettings();
  // Looks the button up on each call, so the checks after the language change read its present
  // state.
  auto button = [this](const char* locale) {
    return eng::uitest::Find(PathOf(kPanel + "Languages/Lang_" + locale))->GetComponent<eng::Button>();
  };
  EXPECT_FALSE(button("en")->interactable());
  EXPECT_TRUE(button("zh-s")->interactable());
  EXPECT_EQ(TextOf(kPanel + "Languages/Lang_zh-s"), "\xe7\xae\x80\xe4\xbd\x93\xe4\xb8\xad\xe6\x96\x87");
  ASSERT_TRUE(Click(kPanel + "Languages/Lang_zh-s"));
  EXPECT_EQ(Core::Localization->CurrentLang(), PL::ChineseCN);
  EXPECT_FALSE(button("zh-s")->interactable());
  EXPECT_TRUE(button("en")->interactable());
  // Compared with the text for the current language, so the title must have followed the switch
  // while the screen stayed open.
  EXPECT_EQ(TextOf(kPanel + "Title"), Localization::Get("settings_title"));
  EXPECT_EQ(TextOf(kPanel + "Languages/Lang_en"), "English");  // names stay in their own language
}

}  // namespace
}  // namespace questtests
