// The state table: which screens each state shows, the lobby character, the arena reward
// screen's condition, and what setting the same state twice does.
#include <map>
#include <vector>

#include "UiRootFixture.h"
#include "ui/UIGameMenu.h"
#include "ui/UIConfirmGameBonusAds.h"
#include "ui/UIEquipItem.h"
#include "ui/UIEquipUpgrade.h"
#include "ui/LobbyCharacterManager.h"
#include "ui/UILobby.h"
#include "ui/UITrophyRoad.h"

using namespace Kelvane;

namespace uitests {
namespace {

// Every screen SetState switches, by object name.
const std::vector<std::string> kTableScreens = {
    "UILoader", "UIGame",     "UILobby",        "UIBank",         "UILeaderboards",
    "UIQuests", "UISettings", "UIGameMenu",     "UIGameRewardsArena", "UISkins",
    "UIGameWorlds", "UIEquip", "UIMoneyButtons", "UIPlayerLevel",  "UIBack"};

// One state and what it must show. A screen of kTableScreens that is not listed in `shown` must be
// hidden, so an empty list means that none of them is visible.
struct Row {
  UIState state;
  std::vector<std::string> shown;
  bool character;
};

class UIStatesTest : public UiRootFixture {
 protected:
  // Whether the lobby scene's hero is shown.
  static bool HeroShown() {
    // Needs the lobby scene's manager and at least one spawn place, as neither is checked here. A
    // place without a hero counts as not shown.
    const auto& hero = LobbyCharacterManager::instance->playerSpawns.front();
    return hero && hero->gameObject()->activeSelf();
  }
};

TEST_F(UIStatesTest, EveryStateShowsItsRowAndHidesTheRest) {
  // The GameRewards row lists the arena reward screen, which appears only in this mode. TearDown
  // sets the mode back to IO for the next test.
  GameCore::TargetGameMode = GameMode::Arena;
  const Row rows[] = {
      {UIState::Loading, {"UILoader"}, false},
      {UIState::Lobby, {"UILobby", "UIMoneyButtons", "UIPlayerLevel"}, true},
      {UIState::Game, {"UIGame"}, false},
      {UIState::BankSoft, {"UIBank", "UIMoneyButtons", "UIBack"}, true},
      {UIState::BankHard, {"UIBank", "UIMoneyButtons", "UIBack"}, true},
      {UIState::Leaderboards, {"UILeaderboards", "UIBack"}, false},
      {UIState::Player, {"UIBack"}, false},
      {UIState::Quests, {"UIQuests", "UIMoneyButtons", "UIBack"}, false},
      {UIState::Settings, {"UISettings", "UIBack"}, false},
      {UIState::Disconnected, {}, false},
      {UIState::ConnectingToGame, {"UIBack"}, false},
      {UIState::GameRewards, {"UIGameRewardsArena", "UIMoneyButtons"}, true},
      {UIState::GameSettings, {"UISettings", "UIBack"}, false},
      {UIState::GameMenu, {"UIGame", "UIGameMenu"}, false},
      {UIState::BankFreeItems, {"UIBank", "UIMoneyButtons", "UIBack"}, true},
      {UIState::GameModes, {"UIBack"}, false},
      {UIState::Weapons, {"UIMoneyButtons", "UIBack"}, true},
      {UIState::Skins, {"UISkins", "UIMoneyButtons", "UIBack"}, true},
      {UIState::Info, {"UIBack"}, false},
      {UIState::BossFightMenu, {"UIBack"}, false},
      {UIState::GameWorlds, {"UIGameWorlds", "UIMoneyButtons", "UIBack"}, false},
      {UIState::Equip, {"UIEquip", "UIMoneyButtons", "UIBack"}, true},
      {UIState::BankEnergy, {"UIBank", "UIMoneyButtons", "UIBack"}, true},
      {UIState::Bank, {"UIBank", "UIMoneyButtons", "UIBack"}, true},
  };
  // All rows run on the same root one after another, so each also proves that the screens left
  // open by the row before it are closed.
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.state));
    std::vector<UIState> raised;
    // Listens during SetState only. The listener refers to the local `raised`, so it is removed
    // before the pass ends, and the comparison below demands exactly one event carrying the new
    // state.
    auto token = ui->onStateChanged.Add([&](UIState s) { raised.push_back(s); });
    ui->SetState(r.state);
    ui->onStateChanged.Remove(token);
    Settle();
    EXPECT_EQ(ui->state, r.state);
    EXPECT_EQ(raised, std::vector<UIState>{r.state});
    EXPECT_EQ(HeroShown(), r.character);
    for (const std::string& name : kTableScreens) {
      bool expected = std::find(r.shown.begin(), r.shown.end(), name) != r.shown.end();
      EXPECT_EQ(Shown(name), expected) << name;
    }
    // The getter has to agree with the table as well as with the visible back control.
    EXPECT_EQ(ui->showBack(), std::find(r.shown.begin(), r.shown.end(), "UIBack") != r.shown.end());
  }
}

TEST_F(UIStatesTest, ArenaRewardScreenOnlyAfterAnArenaMatch) {
  GameCore::TargetGameMode = GameMode::IO;
  ui->SetState(UIState::GameRewards);
  Settle();
  EXPECT_FALSE(Shown("UIGameRewardsArena"));
  EXPECT_TRUE(Shown("UIMoneyButtons"));
  EXPECT_TRUE(HeroShown());
  GameCore::TargetGameMode = GameMode::Arena;
  // The state is already GameRewards, so this also shows that setting it again evaluates the game
  // mode afresh.
  ui->SetState(UIState::GameRewards);
  Settle();
  EXPECT_TRUE(Shown("UIGameRewardsArena"));
}

TEST_F(UIStatesTest, PopupsStayOpenUnlessTheTableNamesThem) {
  // The forge and the item popup may stay over the equipment screen only; the trophy road
  // closes when one of the shop states opens.
  ui->SetState(UIState::Equip);
  ui->equipUpgrade->Show();
  ui->equipItem->Show();
  ui->trophyRoad->Show();
  // Sets the state that is already active: the table is applied again, and none of the three open
  // popups may be closed by it.
  ui->SetState(UIState::Equip);
  Settle();
  EXPECT_TRUE(Shown("UIEquipUpgrade"));
  EXPECT_TRUE(Shown("UIEquipItem"));
  EXPECT_TRUE(Shown("UITrophyRoad"));
  ui->SetState(UIState::BankFreeItems);  // not a state that closes the trophy road
  Settle();
  EXPECT_FALSE(Shown("UIEquipUpgrade"));
  EXPECT_FALSE(Shown("UIEquipItem"));
  EXPECT_TRUE(Shown("UITrophyRoad"));
  ui->SetState(UIState::Bank);
  Settle();
  EXPECT_FALSE(Shown("UITrophyRoad"));
}

// There is no Settle between the steps: the answer has to change with Show and Hide at once,
// without waiting for a frame or an animation.
TEST_F(UIStatesTest, MatchInputIsOffWhileAMatchPopupIsOpen) {
  ui->SetState(UIState::Game);
  EXPECT_TRUE(ui->GameInputAvailable());
  ui->gameMenu->Show();
  EXPECT_FALSE(ui->GameInputAvailable());
  ui->gameMenu->Hide();
  ui->confirmGameBonusAds->Show();
  EXPECT_FALSE(ui->GameInputAvailable());
  ui->confirmGameBonusAds->Hide();
  EXPECT_TRUE(ui->GameInputAvailable());
}

// A lobby whose show step does work of its own, like the screens that recompute on show.
class CountingLobby : public UILobby {
 public:
  // Counts every call of Show, also on a screen that is already open, where onShow stays silent.
  // The difference between the two is what the test below measures.
  int showSteps = 0;
  void Show() override {
    ++showSteps;
    UILobby::Show();
  }
};

class UISameStateTest : public UiRootFixture {
 protected:
  // Swaps the lobby component before anything wakes, so the root starts up with the counting one.
  // DestroyImmediate takes the old one away at once, which leaves a single lobby component on the
  // object.
  void CustomizeRoot(eng::GameObject& root) override {
    eng::GameObject* go = root.transform()->Find("Canvas/UILobby")->gameObject();
    eng::Object::DestroyImmediate(go->GetComponent<UILobby>());
    go->AddComponent<CountingLobby>();
  }
};

TEST_F(UISameStateTest, SameStateTwiceRerunsTheShowStepButRaisesOnShowOnce) {
  auto* lobby = dynamic_cast<CountingLobby*>(ui->lobby.get());
  ASSERT_NE(lobby, nullptr);
  // Leaves the lobby first, because the boot ended there and the next SetState must be a real
  // opening.
  ui->SetState(UIState::Quests);
  Settle();
  EXPECT_FALSE(Shown("UILobby"));
  int shows = 0;
  lobby->onShow.Add([&] { ++shows; });
  // The boot has already shown the lobby, so the steps are counted from this value and not from
  // zero.
  int before = lobby->showSteps;
  ui->SetState(UIState::Lobby);
  h.RunFrames(6);  // 0.1 s into the fade-in
  ASSERT_TRUE(lobby->anim->IsPlaying(UIBase::kSimpleShowClip));
  float fadeTime = lobby->anim->time();
  ui->SetState(UIState::Lobby);
  // One step for each of the two SetState calls, although only the first of them opened the screen
  // and raised onShow.
  EXPECT_EQ(lobby->showSteps, before + 2);
  EXPECT_EQ(shows, 1);
  // The open screen does not start its animation again.
  EXPECT_GE(lobby->anim->time(), fadeTime);
  Settle();
  EXPECT_TRUE(Shown("UILobby"));
  // The repeated call must not leave the fade stuck halfway: the screen still ends fully opaque.
  EXPECT_FLOAT_EQ(lobby->cnvGroup->alpha, 1);
}

}  // namespace
}  // namespace uitests
