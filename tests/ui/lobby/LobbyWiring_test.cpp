// The lobby's ways out and back, clicked through the real widgets: every UI state shows
// something a player can read and use and has its way out; the lobby's feature buttons open
// their panels and close them; the free buttons of the lobby and the shop pay for an ad; the
// offer carousel turns; and every screen that starts a match starts it through the lobby.
#include <functional>
#include <string>
#include <vector>

#include "LobbyFixture.h"
#include "bridge/Ek_ENENT.h"
#include "data/GameSettings.h"
#include "match/MatchUI.h"
#include "platform/sdk/PublisherSdk.h"
#include "platform/ui/UiTestTools.h"
#include "platform/ui/Widgets.h"
#include "ui/OffersContainer.h"
#include "ui/UIBank.h"
#include "ui/UIDailyBonus.h"
#include "ui/UISettings.h"
#include "ui/WorldListItemUI.h"

using namespace Kelvane;

namespace uitests {
namespace {

// What a player finds on a screen: its shown texts with something in them, and the controls
// (buttons, toggles, sliders, fields) that take a tap.
struct Content {
  int texts = 0, controls = 0;
};

Content ContentOf(eng::GameObject* screen) {
  Content c;
  std::vector<eng::Text*> texts;
  screen->GetComponentsInChildren<eng::Text>(texts, false);
  for (eng::Text* t : texts)
    if (t->isActiveAndEnabled() && !t->text().empty() && t->color.a > 0) ++c.texts;
  std::vector<eng::Selectable*> controls;
  screen->GetComponentsInChildren<eng::Selectable>(controls, false);
  for (eng::Selectable* s : controls)
    if (s->gameObject()->activeInHierarchy() && s->IsInteractable()) ++c.controls;
  return c;
}

class LobbyWiringTest : public LobbyFixture {
 protected:
  void SetUp() override {
    LobbyFixture::SetUp();
    eng::sdk::PublisherSdk::SetMode(eng::sdk::AdsMode::Raw);
    eng::sdk::PublisherSdk::ClearCalls();
    // Every level gift taken and the first chest opened: the way home from a match opens
    // neither the gift panel nor the equip tutorial over these screens.
    eng::PlayerPrefs::SetInt(UILobby::kLevelGiftKey, 5);
    Core::Player.NewBalance().Stats().a = 1;
  }
  void ShowLobby() {
    ui->SetState(UIState::Lobby);
    Settle();
  }
  // The on-screen back button, and its 0.1 s delay.
  void ClickBack() {
    ASSERT_TRUE(Click("UIBack/BtnBack"));
    h.RunSeconds(0.15);
    Settle();
  }
  int AdRequests() { return eng::sdk::PublisherSdk::CallCount("showRewardAd"); }
  void AnswerReward(const std::string& position) {
    eng::sdk::PublisherSdk::Send(eng::sdk::PublisherSdk::AnswerText("onReward", position, 2));
    h.RunFrames(1);
  }
  int MatchStarts() { return h.log().Count("Enter waitAndStartGame isOnline"); }
  void DismissRewards() {
    for (int i = 0; i < 20 && ui->rewardPopup && ui->rewardPopup->Active(); ++i) ui->rewardPopup->Hide();
    h.RunFrames(1);
  }
};

TEST_F(LobbyWiringTest, EveryStateShowsWhatAPlayerCanUseAndHasItsWayOut) {
  enum class Way {
    Back,      // the on-screen back button
    Close,     // the screen's own button (`close`)
    Home,      // the reward screen's home button
    Hub,       // the lobby itself: every other screen leads back to it
    Match,     // left by the match and the scene loader (their own tests)
    Unreached  // no control of the game sets it (only the back button or nothing shows)
  };
  struct Row {
    UIState state;
    const char* screen;  // the state's own screen, empty for none
    Way way;
    const char* close = "";
  };
  const Row rows[] = {
      {UIState::Loading, "UILoader", Way::Match},
      {UIState::Lobby, "UILobby", Way::Hub},
      {UIState::Game, "UIGame", Way::Match},
      {UIState::BankSoft, "UIBank", Way::Back},
      {UIState::BankHard, "UIBank", Way::Back},
      {UIState::Leaderboards, "UILeaderboards", Way::Back},
      {UIState::Player, "", Way::Unreached},
      {UIState::Quests, "UIQuests", Way::Back},
      // The settings screen covers the back button: its own back leads to the lobby.
      {UIState::Settings, "UISettings", Way::Close, "UISettings/Panel/BtnBack"},
      {UIState::Disconnected, "", Way::Unreached},
      {UIState::ConnectingToGame, "", Way::Unreached},
      {UIState::GameRewards, "UIGameRewardsArena", Way::Home},
      {UIState::GameSettings, "UISettings", Way::Unreached},
      {UIState::GameMenu, "UIGameMenu", Way::Match},
      {UIState::BankFreeItems, "UIBank", Way::Back},
      {UIState::GameModes, "", Way::Unreached},
      {UIState::Weapons, "", Way::Unreached},
      {UIState::Skins, "UISkins", Way::Back},
      {UIState::Info, "", Way::Unreached},
      {UIState::BossFightMenu, "", Way::Unreached},
      {UIState::GameWorlds, "UIGameWorlds", Way::Back},
      {UIState::Equip, "UIEquip", Way::Back},
      {UIState::BankEnergy, "UIBank", Way::Back},
      {UIState::Bank, "UIBank", Way::Back},
  };
  ASSERT_EQ(std::size(rows), static_cast<size_t>(UIState::Bank) + 1);  // one row per state
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.state));
    ui->settings->Hide();  // the match's settings state leaves it open
    ShowLobby();
    if (r.state == UIState::GameRewards) FinishMatch({.gameTime = 30, .kills = 1});
    ui->SetState(r.state);
    Settle();
    if (*r.screen) {
      ASSERT_TRUE(Shown(r.screen)) << r.screen;
      const Content c = ContentOf(eng::uitest::Find(PathOf(r.screen)));
      // The match's screens fill with the match (their own tests).
      if (r.way != Way::Match) {
        EXPECT_GE(c.texts, 1) << r.screen;
        EXPECT_GE(c.controls, 1) << r.screen;
      }
    }
    switch (r.way) {
      case Way::Back:
      case Way::Close:
        if (r.way == Way::Back) {
          ClickBack();
        } else {
          ASSERT_TRUE(Click(r.close)) << r.close;
          Settle();
        }
        EXPECT_EQ(ui->state, UIState::Lobby);
        EXPECT_TRUE(Shown("UILobby"));
        EXPECT_FALSE(Shown(r.screen));
        break;
      case Way::Home:
        ASSERT_TRUE(Click(std::string(kRewards) + "BtnHome"));
        ASSERT_TRUE(h.RunUntil([this] { return ui->state == UIState::Lobby; }, 2, "the lobby"));
        Settle();
        EXPECT_TRUE(Shown("UILobby"));
        // The match's reward and level-up popups, closed by their own buttons.
        DismissRewards();
        if (LevelUp()->Active()) {
          ASSERT_TRUE(h.RunUntil([&] { return LevelUp()->animationEnded; }, 5, "the level-up bar"));
          ASSERT_TRUE(Click(std::string(kLevelUp) + "BtnOk"));
        }
        DismissRewards();
        break;
      case Way::Hub:
        EXPECT_FALSE(Shown("UIBack"));
        break;
      case Way::Match:
      case Way::Unreached:
        break;
    }
  }
}

TEST_F(LobbyWiringTest, TheLobbysFeatureButtonsOpenTheirPanelsWhichClose) {
  SetPlayer(1, 0);  // the daily bonus opens from the second level on
  struct Case {
    const char* button;
    const char* panel;
    const char* close;  // the panel's own close button (or back for a screen)
  };
  const Case cases[] = {
      {"UILobby/BtnWheel", "LuckyWheel", "LuckyWheel/Panel/BtnClose"},
      {"UILobby/ButtonMiner", "LevelGifts", "LevelGifts/Panel/BtnClose"},
      {"UILobby/BtnTrophy", "UITrophyRoad", "UITrophyRoad/BtnBack"},
      {"UILobby/BtnDaily", "UIDailyBonus", "UIDailyBonus/Panel/BtnClose"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ShowLobby();
    h.RunSeconds(UIDailyBonus::kButtonThrottleSeconds + 0.1);
    ASSERT_FALSE(Shown(c.panel));
    ASSERT_TRUE(Click(c.button));
    Settle();
    ASSERT_TRUE(Shown(c.panel));
    EXPECT_GE(ContentOf(eng::uitest::Find(PathOf(c.panel))).controls, 1);
    ASSERT_TRUE(Click(c.close)) << c.close;
    Settle();
    EXPECT_FALSE(Shown(c.panel));
    EXPECT_EQ(ui->state, UIState::Lobby);
  }
}

TEST_F(LobbyWiringTest, FreeButtonsOfTheLobbyAndTheShopPayForAnAd) {
  struct Case {
    UIState state;
    const char* button;
    std::string position;  // the ad's position id
    MoneyType paid;
    int64_t amount;
  };
  const Case cases[] = {
      {UIState::Lobby, "UILobby/FreeMoneyAds/FreeSoftButton", Ek_ENENT::GoldCOINS, MoneyType::Soft, 1000},
      {UIState::Lobby, "UILobby/FreeMoneyAds/FreeHardButton", Ek_ENENT::GoldCOINS, MoneyType::Hard, 5},
      // The shop's coin and gem states start the strip at their sections.
      {UIState::BankSoft, "FreeSoft/FreeSoftButton", Ek_ENENT::GoldCOINS, MoneyType::Soft, 1000},
      {UIState::BankHard, "FreeHard/FreeGemsButton", Ek_ENENT::Diamond, MoneyType::Hard, 5},
      {UIState::BankHard, "FreeHard/FreeHardButton", Ek_ENENT::GoldCOINS, MoneyType::Hard, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Each case a day after the last pickup, past the bridge's 2 s lock on ad requests.
    Core::Player.NewBalance().Timers().setNumberOfSoftPickups(0);
    Core::Player.NewBalance().Timers().setNumberOfHardPickups(0);
    eng::Clock::AdvanceTicks(eng::Clock::TicksPerDay);
    h.RunSeconds(2.1);
    ShowLobby();  // a shop opened anew starts its strip at the state's section
    ui->SetState(c.state);
    h.RunSeconds(0.5);  // the strip scrolls to the state's section
    Settle();
    const std::string path = c.state == UIState::Lobby ? PathOf(c.button) : std::string(c.button);
    const int requests = AdRequests();
    const int64_t before = Core::Player.GetMoney(c.paid);
    ASSERT_TRUE(eng::uitest::Click(path)) << path;
    EXPECT_EQ(AdRequests(), requests + 1);
    EXPECT_EQ(Core::Player.GetMoney(c.paid), before);  // nothing before the ad has paid
    AnswerReward(c.position);
    EXPECT_EQ(Core::Player.GetMoney(c.paid), before + c.amount);
    DismissRewards();
  }
}

TEST_F(LobbyWiringTest, TheLobbysCarouselShowsOneEntryAndTurnsOnItsButtons) {
  ShowLobby();
  OffersContainer* carousel = ui->lobby->offersContainer.get();
  ASSERT_NE(carousel, nullptr);
  ASSERT_TRUE(Shown("UILobby/OffersContainer"));
  auto shownEntries = [&] {
    int n = 0;
    for (const auto& e : carousel->allOffers) n += e && e->activeSelf() ? 1 : 0;
    return n;
  };
  EXPECT_EQ(shownEntries(), 1);
  const int first = carousel->ShownEntry();
  ASSERT_TRUE(Click("UILobby/OffersContainer/Next"));
  EXPECT_EQ(shownEntries(), 1);
  EXPECT_NE(carousel->ShownEntry(), first);
  ASSERT_TRUE(Click("UILobby/OffersContainer/Prev"));
  EXPECT_EQ(carousel->ShownEntry(), first);
}

TEST_F(LobbyWiringTest, TheShopShowsAnOfferButtonForEveryOfferThatCanBeShown) {
  ui->SetState(UIState::Bank);
  Settle();
  UIBank* bank = ui->bank.get();
  ASSERT_EQ(bank->allOffers.size(), Core::GameSettings->Offers.all.size());
  for (const auto& b : bank->allOffers) {
    ASSERT_TRUE(b && b->hasOffer);
    EXPECT_EQ(b->gameObject()->activeSelf(), b->offer.CanBeShown()) << b->offer.id;
    EXPECT_EQ(b->gameObject()->transform()->parent(), bank->offersParent->transform());
  }
}

TEST_F(LobbyWiringTest, EveryScreenThatStartsAMatchStartsItThroughTheLobby) {
  // Each case opens its screen and presses its way into a match.
  struct Case {
    const char* what;
    std::function<void()> press;
  };
  const std::vector<Case> cases = {
      {"the world list's card",
       [this] {
         ui->SetState(UIState::GameWorlds);
         Settle();
         ASSERT_TRUE(Click("UIGameWorlds/Scroll/Content/World1"));
       }},
      {"a quest's go button",
       [this] {
         ui->SetState(UIState::Quests);
         Settle();
         std::string button;  // the first row with a go button (an unfinished quest)
         for (int i = 0; i < 8 && button.empty(); ++i) {
           const std::string row = "UIQuests/List/Quest" + std::to_string(i) + "/BtnGo";
           if (Shown(row)) button = row;
         }
         ASSERT_FALSE(button.empty());
         ASSERT_TRUE(Click(button));
       }},
      // The match's own next start (the tutorial's end, the next-arena teleport).
      {"the match's next start",
       [] {
         GameCore::TargetGameMode = GameMode::Arena;
         MatchUI::StartTheGame(false, false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowLobby();
    WorldListItemUI::started = false;
    const int starts = MatchStarts();
    c.press();
    if (HasFatalFailure()) return;
    // The lobby's start: its play button waits, the match starts 0.2 s later.
    EXPECT_TRUE(ui->lobby->startPending());
    EXPECT_FALSE(ui->lobby->btnPlay->interactable());
    EXPECT_FALSE(ui->lobby->lastIsOnline);
    EXPECT_EQ(GameCore::TargetGameMode, GameMode::Arena);
    h.RunSeconds(UILobby::kStartDelay + 0.05);
    EXPECT_EQ(MatchStarts(), starts + 1);
    ASSERT_TRUE(h.RunUntil([this] { return h.ActiveScene() != "Lobby"; }, 5, "the match scene"));
    // Home again for the next case.
    Core::LoadLobbyScene([] { Core::UI->SetState(UIState::Lobby); });
    ASSERT_TRUE(h.RunUntil([this] { return h.ActiveScene() == "Lobby" && ui->state == UIState::Lobby; }, 5,
                           "the lobby"));
    EXPECT_TRUE(ui->lobby->btnPlay->interactable());
  }
}

}  // namespace
}  // namespace uitests
