// The in-match popups in a real arena: the perk choice with its spin and its waiting level-ups,
// the revive offer (its prices, its one answer per offer), the island-bonus offer (one grant per
// offer) - with the simulated publisher SDK answering as a test tells it.
#include <limits>

#include "HudFixture.h"
#include "bridge/Ek_ENENT.h"
#include "match/GameModes.h"
#include "match/PUNConnection.h"
#include "match/PerksProgress.h"
#include "platform/sdk/PublisherSdk.h"
#include "profile/PlayerData.h"
#include "scenes/Scenes.h"
#include "ui/UIAdsLoading.h"
#include "ui/UIChoosePerk.h"
#include "ui/UIConfirmGameBonusAds.h"
#include "match/GameStates.h"
#include "ui/KillsActionsUI.h"
#include "ui/UIGame.h"
#include "ui/UILifeForAds.h"
#include "ui/UINextArenaAlert.h"

using namespace Kelvane;
using eng::sdk::PublisherSdk;

namespace hudtests {
namespace {

class MatchPopupsTest : public HudMatchTest {
 protected:
  void SetUp() override {
    HudMatchTest::SetUp();
    StartArena();
  }
  void TearDown() override {
    PublisherSdk::SetMode(eng::sdk::AdsMode::AutoReward);
    HudMatchTest::TearDown();
  }
  UIChoosePerk* choice() { return ui()->choosePerk.get(); }
  UILifeForAds* revive() { return ui()->lifeForAds.get(); }

  // The experience that takes the local player exactly `levels` levels up.
  int ExpForLevels(int levels) {
    PerksProgress& p = *m.Me()->perksProgress;
    const int level = p.gameLevel;
    int need = -p.gameExp;
    for (int i = 0; i < levels; ++i) {
      p.gameLevel = level + i;
      need += p.targetExp();
    }
    p.gameLevel = level;
    return need;
  }
  ::testing::AssertionResult SpinEnds() {
    return m.RunUntil([&] { return choice()->isGenerated; }, 1, "the end of the spin");
  }
  void SetHard(int64_t gems) {
    const int64_t now = Core::Player.GetMoney(MoneyType::Hard);
    if (now > gems) Core::Player.SpendMoney(MoneyType::Hard, now - gems);
    else if (now < gems) Core::Player.AddMoney(MoneyType::Hard, gems - now);
  }
  void Reward() {
    PublisherSdk::Send(PublisherSdk::AnswerText("onReward", Ek_ENENT::TheResurrection, 2));
    ASSERT_TRUE(m.RunFrames(2));
  }
};

// ---- the perk choice ---------------------------------------------------------------------------------

TEST_F(MatchPopupsTest, ThreeLevelUpsInOneFrameGiveThreeChoicesEachAfterThePreviousPick) {
  PerksProgress& progress = *m.Me()->perksProgress;
  const int upgrades = progress.totalLevel;
  m.Me()->AddExp(ExpForLevels(3));
  ASSERT_TRUE(choice()->Active());
  EXPECT_EQ(choice()->upgradesOrder, 2);
  // A pick while the cards spin does nothing.
  ASSERT_TRUE(m.RunSeconds(0.2));
  EXPECT_FALSE(choice()->isGenerated);
  ASSERT_TRUE(Click("UIChoosePerk/Panel/Card2"));
  EXPECT_EQ(progress.totalLevel, upgrades);
  EXPECT_TRUE(choice()->Active());
  for (int pick = 1; pick <= 3; ++pick) {
    SCOPED_TRACE(pick);
    ASSERT_TRUE(SpinEnds());
    // Three different perks, each with its title.
    EXPECT_NE(choice()->perksData[0]->type, choice()->perksData[1]->type);
    EXPECT_NE(choice()->perksData[1]->type, choice()->perksData[2]->type);
    EXPECT_NE(choice()->perksData[0]->type, choice()->perksData[2]->type);
    for (auto& card : choice()->perkItems) EXPECT_TRUE(card->titleFld->enabled());
    const PerkType picked = choice()->perksData[0]->type;
    const int before = progress.GetPerkLevel(picked);
    ASSERT_TRUE(Click("UIChoosePerk/Panel/Card1"));
    EXPECT_EQ(progress.GetPerkLevel(picked), before + 1);
    EXPECT_EQ(progress.totalLevel, upgrades + pick);
    EXPECT_TRUE(hud()->perkAnimation->activeSelf());
    EXPECT_FALSE(choice()->Active());
    if (pick == 3) break;
    // The next choice 0.1 s later, with a new spin.
    ASSERT_TRUE(m.RunSeconds(0.05));
    EXPECT_FALSE(choice()->Active());
    ASSERT_TRUE(m.RunSeconds(0.07));
    EXPECT_TRUE(choice()->Active());
    EXPECT_FALSE(choice()->isGenerated);
    EXPECT_EQ(choice()->upgradesOrder, 2 - pick);
  }
  ASSERT_TRUE(m.RunSeconds(0.3));
  EXPECT_FALSE(choice()->Active());
  EXPECT_EQ(choice()->upgradesOrder, 0);
  EXPECT_EQ(progress.totalLevel, upgrades + 3);
}

TEST_F(MatchPopupsTest, TheAutopilotPicksTheFirstCardASecondAfterTheSpinAndNeverDuringIt) {
  PerksProgress& progress = *m.Me()->perksProgress;
  const int upgrades = progress.totalLevel;
  m.Me()->AddExp(ExpForLevels(1));
  ASSERT_TRUE(choice()->Active());
  // Asked every frame, as an unattended run does: nothing while the cards spin or are being read.
  auto ask = [&] { return AutoAnswerMatchPopups(); };
  ASSERT_FALSE(m.RunUntil(ask, 0.2, "no pick during the spin"));
  ASSERT_TRUE(SpinEnds());
  const PerkType first = choice()->perksData[0]->type;
  const int before = progress.GetPerkLevel(first);
  ASSERT_FALSE(m.RunUntil(ask, 0.8, "no pick while the cards are read"));
  EXPECT_EQ(progress.totalLevel, upgrades);
  ASSERT_TRUE(m.RunUntil(ask, 0.5, "the pick"));
  EXPECT_EQ(progress.GetPerkLevel(first), before + 1);
  EXPECT_EQ(progress.totalLevel, upgrades + 1);
  EXPECT_FALSE(choice()->Active());
  EXPECT_FALSE(AutoAnswerMatchPopups());
}

TEST_F(MatchPopupsTest, TheAutopilotGivesUpTheReviveOfferASecondAfterItOpens) {
  Character* me = m.Me();
  m.Kill(me, m.Bots()[0]);
  Settle();
  ASSERT_TRUE(revive()->Active());
  auto ask = [&] { return AutoAnswerMatchPopups(); };
  ASSERT_FALSE(m.RunUntil(ask, 0.8, "no answer at once"));
  EXPECT_TRUE(revive()->Active());
  ASSERT_TRUE(m.RunUntil(ask, 0.5, "the answer"));
  EXPECT_FALSE(revive()->Active());
  EXPECT_TRUE(me->isDead());
  EXPECT_TRUE(PUNConnection::GameEnded);
  EXPECT_TRUE(m.log().Contains("Autopilot: gave up the revive offer"));
}

TEST_F(MatchPopupsTest, ALevelUpInTheGapAfterAPickGetsAChoiceOfItsOwn) {
  PerksProgress& progress = *m.Me()->perksProgress;
  const int upgrades = progress.totalLevel;
  m.Me()->AddExp(ExpForLevels(2));
  ASSERT_EQ(choice()->upgradesOrder, 1);
  ASSERT_TRUE(SpinEnds());
  ASSERT_TRUE(Click("UIChoosePerk/Panel/Card1"));
  // In the 0.1 s gap a third level arrives: it opens at once...
  m.Me()->AddExp(ExpForLevels(1));
  EXPECT_TRUE(choice()->Active());
  // ...and the waiting second one is still counted after the gap.
  ASSERT_TRUE(m.RunSeconds(0.15));
  EXPECT_EQ(choice()->upgradesOrder, 1);
  int picks = 1;
  while (picks < 5 && (choice()->Active() || choice()->upgradesOrder > 0)) {
    ASSERT_TRUE(SpinEnds());
    ASSERT_TRUE(Click("UIChoosePerk/Panel/Card3"));
    ++picks;
    ASSERT_TRUE(m.RunSeconds(0.15));
  }
  EXPECT_EQ(picks, 3);
  EXPECT_EQ(progress.totalLevel, upgrades + 3);
}

TEST_F(MatchPopupsTest, ARespawnForgetsTheWaitingChoicesAndTheMatchEndHidesTheChoice) {
  m.Me()->AddExp(ExpForLevels(3));
  ASSERT_EQ(choice()->upgradesOrder, 2);
  MatchUI::Call(MatchUI::ResetPerkOrder);
  EXPECT_EQ(choice()->upgradesOrder, 0);
  MatchUI::Call(MatchUI::HidePerkChoice);
  EXPECT_FALSE(choice()->Active());
  EXPECT_FALSE(choice()->playGenerateAnimation);
}

// ---- the revive offer -----------------------------------------------------------------------------

TEST_F(MatchPopupsTest, RevivePricesDoubleWithEveryPaidReviveAndNeedTheGems) {
  Character* me = m.Me();
  SetHard(1000);
  struct Case {
    int paid;
    const char* price;
  };
  for (const Case& c : {Case{0, "5"}, Case{1, "10"}, Case{2, "20"}, Case{3, "40"}}) {
    revive()->Show(me, UILifeForAds::PopupType::HardMoney, c.paid);
    EXPECT_EQ(TextOf("UILifeForAds/Panel/BtnHard/Price"), c.price);
    EXPECT_TRUE(revive()->hardBtn->gameObject()->activeSelf());
    EXPECT_FALSE(revive()->adsBtn->gameObject()->activeSelf());
    EXPECT_TRUE(revive()->hardBtn->interactable());
    EXPECT_FALSE(revive()->noMoneyField->activeSelf());
    revive()->Close();
  }
  EXPECT_EQ(UILifeForAds::HardPrice(40), std::numeric_limits<int>::max());
  // 19 gems for a price of 20: the button cannot be pressed and the note says why.
  SetHard(19);
  revive()->Show(me, UILifeForAds::PopupType::HardMoney, 2);
  EXPECT_FALSE(revive()->hardBtn->interactable());
  EXPECT_TRUE(revive()->noMoneyField->activeSelf());
  revive()->Close();
  // The ad offer shows no price and no note.
  revive()->Show(me, UILifeForAds::PopupType::Ads, 2);
  EXPECT_TRUE(revive()->adsBtn->gameObject()->activeSelf());
  EXPECT_FALSE(revive()->hardBtn->gameObject()->activeSelf());
  EXPECT_FALSE(revive()->noMoneyField->activeSelf());
  revive()->Close();

  // A real death with the run's ad revive used: the gem offer, paid.
  me->perksProgress->adsRespawnTaken = true;
  me->perksProgress->hardRespawnsTaken = 2;
  SetHard(20);
  m.Kill(me, m.Bots()[0]);
  Settle();
  ASSERT_TRUE(revive()->Active());
  EXPECT_EQ(TextOf("UILifeForAds/Panel/BtnHard/Price"), "20");
  ASSERT_TRUE(Click("UILifeForAds/Panel/BtnHard"));
  EXPECT_EQ(Core::Player.GetMoney(MoneyType::Hard), 0);
  EXPECT_FALSE(revive()->Active());
  EXPECT_FALSE(me->isDead());
  EXPECT_EQ(me->perksProgress->hardRespawnsTaken, 3);
}

TEST_F(MatchPopupsTest, AReviveAdThatNeverPaysLeavesTheOfferOpenAndAPaymentAfterGivingUpRevivesNobody) {
  PublisherSdk::SetMode(eng::sdk::AdsMode::Raw);
  Character* me = m.Me();
  m.Kill(me, m.Bots()[0]);
  Settle();
  ASSERT_TRUE(revive()->Active());
  ASSERT_TRUE(revive()->adsBtn->gameObject()->activeSelf());
  PublisherSdk::ClearCalls();
  ASSERT_TRUE(Click("UILifeForAds/Panel/BtnAds"));
  ASSERT_EQ(PublisherSdk::CallCount("showRewardAd"), 1);
  EXPECT_EQ(PublisherSdk::Calls().back().args, std::vector<std::string>{Ek_ENENT::TheResurrection});
  ASSERT_TRUE(m.RunSeconds(1));
  EXPECT_TRUE(revive()->Active());
  EXPECT_TRUE(me->isDead());
  // Giving up ends the match as a death.
  eng::Time::SetTimeScale(0.5f);
  ASSERT_TRUE(Click("UILifeForAds/Panel/BtnClose"));
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
  EXPECT_FALSE(revive()->Active());
  EXPECT_TRUE(PUNConnection::GameEnded);
  // The ad pays late: nobody comes back.
  Reward();
  EXPECT_TRUE(me->isDead());
  EXPECT_FALSE(m.log().Contains("Revive: "));
}

TEST_F(MatchPopupsTest, AReviveAdPaysOnceAndTheAdOfAnEarlierOfferAnswersNoLaterOne) {
  PublisherSdk::SetMode(eng::sdk::AdsMode::Raw);
  Character* me = m.Me();
  const int left = m.Mode()->LeftPlayers;
  m.Kill(me, m.Bots()[0]);
  Settle();
  ASSERT_TRUE(Click("UILifeForAds/Panel/BtnAds"));
  Reward();
  EXPECT_FALSE(me->isDead());
  EXPECT_FALSE(revive()->Active());
  EXPECT_EQ(m.Mode()->LeftPlayers, left);  // the player is back in the count, once
  Reward();  // a repeated answer
  EXPECT_EQ(m.log().Count("Revive: "), 1);

  // An ad asked for at one offer, paid while a later offer is open, answers nothing.
  ASSERT_TRUE(m.RunSeconds(2.1));  // past the bridge's 2 s between rewarded requests
  revive()->Show(me, UILifeForAds::PopupType::Ads, 0);
  ASSERT_TRUE(Click("UILifeForAds/Panel/BtnAds"));
  SetHard(5);
  revive()->Show(me, UILifeForAds::PopupType::HardMoney, 0);
  Reward();
  EXPECT_TRUE(revive()->Active());
  EXPECT_FALSE(revive()->hidden);
  EXPECT_EQ(m.log().Count("Revive: "), 1);
  revive()->Close();
}

// ---- the island-bonus offer ------------------------------------------------------------------------

TEST_F(MatchPopupsTest, IslandBonusAsksForItsAdClosesAndGrantsOnceOnlyWhenPaid) {
  PublisherSdk::SetMode(eng::sdk::AdsMode::Raw);
  UIConfirmGameBonusAds* offer = ui()->confirmGameBonusAds.get();
  int grants = 0, dismissed = 0;
  ASSERT_TRUE(MatchUI::ShowGameBonusAds);
  MatchUI::ShowGameBonusAds([&] { ++grants; }, [&] { ++dismissed; }, MatchUI::GameBonusType::Heal);
  Settle();
  ASSERT_TRUE(offer->Active());
  EXPECT_TRUE(offer->healMessage->activeSelf());
  EXPECT_TRUE(offer->healBtn->gameObject()->activeSelf());
  for (eng::GameObject* other : {offer->perkMessage.get(), offer->damageMessage.get(), offer->maxHealthMessage.get(),
                                 offer->damageImage.get(), offer->maxHealthImage.get(), offer->perkBtn->gameObject(),
                                 offer->damageBtn->gameObject(), offer->maxHealthBtn->gameObject()})
    EXPECT_FALSE(other->activeSelf()) << other->name();
  // The stick is silenced while the offer is open.
  EXPECT_FALSE(ui()->GameInputAvailable());
  PublisherSdk::ClearCalls();
  ASSERT_TRUE(Click("UIConfirmGameBonusAds/Panel/BtnHeal"));
  EXPECT_FALSE(offer->Active());
  EXPECT_TRUE(ui()->GameInputAvailable());
  ASSERT_EQ(PublisherSdk::CallCount("showRewardAd"), 1);
  EXPECT_EQ(PublisherSdk::Calls().back().args, std::vector<std::string>{Ek_ENENT::AddBlood});
  // Not watched: nothing.
  ASSERT_TRUE(m.RunSeconds(1));
  EXPECT_EQ(grants, 0);
  // Watched, and answered twice: one grant.
  Reward();
  Reward();
  EXPECT_EQ(grants, 1);
  EXPECT_EQ(dismissed, 0);

  // Another offer, closed: its dismiss action, no grant.
  MatchUI::ShowGameBonusAds([&] { ++grants; }, [&] { ++dismissed; }, MatchUI::GameBonusType::Damage);
  Settle();
  EXPECT_TRUE(offer->damageImage->activeSelf());
  EXPECT_TRUE(offer->damageBtn->gameObject()->activeSelf());
  ASSERT_TRUE(Click("UIConfirmGameBonusAds/Panel/BtnClose"));
  EXPECT_FALSE(offer->Active());
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(grants, 1);

  // An ad side that pays one request twice still grants once.
  const auto bridge = UIAdsLoading::ShowReward;
  std::vector<std::string> positions;
  UIAdsLoading::ShowReward = [&](const std::string& position, UIAdsLoading::Action onReward) {
    positions.push_back(position);
    onReward();
    onReward();
  };
  MatchUI::ShowGameBonusAds([&] { ++grants; }, [&] { ++dismissed; }, MatchUI::GameBonusType::MaxHealth);
  Settle();
  ASSERT_TRUE(Click("UIConfirmGameBonusAds/Panel/BtnMaxHealth"));
  UIAdsLoading::ShowReward = bridge;
  EXPECT_EQ(positions, std::vector<std::string>{"arena_maxhealth"});
  EXPECT_EQ(grants, 2);

  EXPECT_EQ(UIConfirmGameBonusAds::AdSource(MatchUI::GameBonusType::Perk), Ek_ENENT::SkillsBuff);
  EXPECT_EQ(UIConfirmGameBonusAds::AdSource(MatchUI::GameBonusType::MaxHealth), "arena_maxhealth");
  EXPECT_EQ(UIConfirmGameBonusAds::AdSource(MatchUI::GameBonusType::Damage), "arena_damage");
}

TEST_F(MatchPopupsTest, OffersLeftOpenCloseWhenTheMatchSceneGoes) {
  m.Kill(m.Me(), m.Bots()[0]);
  int dismissed = 0;
  MatchUI::ShowGameBonusAds([] {}, [&] { ++dismissed; }, MatchUI::GameBonusType::Perk);
  Settle();
  ASSERT_TRUE(revive()->Active());
  ASSERT_TRUE(ui()->confirmGameBonusAds->Active());
  Core::LoadLobbyScene();
  ASSERT_TRUE(m.RunUntil([] { return !GameCore::IsHere(); }, 3, "the lobby"));
  ASSERT_TRUE(m.RunFrames(2));
  EXPECT_FALSE(revive()->Active());
  EXPECT_TRUE(revive()->hidden);
  EXPECT_FALSE(ui()->confirmGameBonusAds->Active());
  EXPECT_EQ(dismissed, 0);
}

// The next arena is a new match scene: nothing of the last one is left over it (the player was
// killed behind an offer that stayed open).
TEST_F(MatchPopupsTest, TheNextArenaStartsWithoutTheLastOnesPopupsAndKillFeed) {
  m.Kill(m.Me(), m.Bots()[0]);
  int dismissed = 0;
  MatchUI::ShowGameBonusAds([] {}, [&] { ++dismissed; }, MatchUI::GameBonusType::Heal);
  MatchUI::ShowKill("Pax", "Brix", 0);
  MatchUI::ShowNextArenaAlert(0, 4);
  Settle();
  ASSERT_TRUE(revive()->Active());
  ASSERT_TRUE(ui()->confirmGameBonusAds->Active());
  ASSERT_TRUE(ui()->nextArenaAlert->Active());
  const auto lines = [&] {
    int shown = 0;
    for (const auto& line : hud()->killsActions->items) shown += line && line->gameObject()->activeSelf();
    return shown;
  };
  ASSERT_GE(lines(), 1);
  const eng::ObjectId firstMatch = GameCore::Instance.id();
  MatchUI::StartTheGame(false, true);
  ASSERT_TRUE(m.RunUntil([&] {
    return GameCore::IsHere() && GameCore::Instance.id() != firstMatch && GameCore::States &&
           GameCore::States->state == GameState::Game;
  }, 6, "the next arena"));
  EXPECT_FALSE(revive()->Active());
  EXPECT_FALSE(ui()->confirmGameBonusAds->Active());
  EXPECT_FALSE(ui()->nextArenaAlert->Active());
  EXPECT_EQ(lines(), 0);
  EXPECT_EQ(dismissed, 0);
}

// "Arena complete!" never stands over an open perk choice: it waits for the pick.
TEST_F(MatchPopupsTest, TheArenaCompleteAlertWaitsForTheOpenPerkChoice) {
  m.Me()->AddExp(ExpForLevels(1));
  ASSERT_TRUE(choice()->Active());
  MatchUI::ShowNextArenaAlert(0, 4);
  ASSERT_TRUE(SpinEnds());
  EXPECT_FALSE(ui()->nextArenaAlert->Active());
  ASSERT_TRUE(Click("UIChoosePerk/Panel/Card1"));
  ASSERT_TRUE(m.RunFrames(2));
  EXPECT_FALSE(choice()->Active());
  EXPECT_TRUE(ui()->nextArenaAlert->Active());
  // It keeps its own three seconds from then.
  ASSERT_TRUE(m.RunSeconds(UINextArenaAlert::kHideAfter + 0.2f));
  EXPECT_FALSE(ui()->nextArenaAlert->Active());
}

}  // namespace
}  // namespace hudtests
