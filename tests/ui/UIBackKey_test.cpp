// The back key in every kind of state: which popups are open and which state holds after it.
#include <set>
#include <vector>

#include "UiRootFixture.h"
#include "ui/LevelGiftsPanel.h"
#include "ui/RotaryPanel.h"
#include "ui/UIEquipUpgrade.h"
#include "ui/UITrophyRoad.h"
#include "ui/UIGameMenu.h"
#include "ui/UIOffer.h"
#include "ui/UIOpenCase.h"
#include "ui/UIPopupQuit.h"
#include "ui/UISettings.h"

using namespace Kelvane;

namespace uitests {
namespace {

// The popups whose open/closed state the back key may change, by object name.
const std::vector<std::string> kWatched = {"UIPopupQuit", "UIGameMenu", "UISettings",
                                           "UIOffer",     "UIOpenCase", "UIEquipUpgrade"};

// One row of the back key table: the situation set up before a single press of the key, and what
// must hold once the interface has settled after it.
struct BackCase {
  const char* what;
  UIState before;
  // Popups the test opens itself on top of the state. One that the state opens on its own is not
  // listed here: the row "pause menu: does nothing" leaves this empty and still expects UIGameMenu
  // afterwards.
  std::set<std::string> openBefore;
  // Copied to Core::FirstLaunch. It decides what back does in a game with nothing open: the quit
  // popup when true, the pause menu when false.
  bool firstLaunch;
  // The complete set of watched popups left open, so a name from kWatched that is absent here must
  // be closed.
  std::set<std::string> openAfter;
  UIState after;
};

class UIBackKeyTest : public UiRootFixture {
 protected:
  // Maps an object name to its screen. An unknown name gives nullptr, and the table test calls the
  // result without checking it, so a name added to kWatched needs a branch here too.
  UIBase* byName(const std::string& name) {
    if (name == "UIPopupQuit") return ui->quit.get();
    if (name == "UIGameMenu") return ui->gameMenu.get();
    if (name == "UISettings") return ui->settings.get();
    if (name == "UIOffer") return ui->offer.get();
    if (name == "UIOpenCase") return ui->openCase.get();
    if (name == "UIEquipUpgrade") return ui->equipUpgrade.get();
    return nullptr;
  }
};

// All rows run one after another on the same interface, so each one has to set up everything it
// depends on.
TEST_F(UIBackKeyTest, EveryStateGivesTheBackKeyItsMeaning) {
  const BackCase cases[] = {
      {"lobby: opens the quit popup", UIState::Lobby, {}, false, {"UIPopupQuit"}, UIState::Lobby},
      {"lobby: closes the quit popup", UIState::Lobby, {"UIPopupQuit"}, false, {}, UIState::Lobby},
      {"lobby: closes the offer first", UIState::Lobby, {"UIOffer"}, false, {}, UIState::Lobby},
      {"lobby: closes only the settings", UIState::Lobby, {"UISettings"}, false, {}, UIState::Lobby},
      {"game: opens the pause menu", UIState::Game, {}, false, {"UIGameMenu"}, UIState::Game},
      {"game: closes the pause menu", UIState::Game, {"UIGameMenu"}, false, {}, UIState::Game},
      {"game, first launch: opens quit", UIState::Game, {}, true, {"UIPopupQuit"}, UIState::Game},
      {"game: closes the quit popup", UIState::Game, {"UIPopupQuit"}, true, {}, UIState::Game},
      {"pause menu: does nothing", UIState::GameMenu, {}, false, {"UIGameMenu"}, UIState::GameMenu},
      {"pause menu: closes only the settings", UIState::GameMenu, {"UISettings"}, false, {"UIGameMenu"},
       UIState::GameMenu},
      {"shop: back to the lobby", UIState::BankSoft, {}, false, {}, UIState::Lobby},
      {"energy shop: back to the lobby", UIState::BankEnergy, {}, false, {}, UIState::Lobby},
      {"shop: stays while a chest opens", UIState::Bank, {"UIOpenCase"}, false, {"UIOpenCase"}, UIState::Bank},
      {"free items: stays while a chest opens", UIState::BankFreeItems, {"UIOpenCase"}, false, {"UIOpenCase"},
       UIState::BankFreeItems},
      {"quests: stays while a chest opens", UIState::Quests, {"UIOpenCase"}, false, {"UIOpenCase"}, UIState::Quests},
      {"skins: stays while a chest opens", UIState::Skins, {"UIOpenCase"}, false, {"UIOpenCase"}, UIState::Skins},
      {"world list: stays while a chest opens", UIState::GameWorlds, {"UIOpenCase"}, false, {"UIOpenCase"},
       UIState::GameWorlds},
      {"leaderboards: back to the lobby", UIState::Leaderboards, {}, false, {}, UIState::Lobby},
      {"skins: back to the lobby", UIState::Skins, {}, false, {}, UIState::Lobby},
      {"world list: back to the lobby", UIState::GameWorlds, {}, false, {}, UIState::Lobby},
      {"equipment: closes the forge only", UIState::Equip, {"UIEquipUpgrade"}, false, {}, UIState::Equip},
      {"equipment: back to the lobby", UIState::Equip, {}, false, {}, UIState::Lobby},
      // The settings state shows the settings screen, so the first back closes just that screen.
      {"settings state: closes the screen first", UIState::Settings, {}, false, {}, UIState::Settings},
      {"arena rewards: does nothing", UIState::GameRewards, {}, false, {}, UIState::GameRewards},
      {"loading: does nothing", UIState::Loading, {}, false, {}, UIState::Loading},
      {"weapons: does nothing", UIState::Weapons, {}, false, {}, UIState::Weapons},
  };
  for (const BackCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous row left open. This comes before SetState because a state may open
    // a popup of its own, as GameMenu does, and hiding afterwards would close it again.
    for (const std::string& name : kWatched) byName(name)->Hide();
    ui->SetState(c.before);
    for (const std::string& name : c.openBefore) byName(name)->Show();
    // Written for every row, so a true from a first launch row does not carry over into the next
    // one.
    Core::FirstLaunch = c.firstLaunch;
    Settle();
    // Confirms the starting point. Without it, a row that expects a popup to close would also pass
    // if the popup had never opened.
    for (const std::string& name : c.openBefore) ASSERT_TRUE(Shown(name)) << name;

    PressBack();
    Settle();

    EXPECT_EQ(ui->state, c.after);
    // Compares in both directions: a listed popup must be showing and an unlisted one must not.
    // For the first row that means UIPopupQuit is open and the other five are closed.
    for (const std::string& name : kWatched) EXPECT_EQ(Shown(name), c.openAfter.count(name) == 1) << name;
  }
}

// Follows the table's settings row one press further: the first back hides the screen but keeps
// the state, and the second, with no screen left to close, changes the state.
TEST_F(UIBackKeyTest, SettingsStateNeedsASecondBackToReachTheLobby) {
  ui->SetState(UIState::Settings);
  Settle();
  PressBack();
  EXPECT_EQ(ui->state, UIState::Settings);
  EXPECT_FALSE(Shown("UISettings"));
  PressBack();
  Settle();
  EXPECT_EQ(ui->state, UIState::Lobby);
  EXPECT_TRUE(Shown("UILobby"));
}

TEST_F(UIBackKeyTest, BackWhileConnectingDropsTheJoinAndReturnsToTheLobby) {
  int disconnects = 0;
  // Replaces the disconnect hook with a counter, so the test sees that back asked for the
  // disconnect exactly once.
  UICore::ForceDisconnect = [&] { ++disconnects; };
  ui->SetState(UIState::ConnectingToGame);
  PressBack();
  // Checked before any further frame is run: the disconnect happens inside the key press, while
  // the return to the lobby may take longer and is waited for below.
  EXPECT_EQ(disconnects, 1);
  ASSERT_TRUE(h.RunUntil([&] { return ui->state == UIState::Lobby; }, 3, "the lobby"));
  EXPECT_EQ(h.ActiveScene(), "Lobby");
  Settle();
  EXPECT_TRUE(Shown("UILobby"));
  EXPECT_FALSE(Shown("UILoader"));
}

TEST_F(UIBackKeyTest, OnScreenBackDoubleTapWithinTheDelayGoesBackOnce) {
  ui->SetState(UIState::Quests);
  Settle();
  ASSERT_TRUE(Shown("UIBack/BtnBack"));
  ASSERT_TRUE(Click("UIBack/BtnBack"));
  h.RunFrames(2);  // 1/30 s later: still within the 0.1 s delay
  EXPECT_EQ(ui->state, UIState::Quests);
  ASSERT_TRUE(Click("UIBack/BtnBack"));
  // Runs past the delay of both taps. Had the second tap queued its own action, it would have
  // reached the lobby and opened the quit popup by now.
  Settle();
  // One back action: the lobby, and not a second one that would open the quit popup there.
  EXPECT_EQ(ui->state, UIState::Lobby);
  EXPECT_FALSE(Shown("UIPopupQuit"));
  // The button takes taps again once the pending action has run.
  ui->SetState(UIState::Skins);
  Settle();
  ASSERT_TRUE(Click("UIBack/BtnBack"));
  // Three frames are 3/60 = 0.05 s, half of the delay, so the state must not have changed yet.
  h.RunFrames(3);
  EXPECT_EQ(ui->state, UIState::Skins);  // the action waits its 0.1 s
  Settle();
  EXPECT_EQ(ui->state, UIState::Lobby);
}

// The destroyed offer popup is not what Quests displays, yet back must then leave the state alone
// instead of going to the lobby.
TEST_F(UIBackKeyTest, BackDoesNothingWhileAScreenItNeedsIsMissing) {
  ui->SetState(UIState::Quests);
  eng::Object::Destroy(ui->offer->gameObject());
  h.RunFrames(1);
  PressBack();
  Settle();
  EXPECT_EQ(ui->state, UIState::Quests);
  EXPECT_TRUE(Shown("UIQuests"));
}

// In the lobby the back key closes the lucky wheel, the level gifts and the trophy road before
// it may ask to quit; a turning wheel stays until it has shown its result.
TEST_F(UIBackKeyTest, InTheLobbyTheBackKeyClosesThePanelsOverItBeforeAskingToQuit) {
  auto* wheel = ui->gameObject()->GetComponentInChildren<RotaryPanel>(true);
  auto* gifts = ui->gameObject()->GetComponentInChildren<LevelGiftsPanel>(true);
  ASSERT_TRUE(wheel && gifts);
  // The three panels are opened and queried in different ways, so each row carries its own pair of
  // functions and the loop below can treat them alike.
  struct Panel {
    const char* what;
    std::function<void()> open;
    std::function<bool()> shown;
  };
  const Panel panels[] = {
      {"wheel", [] { RotaryPanel::Open(); }, [wheel] { return wheel->gameObject()->activeSelf(); }},
      {"gifts", [] { LevelGiftsPanel::Open(); }, [gifts] { return gifts->gameObject()->activeSelf(); }},
      {"trophy road", [this] { ui->trophyRoad->Show(); }, [this] { return ui->trophyRoad->Active(); }},
  };
  for (const Panel& p : panels) {
    SCOPED_TRACE(p.what);
    p.open();
    Settle();
    ASSERT_TRUE(p.shown());
    PressBack();
    Settle();
    EXPECT_FALSE(p.shown());
    // Closing the panel must use up the press; the same press may not go on to open the quit
    // popup.
    EXPECT_FALSE(ui->quit->Active());
  }
  RotaryPanel::Open();
  h.RunFrames(1);
  // From here until isRoation turns false, back must neither close the wheel nor fall through to
  // the quit popup.
  wheel->StartRotaryTabel();
  PressBack();
  EXPECT_TRUE(wheel->gameObject()->activeSelf());
  EXPECT_FALSE(ui->quit->Active());
  ASSERT_TRUE(h.RunUntil([wheel] { return !wheel->isRoation; }, 20, "the spin to end"));
  // The result is dismissed first, so the next press acts on the wheel itself.
  wheel->CloseResultUI();
  PressBack();
  EXPECT_FALSE(wheel->gameObject()->activeSelf());
  // With the wheel gone nothing lies over the lobby, so this press finally asks to quit.
  PressBack();
  EXPECT_TRUE(ui->quit->Active());
}

}  // namespace
}  // namespace uitests
