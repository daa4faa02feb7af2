// The HUD's parts on the real widget tree (the game booted to the lobby): damage numbers, plates,
// the live ranking and what shows per mode, the kill feed, the perk banner, the experience bar,
// the stage alert and the tutorial overlay.
#include "HudFixture.h"
#include <set>

#include "core/Localization.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "data/WeaponsData.h"
#include "ui/TutorialWalls.h"
#include "ui/UIGameText.h"
#include "ui/UIInputTutorial.h"
#include "ui/UINextArenaAlert.h"

using namespace Kelvane;

namespace hudtests {
namespace {

// Calls single HUD widgets on the booted game and reads back what they hold: text, fill, colour,
// clip and active flags. The widgets come from hud() or ui() and get made-up values, either
// directly or through the MatchUI hooks, so no match is started here. Where a timer matters,
// m.RunSeconds moves the game on to just before and just after the moment it should fire. Steps
// inside a test build on each other: the slots, rows and timers left by one call are the starting
// state of the next, so reordering them changes what is tested.
class HudPartsTest : public HudMatchTest {
 protected:
  // The base SetUp goes first because the boot runs on what it prepares. A fatal failure here
  // keeps the test body from running, so the tests may use hud() and ui() without checking the
  // boot again.
  void SetUp() override {
    HudMatchTest::SetUp();
    ASSERT_TRUE(m.BootToLobby());
  }
};

// ---- damage numbers ------------------------------------------------------------------------------

TEST_F(HudPartsTest, TwentyDamageSlotsDropThe21stAndFreeASlotTwoSecondsAfterItWasShown) {
  HitDamageUI* numbers = hud()->damageEffect.get();
  ASSERT_NE(numbers, nullptr);
  ASSERT_EQ(numbers->textObjects.size(), 20u);
  // Each value names its slot (100 in slot 0, 119 in slot 19), so the text checks below also prove
  // that slots fill in order. Only slot 3 is critical, which lets its neighbour 4 show the normal
  // colour.
  for (int i = 0; i < 20; ++i) numbers->ShowDamage(100 + i, i == 3, {0, 0, 0});
  EXPECT_EQ(numbers->SlotsInUse(), 20);
  EXPECT_EQ(numbers->textObjects[0].textField->text(), "100");
  EXPECT_EQ(numbers->textObjects[19].textField->text(), "119");
  EXPECT_EQ(numbers->textObjects[3].textField->color, numbers->criticalDamageColor);
  EXPECT_EQ(numbers->textObjects[4].textField->color, numbers->damageColor);
  // The 21st changes no slot.
  numbers->ShowDamage(999, false, {0, 0, 0});
  for (const auto& slot : numbers->textObjects) EXPECT_NE(slot.textField->text(), "999");
  // Each slot's clip runs once per number (not restarted while it plays).
  EXPECT_TRUE(numbers->textObjects[7].animator->IsPlaying(HitDamageUI::kClip));
  // 1.9 s and then 0.2 s more stand on either side of the two-second life: all twenty are still in
  // use at 1.9 s and all are free at 2.1 s.
  ASSERT_TRUE(m.RunSeconds(1.9));
  EXPECT_EQ(numbers->SlotsInUse(), 20);
  ASSERT_TRUE(m.RunSeconds(0.2));
  EXPECT_EQ(numbers->SlotsInUse(), 0);
  // With everything free, the search for a slot starts at 0 again. Slot 1 staying disabled shows
  // that one number wakes one slot.
  numbers->ShowDamage(7, false, {0, 0, 0});
  EXPECT_EQ(numbers->textObjects[0].textField->text(), "7");
  EXPECT_TRUE(numbers->textObjects[0].enabled);
  EXPECT_FALSE(numbers->textObjects[1].enabled);
}

// ---- plates --------------------------------------------------------------------------------------

TEST_F(HudPartsTest, PlateHealthTextFillColourAndTickStrip) {
  PlayerDataUI* plate = hud()->playerDataUIs.front().get();
  ASSERT_NE(plate, nullptr);
  struct Case {
    int64_t health, max;
    bool mine;
    const char* text;
    float fill;
    bool strip;
    float stripWidth, stripFill;
  };
  // The strip's expected width is 102500 / max, and its fill is max / 1025, with max held at 1000
  // in both. So 500 gives 205 wide and 500/1025 filled, while 1500 gives the same 102.5 and
  // 1000/1025 as 1000 does.
  const Case cases[] = {
      {850, 1000, true, "850 / 1000", 0.85f, true, 102.5f, 1000 / 1025.0f},
      // Above 1000 the strip stays as for 1000.
      {1500, 1500, false, "1500 / 1500", 1, true, 102.5f, 1000 / 1025.0f},
      {250, 500, false, "250 / 500", 0.5f, true, 205, 500 / 1025.0f},
      // Integer health, floating-point fill.
      {1, 3, false, "1 / 3", 1 / 3.0f, true, 1025.0f / 3 * 100, 3 / 1025.0f},
      // A maximum of 0 draws an empty bar and no strip, and divides by nothing.
      {0, 0, true, "0 / 0", 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // One plate serves all cases, so each call must overwrite what the last one left. The zero
    // case comes after cases with a strip and therefore checks that the strip is switched off
    // again.
    plate->SetHealth(c.health, c.max, c.mine);
    EXPECT_EQ(plate->healthField->text(), c.text);
    EXPECT_FLOAT_EQ(plate->healthFill->fillAmount(), c.fill);
    EXPECT_EQ(plate->healthFill->color, c.mine ? PlayerDataUI::kMineColor : PlayerDataUI::kOtherColor);
    EXPECT_EQ(plate->healthBordersContainer->gameObject()->activeSelf(), c.strip);
    if (!c.strip) continue;
    EXPECT_NEAR(plate->healthBordersContainer->sizeDelta().x, c.stripWidth, 1e-3);
    EXPECT_FLOAT_EQ(plate->healthBordersContainer->sizeDelta().y, 15);
    EXPECT_FLOAT_EQ(plate->healthBordersImage->fillAmount(), c.stripFill);
  }
  // The loop compares the fill with these same constants and would pass whatever they held. The
  // literal values here pin the two colours themselves.
  EXPECT_EQ(PlayerDataUI::kMineColor, eng::Color(163 / 255.0f, 253 / 255.0f, 37 / 255.0f, 1));
  EXPECT_EQ(PlayerDataUI::kOtherColor, eng::Color(219 / 255.0f, 75 / 255.0f, 61 / 255.0f, 1));
}

// ---- the live ranking ----------------------------------------------------------------------------

std::vector<CharacterStats> Ranking(int n, int minePlace) {
  std::vector<CharacterStats> stats;
  // Ranking(8, 7) gives P1 eight kills down to P8 with one, and marks P7 as the player. A name
  // therefore tells the place it should get. A minePlace outside 1..n would mark nobody.
  for (int i = 0; i < n; ++i) {
    CharacterStats s;
    s.PlayerName = "P" + std::to_string(i + 1);
    s.Kills = n - i;  // P1 first
    s.IsMine = i + 1 == minePlace;
    stats.push_back(s);
  }
  std::reverse(stats.begin(), stats.end());  // the order given does not matter
  return stats;
}

// The same board is refreshed three times, from place 7 to place 3 to a match of three, so
// markers, names and the separate player row from one refresh must not survive into the next.
TEST_F(HudPartsTest, RankingPlacesThePlayerInTheRowsOrInItsOwnRow) {
  InGameLeaderboard* board = hud()->leaderboard.get();
  ASSERT_EQ(board->items.size(), 5u);
  // 7th of 8: the top five rows, and the player's own row with its place and marker.
  board->Refresh(Ranking(8, 7));
  EXPECT_EQ(board->PlayerPlace, 7);
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(board->items[static_cast<size_t>(i)]->shown());
    EXPECT_EQ(board->items[static_cast<size_t>(i)]->placeField->text(), "#" + std::to_string(i + 1));
    EXPECT_EQ(board->items[static_cast<size_t>(i)]->playerNameField->text(), "P" + std::to_string(i + 1));
    EXPECT_FALSE(board->items[static_cast<size_t>(i)]->isMeMarker->activeSelf());
  }
  EXPECT_TRUE(board->playerItem->shown());
  EXPECT_EQ(board->playerItem->placeField->text(), "#7");
  EXPECT_EQ(board->playerItem->playerNameField->text(), "P7");
  EXPECT_TRUE(board->playerItem->isMeMarker->activeSelf());
  // P1's eight kills come out as 800 points, so the rows show a score and not the raw kill count.
  EXPECT_EQ(board->items[0]->scoreField->text(), "800");
  // 3rd: row 3 is marked and the own row goes.
  board->Refresh(Ranking(8, 3));
  EXPECT_EQ(board->PlayerPlace, 3);
  EXPECT_FALSE(board->playerItem->shown());
  EXPECT_TRUE(board->items[2]->isMeMarker->activeSelf());
  EXPECT_FALSE(board->items[1]->isMeMarker->activeSelf());
  // A smaller match later: the rows past its last entry are empty, not the earlier names.
  board->Refresh(Ranking(3, 1));
  EXPECT_TRUE(board->items[2]->shown());
  EXPECT_FALSE(board->items[3]->shown());
  EXPECT_FALSE(board->items[4]->shown());
  EXPECT_FALSE(board->playerItem->shown());
}

// With equal scores, a place worked out from the score alone could show one entry twice and lose
// another. The names go into a set, where a repeat would leave fewer than four. The order among
// tied entries is deliberately left open.
TEST_F(HudPartsTest, RankingWithEqualScoresShowsEveryoneOnceAndScoresInGroupsOfThree) {
  InGameLeaderboard* board = hud()->leaderboard.get();
  std::vector<CharacterStats> tied = Ranking(4, 2);
  for (CharacterStats& s : tied) s.Kills = 1;
  board->Refresh(tied);
  std::set<std::string> names;
  for (int i = 0; i < 4; ++i) names.insert(board->items[static_cast<size_t>(i)]->playerNameField->text());
  EXPECT_EQ(names, (std::set<std::string>{"P1", "P2", "P3", "P4"}));
  EXPECT_FALSE(board->playerItem->shown());  // 4 of 5 rows: the player is among them
  EXPECT_EQ(InGameLeaderboard::ScoreText(0), "0");
  EXPECT_EQ(InGameLeaderboard::ScoreText(950), "950");
  // Groups are counted from the right, so the first one may be short: 12345 splits into 12 and
  // 345.
  EXPECT_EQ(InGameLeaderboard::ScoreText(12345), "12 345");
  EXPECT_EQ(InGameLeaderboard::ScoreText(1234567), "1 234 567");
}

TEST_F(HudPartsTest, WhichCountersShowPerModeAndFirstLaunch) {
  struct Case {
    GameMode mode;
    bool firstLaunch;
    bool ranking, counters;
  };
  // The first launch takes away the ranking in IO but leaves the counters in Arena. A boss fight
  // shows neither.
  const Case cases[] = {
      {GameMode::IO, false, true, false},        {GameMode::IO, true, false, false},
      {GameMode::Arena, false, false, true},     {GameMode::BattleRoyale, false, false, true},
      {GameMode::Arena, true, false, true},      {GameMode::BossFight, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Both statics have to be set before SetLeaderboardActive, because the expected result depends
    // on them at the moment of the call.
    GameCore::TargetGameMode = c.mode;
    Core::FirstLaunch = c.firstLaunch;
    hud()->SetLeaderboardActive(true);
    EXPECT_EQ(hud()->leaderboard->gameObject()->activeSelf(), c.ranking);
    EXPECT_EQ(hud()->battleRoyleStat->activeSelf(), c.counters);
    hud()->SetLeaderboardActive(false);
    EXPECT_FALSE(hud()->leaderboard->gameObject()->activeSelf());
    EXPECT_FALSE(hud()->battleRoyleStat->activeSelf());
    // The pause button hides during the first launch.
    ui()->SetState(UIState::Game);
    EXPECT_EQ(hud()->menuButton->gameObject()->activeSelf(), !c.firstLaunch);
    // Going back to the lobby makes the next case enter the Game state anew, with its own
    // first-launch value.
    ui()->SetState(UIState::Lobby);
  }
  // The last case leaves the mode at BossFight, so it is put back to IO. FirstLaunch is already
  // false from that case.
  GameCore::TargetGameMode = GameMode::IO;
}

// ---- the kill feed -------------------------------------------------------------------------------

TEST_F(HudPartsTest, KillFeedNewestOnTopNamesWholeStreakNamesCutAndMarkupKeptOut) {
  KillsActionsUI* feed = hud()->killsActions.get();
  ASSERT_EQ(feed->items.size(), 4u);
  const std::string longName = "ABCDEFGHIJKLMNOPQRST";  // 20
  feed->Show(longName, "Victim", 1);
  KillActionItemUI* first = feed->items[0].get();
  EXPECT_EQ(first->nameField1->text(), longName);
  EXPECT_EQ(first->nameField2->text(), "Victim");
  EXPECT_TRUE(first->weaponImage->gameObject()->activeSelf());
  EXPECT_EQ(first->weaponImage->sprite, Core::WeaponsData->GetView(1).icon);
  EXPECT_FALSE(first->streakField->gameObject()->activeSelf());
  // A weapon without a view: the plain kill mark, and no error.
  feed->Show("A", "B", 0);
  EXPECT_EQ(feed->items[1]->weaponImage->sprite, KillActionItemUI::kNoWeaponIcon);
  EXPECT_FALSE(m.log().Contains("not found weapon view"));

  feed->ShowStreak(longName, EffectType::TripleKill);
  // The slot follows the order of arrival (this is the third line, so slot 2), while the place on
  // screen is the sibling index. The two must not be confused when reading the feed.
  KillActionItemUI* streak = feed->items[2].get();
  EXPECT_EQ(streak->transform()->GetSiblingIndex(), 0);  // the newest on top
  EXPECT_FALSE(streak->nameField1->gameObject()->activeSelf());
  EXPECT_TRUE(streak->streakField->gameObject()->activeSelf());
  const KillEffectSettings& fx = Core::GameSettings->KillEffects;
  // The kill line above kept all 20 letters, but the streak line takes the first 15, A to O.
  EXPECT_EQ(streak->streakField->text(),
            hudtext::Format(Localization::Get("streak_by"),
                            {Localization::Get(fx.GetKey(EffectType::TripleKill)), "ABCDEFGHIJKLMNO",
                             hudtext::HexRGB(fx.GetColor(EffectType::TripleKill))}));
  // Both sides of the comparison above use the same localized strings, so a missing translation
  // could still match. The literal words prove that real text was found.
  EXPECT_NE(streak->streakField->text().find("Triple Kill!"), std::string::npos);
  // A name that looks like markup cannot colour the line.
  feed->ShowStreak("<color=#00FF00>x", EffectType::DoubleKill);
  const std::string shown = feed->items[3]->streakField->text();
  EXPECT_EQ(shown.find("<color=#00FF00>"), std::string::npos);
  // The ring: the fifth line takes the oldest.
  feed->Show("E", "F", 1);
  EXPECT_EQ(feed->items[0]->nameField1->text(), "E");
  // The index counts lines shown and does not wrap: the fifth line had index 4, and 4 % 4 is slot
  // 0.
  EXPECT_EQ(feed->currentItemIndex, 5);
  // A channel of 0.5 is 127.5 of 255 and must round up to 80 in hex, where cutting off would give
  // 7F. Alpha is left out.
  EXPECT_EQ(hudtext::HexRGB(eng::Color(1, 0.5f, 0, 1)), "FF8000");
}

// ---- the perk banner and the experience bar -------------------------------------------------------

TEST_F(HudPartsTest, ALaterPerkBannerKeepsItsOwnTwoSeconds) {
  hud()->ShowPerkAnimation(PerkType::CritChance, "0%", "5%");
  EXPECT_TRUE(hud()->perkAnimation->activeSelf());
  EXPECT_TRUE(hud()->perkFeatureValueChange->enabled());
  EXPECT_EQ(hud()->perkFeatureValueChange->text(), "0% -> 5%");
  EXPECT_EQ(hud()->perkIcon->sprite, Core::GameData->Perks.GetPerk(PerkType::CritChance)->icon);
  // The second banner starts at 1.5 s and is due to end at 3.5 s. The checks fall at 2.2 s, after
  // the first banner's end, and at 3.6 s, after its own.
  ASSERT_TRUE(m.RunSeconds(1.5));
  hud()->ShowPerkAnimation(PerkType::Damage, "100", "110");
  // The first banner's timer runs out at 2 s: the second stays.
  ASSERT_TRUE(m.RunSeconds(0.7));
  EXPECT_TRUE(hud()->perkAnimation->activeSelf());
  EXPECT_EQ(hud()->perkFeatureValueChange->text(), "100 -> 110");
  ASSERT_TRUE(m.RunSeconds(1.4));
  EXPECT_FALSE(hud()->perkAnimation->activeSelf());
  EXPECT_FALSE(hud()->perkFeatureValueChange->enabled());
}

TEST_F(HudPartsTest, ExperienceBarFillsAndNamesTheLevelAndATargetOfZeroDrawsNothing) {
  // 30 of 120 fills a quarter. The level passed in counts from zero, so 2 reads as "Level 3".
  hud()->ShowExperience(30, 120, 2);
  EXPECT_FLOAT_EQ(hud()->expImageFill->fillAmount(), 0.25f);
  EXPECT_EQ(hud()->levelField->text(), "Level 3");
  // A target of 0 must be caught before the division. The bar was at a quarter, so the 0 also
  // shows that the old fill is cleared.
  hud()->ShowExperience(30, 0, 0);
  EXPECT_FLOAT_EQ(hud()->expImageFill->fillAmount(), 0);
  EXPECT_EQ(hud()->levelField->text(), "Level 1");
}

// ---- the stage alert -------------------------------------------------------------------------------

TEST_F(HudPartsTest, StageAlertMarksTheStagesAndALaterAlertKeepsItsOwnThreeSeconds) {
  UINextArenaAlert* alert = ui()->nextArenaAlert.get();
  MatchUI::Call(MatchUI::ShowNextArenaAlert, 1, 3);
  ASSERT_TRUE(alert->Active());
  // Three stages are in use, so a fourth item is needed for the check on hidden items below to
  // cover anything.
  ASSERT_GE(alert->items.size(), 4u);
  // For the arguments 1 and 3, stage 0 was finished earlier and stands still, stage 1 plays its
  // completion, and stage 2 is the one now entered.
  const char* expected[] = {UINextArenaAlert::kCompleteStaticClip, UINextArenaAlert::kCompleteClip,
                            UINextArenaAlert::kCurrentClip};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(alert->items[i].animation->gameObject()->activeSelf());
    EXPECT_TRUE(alert->items[i].animation->IsPlaying(expected[i])) << i;
    EXPECT_EQ(alert->items[i].stageField->text(), "Stage " + std::to_string(i + 1));
  }
  for (size_t i = 3; i < alert->items.size(); ++i) EXPECT_FALSE(alert->items[i].animation->gameObject()->activeSelf());
  // None of the three stages above lies beyond the current one, so the clip for a later stage is
  // asked for directly: index 3 with index 1 just completed.
  EXPECT_STREQ(UINextArenaAlert::ClipFor(3, 1), UINextArenaAlert::kDefaultClip);
  // Fading from 2.5 s, gone at 3 s.
  ASSERT_TRUE(m.RunSeconds(2.7));
  EXPECT_LT(alert->cnvGroup->alpha, 1);
  ASSERT_TRUE(m.RunSeconds(0.4));
  EXPECT_FALSE(alert->Active());
  // A second alert 2 s after a first one is not cut short by the first one's timers.
  alert->Show(0, 4);
  // The second alert starts at 2 s. At 3.2 s the first one's fade (2.5 s) and end (3 s) have both
  // passed, yet alpha must still be 1. At 5.2 s the second one's own end, due at 5 s, has passed.
  ASSERT_TRUE(m.RunSeconds(2));
  alert->Show(1, 4);
  ASSERT_TRUE(m.RunSeconds(1.2));
  EXPECT_TRUE(alert->Active());
  EXPECT_FLOAT_EQ(alert->cnvGroup->alpha, 1);
  ASSERT_TRUE(m.RunSeconds(2));
  EXPECT_FALSE(alert->Active());
}

// ---- the tutorial overlay ---------------------------------------------------------------------------

TEST_F(HudPartsTest, TutorialShowsOneStepAtATimeAndAnyWrittenFlagMarksAStepDone) {
  UIInputTutorial* tutorial = ui()->inputTutorial.get();
  MatchUI::Call(MatchUI::ShowFireStep);
  EXPECT_TRUE(tutorial->Active());
  EXPECT_FLOAT_EQ(tutorial->step1->alpha, 0);
  EXPECT_FLOAT_EQ(tutorial->step2->alpha, 1);
  EXPECT_FLOAT_EQ(tutorial->step3->alpha, 0);
  MatchUI::Call(MatchUI::ShowKillStep);
  EXPECT_FLOAT_EQ(tutorial->step2->alpha, 0);
  EXPECT_FLOAT_EQ(tutorial->step3->alpha, 1);
  MatchUI::Call(MatchUI::HideInputTutorial);
  EXPECT_FALSE(tutorial->Active());
  // The overlay takes no taps.
  EXPECT_FALSE(tutorial->cnvGroup->blocksRaycasts);
  // The unwritten state has to be read before the first write. The next write stores false and the
  // step still counts as done, so what matters is that the flag exists, not its value.
  EXPECT_FALSE(UIInputTutorial::MoveStepComplete());
  UIInputTutorial::SetMoveStepComplete(false);
  EXPECT_TRUE(UIInputTutorial::MoveStepComplete());
  // The move step is already done here, so this shows that the two flags are kept apart.
  EXPECT_FALSE(UIInputTutorial::KillStepComplete());
  UIInputTutorial::SetKillStepComplete(true);
  EXPECT_TRUE(UIInputTutorial::KillStepComplete());
}

TEST_F(HudPartsTest, TutorialWallsStandOnlyInTheFirstMatch) {
  for (bool first : {true, false}) {
    SCOPED_TRACE(first);
    // This must come before the component is added: the result is read straight afterwards, with
    // no frame run in between.
    Core::FirstLaunch = first;
    eng::GameObject* walls = eng::GameObject::Create("Walls");
    eng::GameObject::Create("Wall", walls->transform());
    walls->AddComponent<TutorialWalls>();
    // The Ref turns false once its object is destroyed, whereas the raw pointer would dangle. That
    // is why walls is touched again only when kept still holds it.
    eng::Ref<eng::GameObject> kept(walls);
    EXPECT_EQ(static_cast<bool>(kept), first);
    if (kept) eng::Object::Destroy(walls);
  }
}

}  // namespace
}  // namespace hudtests
