// Opening and closing screens, and the shared popups: confirmation, quit, the "not enough"
// popups with their close control, the popup sounds and the rewarded-ad door.
#include <algorithm>
#include <string>
#include <vector>

#include "UiRootFixture.h"
#include "platform/ui/Canvas.h"
#include "ui/CloseButton.h"
#include "ui/PopupSound.h"
#include "ui/UIGame.h"
#include "core/AudioManager.h"
#include "data/GameSettings.h"
#include "ui/UINoEnergy.h"
#include "ui/UINoMoney.h"
#include "ui/UINoMoneyHard.h"
#include "ui/UIPopupConfirm.h"
#include "ui/UIPopupQuit.h"

using namespace Kelvane;

namespace uitests {
namespace {

class UIPopupsTest : public UiRootFixture {};

// Show and Hide change the screen only when they change its state, and raise only then.
TEST_F(UIPopupsTest, ShowAndHideAreIdempotentAndRaiseOncePerChange) {
  struct Screen {
    const char* name;
    UIBase* screen;
  } screens[] = {{"UINoMoney", ui->noMoney.get()}, {"UIGame", ui->battle.get()}};  // object / canvas switch
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.name);
    int shows = 0, hides = 0;
    s.screen->onShow.Add([&] { ++shows; });
    s.screen->onHide.Add([&] { ++hides; });
    s.screen->Show();
    s.screen->Show();
    Settle();
    EXPECT_TRUE(s.screen->Active());
    EXPECT_TRUE(Shown(s.name));
    EXPECT_EQ(shows, 1);
    s.screen->Hide();
    s.screen->Hide();
    h.RunFrames(1);
    EXPECT_FALSE(s.screen->Active());
    EXPECT_FALSE(Shown(s.name));
    EXPECT_EQ(hides, 1);
    // Opened again, it fades in again from nothing and ends fully shown.
    s.screen->SetActive(true);
    Settle();
    EXPECT_TRUE(Shown(s.name));
    EXPECT_EQ(shows, 2);
    s.screen->SetActive(false);
  }
  // The canvas switch keeps the object active and only switches the canvas.
  EXPECT_TRUE(ui->battle->gameObject()->activeSelf());
  EXPECT_FALSE(ui->battle->cnv->enabled());
}

TEST_F(UIPopupsTest, AScreenThatNeverWokeInitialisesOnItsFirstShow) {
  // A screen under a closed parent has not run its creation hook.
  eng::GameObject* holder = eng::CreateUiObject("Holder", ui->noMoney->gameObject());
  holder->SetActive(false);
  eng::GameObject* go = eng::CreateUiObject("Late", holder);
  auto* late = go->AddComponent<UINoMoney>();
  EXPECT_FALSE(late->inited);
  late->Show();
  EXPECT_TRUE(late->inited);
  EXPECT_TRUE(late->Active());
  EXPECT_TRUE(go->activeSelf());
  late->Hide();
  EXPECT_FALSE(late->Active());
  EXPECT_FALSE(go->activeSelf());
}

TEST_F(UIPopupsTest, ConfirmAnswersYesNoAndBackgroundTapAsNo) {
  struct Answer {
    const char* control;
    int yes, no;
  } answers[] = {{"BtnYes", 1, 0}, {"BtnNo", 0, 1}, {"Background", 0, 1}};
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.control);
    int yes = 0, no = 0;
    ui->confirm->Confirm("Leave the match?", [&] { ++yes; }, [&] { ++no; });
    Settle();
    ASSERT_TRUE(Shown("UIPopupConfirm"));
    EXPECT_EQ(TextOf("UIPopupConfirm/Panel/Message"), "Leave the match?");
    // A tap on the panel itself is neither answer.
    eng::uitest::Tap(eng::uitest::CenterOf(PathOf("UIPopupConfirm/Panel/Message")));
    EXPECT_TRUE(Shown("UIPopupConfirm"));
    EXPECT_EQ(yes + no, 0);
    // The background is tapped beside the panel, where only the dimmed part is.
    bool clicked = std::string(a.control) == "Background"
                       ? eng::uitest::Tap({40, 60}) == eng::uitest::Find(PathOf("UIPopupConfirm/Background"))
                       : Click(std::string("UIPopupConfirm/Panel/") + a.control);
    ASSERT_TRUE(clicked);
    h.RunFrames(1);
    EXPECT_FALSE(Shown("UIPopupConfirm"));
    EXPECT_EQ(yes, a.yes);
    EXPECT_EQ(no, a.no);
  }
}

TEST_F(UIPopupsTest, ConfirmClosesBeforeTheAnswerRunsSoTheAnswerMayAskAgain) {
  int second = 0;
  ui->confirm->Confirm("First?", [&] { ui->confirm->Confirm("Second?", [&] { ++second; }, nullptr); }, nullptr);
  Settle();
  ASSERT_TRUE(Click("UIPopupConfirm/Panel/BtnYes"));
  Settle();
  EXPECT_TRUE(Shown("UIPopupConfirm"));
  EXPECT_EQ(TextOf("UIPopupConfirm/Panel/Message"), "Second?");
  // An answer without an action only closes.
  ASSERT_TRUE(Click("UIPopupConfirm/Panel/BtnNo"));
  EXPECT_FALSE(ui->confirm->Active());
  EXPECT_EQ(second, 0);
}

TEST_F(UIPopupsTest, QuitPopupYesEndsTheAppNoAndTheLobbyLoadOnlyClose) {
  PressBack();
  Settle();
  ASSERT_TRUE(Shown("UIPopupQuit"));
  ASSERT_TRUE(Click("UIPopupQuit/Panel/BtnNo"));
  EXPECT_FALSE(Shown("UIPopupQuit"));
  EXPECT_FALSE(eng::Device::QuitRequested());

  ui->quit->Show();
  Core::LoadLobbyScene();
  EXPECT_FALSE(ui->quit->Active());
  ASSERT_TRUE(h.RunUntil([&] { return ui->state == UIState::Lobby; }, 3, "the lobby"));
  EXPECT_FALSE(eng::Device::QuitRequested());

  PressBack();
  Settle();
  ASSERT_TRUE(Click("UIPopupQuit/Panel/BtnYes"));
  EXPECT_FALSE(Shown("UIPopupQuit"));
  EXPECT_TRUE(eng::Device::QuitRequested());
}

TEST_F(UIPopupsTest, NotEnoughPopupsCloseThroughTheirCloseControl) {
  ui->noMoneyHard->Show(1);
  ui->noEnergy->Show();
  Settle();
  ASSERT_TRUE(Shown("UINoMoneyHard"));
  EXPECT_TRUE(ui->noMoneyHard->hard1Btn && ui->noMoneyHard->hard2Btn && ui->noMoneyHard->hard3Btn);
  // The energy popup lies over the gem popup: only its own close control is reachable.
  EXPECT_FALSE(Click("UINoMoneyHard/Panel/BtnClose"));
  ASSERT_TRUE(Click("UINoEnergy/Panel/BtnClose"));
  EXPECT_FALSE(Shown("UINoEnergy"));
  EXPECT_TRUE(Shown("UINoMoneyHard"));
  ASSERT_TRUE(Click("UINoMoneyHard/Panel/BtnClose"));
  EXPECT_FALSE(Shown("UINoMoneyHard"));

  // A close control with no screen above it does nothing.
  eng::GameObject* loose = eng::CreateUiObject("Loose", nullptr);
  loose->AddComponent<eng::Image>();
  auto* b = loose->AddComponent<eng::Button>();
  loose->AddComponent<CloseButton>();
  EXPECT_TRUE(b->Press());
}

// The interface sounds started since `from` (the clip names, oldest first; the ring holds four).
std::vector<std::string> uiSoundsSince(int from) {
  std::vector<std::string> clips;
  for (int i = from; i < Core::Audio->lastUiSource; ++i) {
    eng::AudioSource* s = Core::Audio->uiSource(i % AudioManager::kUiSources);
    clips.push_back(s && s->clip() ? s->clip()->name : "");
  }
  return clips;
}

TEST_F(UIPopupsTest, PopupSoundPlaysOnOpeningAndClosingAndNeedsAScreenBesideIt) {
  ASSERT_TRUE(Core::Audio);
  const AudioSettings& clips = AudioManager::Settings();
  ASSERT_FALSE(clips.PopupShow.empty());
  ASSERT_FALSE(clips.PopupHide.empty());
  int from = Core::Audio->lastUiSource;
  ui->noMoney->Show();
  ui->noMoney->Show();  // already open: no second sound
  ui->noMoney->Hide();
  EXPECT_EQ(uiSoundsSince(from), (std::vector<std::string>{clips.PopupShow[0], clips.PopupHide[0]}));
  // A screen without the component opens and closes silently.
  from = Core::Audio->lastUiSource;
  ui->loadingAds->Show();
  ui->loadingAds->Hide();
  EXPECT_TRUE(uiSoundsSince(from).empty());
  // Without a screen beside it, it says so; without the sound service a popup is silent.
  eng::GameObject* go = eng::GameObject::Create("NoScreen");
  go->AddComponent<PopupSound>();
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "no ui component"));
  AudioManager* audio = Core::Audio;
  from = audio->lastUiSource;
  Core::Audio = nullptr;
  ui->noMoney->Show();
  ui->noMoney->Hide();
  Core::Audio = audio;
  EXPECT_EQ(audio->lastUiSource, from);
  EXPECT_EQ(h.log().Count("no ui component"), 1);
}

TEST_F(UIPopupsTest, EveryButtonOfTheInterfaceClicksAudibly) {
  for (eng::Button* b : ui->gameObject()->GetComponentsInChildren<eng::Button>(true))
    EXPECT_NE(b->GetComponent<ClickSound>(), nullptr) << b->gameObject()->name() << " has no click sound";
  // A real tap: the click first, then the popup closing.
  ui->noMoney->Show();
  Settle();
  const int from = Core::Audio->lastUiSource;
  ASSERT_TRUE(Click("UINoMoney/Panel/BtnClose"));
  const std::vector<std::string> played = uiSoundsSince(from);
  ASSERT_EQ(played.size(), 2u);
  const auto& clicks = AudioManager::Settings().Clicks;
  EXPECT_NE(std::find(clicks.begin(), clicks.end(), played[0]), clicks.end()) << played[0];
  EXPECT_EQ(played[1], AudioManager::Settings().PopupHide[0]);
}

TEST_F(UIPopupsTest, ShowAdsHandsSourceAndRewardToTheBridgeAndStoresNothing) {
  std::vector<std::string> positions;
  UIAdsLoading::Action pending;
  UIAdsLoading::ShowReward = [&](const std::string& position, UIAdsLoading::Action onReward) {
    positions.push_back(position);
    pending = std::move(onReward);
  };
  int rewarded = 0, dismissed = 0;
  UIAdsLoading::ShowAds(AdsPlacement::rewarded, "free_energy", [&] { ++rewarded; }, [&] { ++dismissed; });
  EXPECT_EQ(positions, std::vector<std::string>{"free_energy"});
  EXPECT_EQ(rewarded, 0);  // only the bridge's answer pays
  ASSERT_TRUE(pending);
  pending();
  EXPECT_EQ(rewarded, 1);
  EXPECT_EQ(dismissed, 0);
  EXPECT_FALSE(ui->loadingAds->Active());
  // Without a bridge nothing runs and nothing fails.
  UIAdsLoading::ShowReward = nullptr;
  UIAdsLoading::ShowAds(AdsPlacement::periodic, "arena_damage", [&] { ++rewarded; });
  EXPECT_EQ(rewarded, 1);
}

}  // namespace
}  // namespace uitests

namespace uitests {
namespace {

TEST_F(UIPopupsTest, AdLoadingScreenPollsEveryHalfSecondAndStartsTheReadyAd) {
  int checks = 0;
  bool ready = false;
  std::vector<std::string> shown;
  UIAdsLoading::IsVideoReady = [&](AdsPlacement) {
    ++checks;
    return ready;
  };
  UIAdsLoading::ShowRewarded = [&](UIAdsLoading::Action, UIAdsLoading::Action, AdsPlacement,
                                   const std::string& source) { shown.push_back(source); };
  GameCore::respawnAdsRequested = false;
  ui->loadingAds->source->SetText("respawn_for_ads");
  ui->loadingAds->Show();
  h.RunSeconds(1.1);
  EXPECT_EQ(checks, 2);
  EXPECT_TRUE(ui->loadingAds->Active());
  EXPECT_FALSE(GameCore::respawnAdsRequested);  // no ad started yet
  ready = true;
  h.RunSeconds(0.6);
  EXPECT_FALSE(ui->loadingAds->Active());
  EXPECT_EQ(shown, std::vector<std::string>{"respawn_for_ads"});
  // Starting the revive ad marks the match's request; an ad of another source does not.
  EXPECT_TRUE(GameCore::respawnAdsRequested);
  GameCore::respawnAdsRequested = false;
  ui->loadingAds->source->SetText("free_energy");
  ui->loadingAds->Show();
  h.RunSeconds(0.6);
  EXPECT_EQ(shown, (std::vector<std::string>{"respawn_for_ads", "free_energy"}));
  EXPECT_FALSE(GameCore::respawnAdsRequested);
  // Its close control closes it without an ad.
  ready = false;
  ui->loadingAds->Show();
  Settle();
  ASSERT_TRUE(Click("UIAdsLoading/Panel/BtnClose"));
  EXPECT_FALSE(ui->loadingAds->Active());
  UIAdsLoading::IsVideoReady = nullptr;
  UIAdsLoading::ShowRewarded = nullptr;
}

}  // namespace
}  // namespace uitests
