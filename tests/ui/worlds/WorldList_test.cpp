// The world list: where the strip stands after a show, the card click rules, one match for two
// quick clicks, the league points and texts, and the quests screen's start of the latest world.
#include <string>
#include <vector>

#include "WorldsFixture.h"
#include "core/Localization.h"
#include "data/GameSettings.h"
#include "platform/engine/Time.h"
#include "match/GameCore.h"
#include "ui/UIGameWorlds.h"
#include "ui/UINoEnergy.h"
#include "ui/UITrophyRoad.h"

namespace worldstests {
namespace {

class WorldListTest : public WorldsFixture {
 protected:
  // The settings and WorldListItemUI::started are global, so a value left behind would reach the
  // next test; a raised `started` alone makes cards refuse clicks.
  void TearDown() override {
    Core::GameSettings->Energy.EnableEnergy = false;
    Core::GameSettings->Energy.energyPerGame = energyPerGame_;
    WorldListItemUI::started = false;
    WorldsFixture::TearDown();
  }
  // The player has no energy left, and none comes back while the test runs.
  void drainEnergy() {
    // Stamping the restore time with the current moment leaves no elapsed time for which energy
    // could be given back.
    Core::Player.NewBalance().SetEnergy(0);
    Core::Player.NewBalance().SetLastEnergyRestoreTime(eng::Clock::UtcNowTicks());
  }
  // Settling lets the show finish, so positions and texts can be read straight after this call.
  void openList() {
    ui->SetState(UIState::GameWorlds);
    Settle();
  }
  float scrollPosition() { return ui->gameWorlds->scroll->horizontalNormalizedPosition(); }
  std::string card(int worldId) { return "UIGameWorlds/Scroll/Content/World" + std::to_string(worldId); }
  int energyPerGame_ = Core::GameSettings ? Core::GameSettings->Energy.energyPerGame : 0;
};

// Completed arenas of league 0 (4 arenas a world, 3 worlds) -> the card the strip centres.
TEST_F(WorldListTest, ShowScrollsToTheLastUnlockedWorld) {
  struct Case {
    int completed;
    float position;
  };
  // The position is the open world's index divided by 2, the last index. For example, 7 completed
  // arenas give 7 / 4 = 1, so 1 / 2 = 0.5. With 12 the index would be 3, past the end, and the
  // strip stays on the last card at 1.0.
  for (Case c : {Case{0, 0.0f}, Case{3, 0.0f}, Case{4, 0.5f}, Case{7, 0.5f}, Case{8, 1.0f}, Case{12, 1.0f}}) {
    SCOPED_TRACE(c.completed);
    SetProgress(0, c.completed);
    // 0.3 matches none of the expected positions, so a pass means that the show moved the strip.
    ui->gameWorlds->scroll->SetHorizontalNormalizedPosition(0.3f);
    openList();
    EXPECT_NEAR(scrollPosition(), c.position, 0.01f);
    // The card in the middle is drawn at full size, its neighbours smaller.
    const float centre = eng::RectTransform::Of(ui->gameWorlds->scroll->gameObject())->WorldRect().center().x;
    for (WorldListItemUI* w : ui->gameWorlds->ShownCards()) {
      eng::Rect r = eng::RectTransform::Of(w->gameObject())->WorldRect();
      // A card counts as the middle one when its centre is less than 2 units from the strip's
      // centre.
      if (std::abs(r.center().x - centre) < 2) EXPECT_NEAR(w->transform()->localScale().x, 1.0f, 0.01f);
      else EXPECT_LT(w->transform()->localScale().x, 0.95f);
    }
    // Leaving the list makes the next case a fresh show and not a repeat on an open screen.
    ui->SetState(UIState::Lobby);
  }
}

// A swipe, short or long, comes to rest with a card in the middle.
TEST_F(WorldListTest, ASwipeComesToRestWithACardInTheMiddle) {
  SetProgress(0, 12);
  openList();
  const eng::ScrollRect& strip = *ui->gameWorlds->scroll;
  for (float dx : {-90.0f, -250.0f, 400.0f, 30.0f, -160.0f}) {
    SCOPED_TRACE(dx);
    Swipe(strip, dx);
    EXPECT_LT(OffCentre(strip), 1) << scrollPosition();
  }
}

// Content with one world in a league is refused at start-up; should it reach the list anyway, the
// one card stands at the start and the others are hidden.
TEST_F(WorldListTest, ALeagueWithOneWorldShowsOneCardAtTheStart) {
  auto& leagues = Core::GameData->Worlds.leagues;
  // A full copy, since both the worlds and the leagues are cut down below.
  const WorldsData kept = Core::GameData->Worlds;
  leagues[0].worlds.resize(1);
  // The single remaining world has 4 arenas, so the league is complete and there is no next card
  // to scroll to.
  SetProgress(0, 4);
  // Starts at the far end, so that 0 can only come from the show itself.
  ui->gameWorlds->scroll->SetHorizontalNormalizedPosition(1);
  openList();
  EXPECT_EQ(ui->gameWorlds->ShownCards().size(), 1u);
  EXPECT_FALSE(Shown(card(2)));
  EXPECT_NEAR(scrollPosition(), 0.0f, 0.01f);
  // With the last league gone as well, the trophy road's reward check must still get through the
  // shortened data.
  leagues.pop_back();
  EXPECT_NO_FATAL_FAILURE(UITrophyRoad::HasNotTakenRewards());
  Core::GameData->Worlds = kept;
}

TEST_F(WorldListTest, CardClickRules) {
  struct Case {
    const char* name;
    int league;
    int completed;  // arenas of that league, campaign order
    int worldId;
    bool started;
    bool energyOn;
    int energyPerGame;
    bool starts;
  };
  // The energy is drained in every row, so rows with energy switched off also show that an empty
  // store doesn't matter then. A complete world refuses in the first two leagues but can be
  // replayed in the third, and a price of 0 lets a match start with no energy.
  const Case cases[] = {
      {"open world", 0, 0, 1, false, false, 5, true},
      {"locked world", 0, 0, 2, false, false, 5, false},
      {"complete world, first league", 0, 4, 1, false, false, 5, false},
      {"complete world, second league", 1, 4, 1, false, false, 5, false},
      {"complete world, third league plays again", 2, 4, 1, false, false, 5, true},
      {"a start under way", 0, 4, 2, true, false, 5, false},
      {"energy on, too little", 0, 0, 1, false, true, 5, false},
      {"energy on, free matches", 0, 0, 1, false, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui->SetState(UIState::Lobby);
    // Gives the lobby time to settle after the previous case, which may have come back from a
    // match.
    h.RunSeconds(0.5);
    SetProgress(c.league, c.completed);
    Core::GameSettings->Energy.EnableEnergy = c.energyOn;
    Core::GameSettings->Energy.energyPerGame = c.energyPerGame;
    drainEnergy();
    openList();
    WorldListItemUI::started = c.started;
    // Puts in values that a start must replace, so a mode or arena left by an earlier case can't
    // satisfy the checks below.
    GameCore::TargetGameMode = GameMode::IO;
    GameCore::CurrentArenaData.reset();
    const int before = MatchStarts();
    // Closes a popup from an earlier row, so the last check sees only what this click opened.
    ui->noEnergy->Hide();
    // The player brings the card to the middle first.
    ui->gameWorlds->scroll->SetHorizontalNormalizedPosition(static_cast<float>(c.worldId - 1) / 2);
    h.RunFrames(1);
    ASSERT_TRUE(Click(card(c.worldId)));
    h.RunSeconds(0.25);
    EXPECT_EQ(MatchStarts() - before, c.starts ? 1 : 0);
    if (c.starts) {
      EXPECT_EQ(GameCore::TargetGameMode, GameMode::Arena);
      ASSERT_TRUE(GameCore::CurrentArenaData);
      // World ids count from 1 and the index from 0. The replayed world of the third league also
      // starts at its first arena.
      EXPECT_EQ(GameCore::CurrentArenaData->id, world(c.league, static_cast<size_t>(c.worldId - 1)).arenas[0].id);
      // A started match has to load fully and be left again, otherwise the next row would look for
      // the cards in the wrong scene.
      ASSERT_TRUE(h.RunUntil([] { return Core::UI->state == UIState::Game || Core::UI->state == UIState::Loading; }, 2));
      ASSERT_TRUE(h.RunUntil([&] { return h.ActiveScene() != "Lobby"; }, 5, "the match scene"));
      Core::LoadLobbyScene([] { Core::UI->SetState(UIState::Lobby); });
      ASSERT_TRUE(h.RunUntil([&] { return h.ActiveScene() == "Lobby"; }, 5, "back in the lobby"));
    }
    // The popup belongs to the energy refusal alone; locked, complete and already starting worlds
    // refuse without it.
    EXPECT_EQ(ui->noEnergy->Active(), c.energyOn && !c.starts);
  }
}

TEST_F(WorldListTest, TwoQuickClicksStartOneMatch) {
  SetProgress(0, 0);
  openList();
  const int before = MatchStarts();
  ASSERT_TRUE(Click(card(1)));
  // Short enough that the first start is still under way, as the raised flag confirms.
  h.RunSeconds(0.1);
  EXPECT_TRUE(WorldListItemUI::started);
  // The result is ignored on purpose: whether the click lands doesn't matter, only that it adds no
  // match.
  Click(card(1));
  ASSERT_TRUE(h.RunUntil([&] { return h.ActiveScene() != "Lobby"; }, 5, "the match scene"));
  // Leaves time for a second start to reach the log before the starts are counted.
  h.RunSeconds(0.5);
  EXPECT_EQ(MatchStarts() - before, 1);
}

TEST_F(WorldListTest, CardsShowLockProgressAndTheWorldBefore) {
  SetProgress(0, 2);
  openList();
  EXPECT_EQ(TextOf(card(1) + "/ArenasNumber"), "2 / 4");
  EXPECT_TRUE(Shown(card(1) + "/ArenasNumber"));
  EXPECT_FALSE(Shown(card(1) + "/Locked"));
  EXPECT_FALSE(Shown(card(1) + "/EnergyPrice"));
  EXPECT_TRUE(Shown(card(2) + "/Locked"));
  EXPECT_FALSE(Shown(card(2) + "/ArenasNumber"));
  // The text names the world just before the card's own, so card 2 names world 1 and card 3 names
  // world 2.
  EXPECT_EQ(TextOf(card(2) + "/LockText"), "Complete Green Valley to unlock");
  EXPECT_EQ(TextOf(card(3) + "/LockText"), "Complete Desert Ruins to unlock");
  // `items` counts from 0, so items[1] is the card of world 2.
  EXPECT_EQ(ui->gameWorlds->items[1]->icon->color, WorldListItemUI::kLockedTint);
  EXPECT_EQ(eng::RectTransform::Of(eng::uitest::Find(uitests::PathOf(card(1) + "/WorldName")))->anchoredPosition(),
            WorldListItemUI::kTitleWithoutEnergy);
  EXPECT_EQ(TextOf("UIGameWorlds/LeagueName"), "Bronze League");
  // A finished world shows its mark instead of the count.
  SetProgress(0, 4);
  openList();
  EXPECT_TRUE(Shown(card(1) + "/Complete"));
  EXPECT_FALSE(Shown(card(1) + "/ArenasNumber"));
  // Energy on: the price shows (red with too little energy) and the title moves up.
  Core::GameSettings->Energy.EnableEnergy = true;
  // No energy is left, which puts the player below the price and turns it red.
  drainEnergy();
  openList();
  EXPECT_TRUE(Shown(card(2) + "/EnergyPrice"));
  EXPECT_EQ(TextOf(card(2) + "/EnergyPrice"), std::to_string(Core::GameSettings->Energy.energyPerGame));
  EXPECT_EQ(ui->gameWorlds->items[1]->energyPriceNumberField->color, WorldListItemUI::kNoEnergyColor);
  EXPECT_EQ(eng::RectTransform::Of(eng::uitest::Find(uitests::PathOf(card(2) + "/WorldName")))->anchoredPosition(),
            WorldListItemUI::kTitleWithEnergy);
}

TEST_F(WorldListTest, LeaguePointsMarkPassedCurrentAndLockedLeagues) {
  // League 1 is the middle one of three, so a single show covers a passed, a current and a locked
  // point.
  SetProgress(1, 0);
  openList();
  const auto& points = ui->gameWorlds->leagues;
  // Fatal on purpose, because the lines below index three points.
  ASSERT_EQ(points.size(), 3u);
  EXPECT_TRUE(points[0].completeObject->activeSelf());
  EXPECT_FALSE(points[0].current->activeSelf());
  EXPECT_TRUE(points[1].current->activeSelf());
  EXPECT_FALSE(points[1].lockObject->activeSelf());
  EXPECT_FLOAT_EQ(points[1].parent->transform()->localScale().x, UIGameWorlds::kCurrentLeagueScale);
  EXPECT_FLOAT_EQ(points[0].parent->transform()->localScale().x, 1.0f);
  EXPECT_TRUE(points[2].lockObject->activeSelf());
  EXPECT_FALSE(points[2].completeObject->activeSelf());
  EXPECT_EQ(TextOf("UIGameWorlds/LeagueName"), "Silver League");
}

// A stored league past the campaign's three reads as the last one on every screen and in the match.
TEST_F(WorldListTest, AStoredLeaguePastTheLastIsTheLastLeagueEverywhere) {
  SetProgress(2, 0);
  balance().setCurrentLeague(5);
  Core::Player.CallOnChanged(PlayerDataField::Balance);
  openList();
  const auto& points = ui->gameWorlds->leagues;
  ASSERT_EQ(points.size(), 3u);
  for (size_t a = 0; a < 2; ++a) {
    EXPECT_TRUE(points[a].completeObject->activeSelf()) << a;
    EXPECT_FALSE(points[a].current->activeSelf()) << a;
  }
  EXPECT_TRUE(points[2].current->activeSelf());
  EXPECT_FALSE(points[2].completeObject->activeSelf());
  EXPECT_FALSE(points[2].lockObject->activeSelf());
  for (WorldListItemUI* w : ui->gameWorlds->ShownCards()) EXPECT_FALSE(w->IsComplete());
  EXPECT_EQ(GameCore::League(), 2);
}

TEST_F(WorldListTest, TheLatestAvailableWorldStartsWithoutTheCardChecks) {
  SetProgress(0, 8);  // worlds 1 and 2 complete, world 3 open
  openList();
  // A raised flag makes a card click do nothing, as the click rules show; this start must go ahead
  // in spite of it.
  WorldListItemUI::started = true;
  ui->gameWorlds->StartTheLatestAvailableWorld();
  // No frame has run since the call, so the arena must be chosen at once and not when the scene
  // loads.
  EXPECT_EQ(GameCore::CurrentArenaData->id, world(0, 2).arenas[0].id);
  ASSERT_TRUE(h.RunUntil([&] { return h.ActiveScene() != "Lobby"; }, 5, "the match scene"));
}

TEST_F(WorldListTest, TrophyButtonOpensTheRoadOverTheLobbyAndMarksRewardsToTake) {
  // One completed arena is enough to leave a free reward waiting on the trophy road.
  SetProgress(0, 1);
  openList();
  EXPECT_TRUE(Shown("UIGameWorlds/BtnTrophy/Attention"));
  balance().SetTrophyRoadLastFreeRewardTaken(1);
  // The mark has to go out on this notification alone, as the list isn't opened again.
  Core::Player.CallOnChanged(PlayerDataField::Balance);
  EXPECT_FALSE(Shown("UIGameWorlds/BtnTrophy/Attention"));
  ASSERT_TRUE(Click("UIGameWorlds/BtnTrophy"));
  Settle();
  EXPECT_EQ(ui->state, UIState::Lobby);
  EXPECT_TRUE(ui->trophyRoad->Active());
  EXPECT_FALSE(ui->gameWorlds->Active());
}

}  // namespace
}  // namespace worldstests
