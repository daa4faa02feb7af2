// The level gifts: the pack shown is the pack paid, claimed through one ad each, stage by stage
// once the player's level has reached it; the lobby's gift button and mark.
#include <set>

#include "ExtrasFixture.h"

#include <algorithm>

#include "bridge/Ek_ENENT.h"
#include "data/GameData.h"
#include "harness/KilledDevice.h"
#include "ui/UILobby.h"
#include "platform/prefs/PlayerPrefs.h"

using namespace Kelvane;

namespace uitests {
namespace {

const std::string kGifts = "LevelGifts/Panel/";

class LevelGiftsTest : public ExtrasFixture {
 protected:
  void SetUp() override {
    ExtrasFixture::SetUp();
    panel = ui->gameObject()->GetComponentInChildren<LevelGiftsPanel>(true);
    ASSERT_NE(panel, nullptr);
  }
  void Open() {
    LevelGiftsPanel::Open();
    h.RunFrames(1);
  }
  // Opens the panel, taps claim and answers the ad; false when the claim could not be tapped.
  bool ClaimThroughAd() {
    Open();
    if (!Click(kGifts + "BtnClaim")) return false;
    AnswerReward(Ek_ENENT::GradeGiftBag);
    PastAdLock();
    return true;
  }
  int Items(PlayerEquipmentItemType type, int contentId) {
    auto& list = *Core::Player.Equipment->itemsData;
    return static_cast<int>(std::count_if(list.begin(), list.end(), [&](const std::vector<int>& e) {
      return e.size() >= 3 && e[1] == contentId && e[2] == static_cast<int>(type);
    }));
  }
  // The gift packs' analytics events (the level milestones reached while setting up are left out).
  std::vector<std::string> Events() {
    const std::set<std::string> milestones{Ek_ENENT::level_5, Ek_ENENT::level_10, Ek_ENENT::level_15,
                                           Ek_ENENT::level_20, Ek_ENENT::level_25, Ek_ENENT::level_30};
    std::vector<std::string> out;
    for (const auto& c : eng::sdk::PublisherSdk::Calls())
      if (c.method == "GameEvent" && !c.args.empty() && !milestones.count(c.args[0])) out.push_back(c.args[0]);
    return out;
  }
  LevelGiftsPanel* panel = nullptr;
};

TEST_F(LevelGiftsTest, BelowTheFirstLevelThePackShowsButCannotBeClaimed) {
  ASSERT_EQ(LevelGiftsPanel::DisplayedLevel(), 1);
  Open();
  EXPECT_TRUE(Shown("LevelGifts"));
  EXPECT_EQ(TextOf(kGifts + "Level"), "From level 3");
  EXPECT_EQ(eng::uitest::Find(PathOf(kGifts + "Gift1/Content"))->GetComponent<eng::Image>()->sprite, "skin_icon_5");
  EXPECT_EQ(TextOf(kGifts + "Gift2/Amount"), " X2");
  EXPECT_FALSE(Click(kGifts + "BtnClaim"));
  EXPECT_EQ(AdRequests(), 0);
  // The lobby's gift mark stays off.
  ASSERT_TRUE(Click(kGifts + "BtnClose"));
  EXPECT_FALSE(Shown("LevelGifts"));
  EXPECT_FALSE(Shown(std::string(kHost) + "ButtonMiner/Mark"));
}

TEST_F(LevelGiftsTest, AtStageTwoWithLevelTwentyTheArmourPackIsShownAndPaidThenTheNextInOrder) {
  eng::PlayerPrefs::SetInt(LevelGiftsPanel::kStageKey, 2);
  balance().SetLevel(19);  // displayed level 20
  Open();
  EXPECT_EQ(eng::uitest::Find(PathOf(kGifts + "Gift1/Content"))->GetComponent<eng::Image>()->sprite, "armor_icon_3");
  EXPECT_EQ(TextOf(kGifts + "Gift2/Amount"), " X2000");
  int64_t coins = Money(MoneyType::Soft);
  int armours = Items(PlayerEquipmentItemType::a, 3);
  ASSERT_TRUE(Click(kGifts + "BtnClaim"));
  ASSERT_EQ(AdRequests(), 1);
  EXPECT_EQ(eng::sdk::PublisherSdk::Calls().back().args, std::vector<std::string>{Ek_ENENT::GradeGiftBag});
  EXPECT_EQ(Money(MoneyType::Soft), coins);  // only the ad's answer pays
  AnswerReward(Ek_ENENT::GradeGiftBag);
  AnswerReward(Ek_ENENT::GradeGiftBag);  // a repeated answer pays nothing more
  EXPECT_EQ(Money(MoneyType::Soft), coins + 2000);
  EXPECT_EQ(Items(PlayerEquipmentItemType::a, 3), armours + 1);
  EXPECT_EQ(eng::PlayerPrefs::GetInt(LevelGiftsPanel::kStageKey, 0), 3);
  EXPECT_EQ(Events(), std::vector<std::string>{Ek_ENENT::Level9GiftPack});
  EXPECT_FALSE(Shown("LevelGifts"));
  EXPECT_TRUE(Shown(std::string(kHost) + "ButtonMiner/Mark"));  // the next pack is ready

  // Stages 3 and 4 follow; then there is nothing more to claim.
  PastAdLock();
  int64_t gems = Money(MoneyType::Hard), key1 = Money(MoneyType::Key1), key2 = Money(MoneyType::Key2);
  ASSERT_TRUE(ClaimThroughAd());
  EXPECT_EQ(Money(MoneyType::Hard), gems + 20);
  EXPECT_TRUE(Core::Player.HasSkin(panel->HeroRing[3]));
  EXPECT_EQ(balance().CurrentSkin(), panel->HeroRing[3]);
  ASSERT_TRUE(ClaimThroughAd());
  EXPECT_EQ(Money(MoneyType::Key2), key2 + 2);
  EXPECT_EQ(Money(MoneyType::Key1), key1 + 3);
  EXPECT_EQ(eng::PlayerPrefs::GetInt(LevelGiftsPanel::kStageKey, 0), 5);
  EXPECT_EQ(Events(), (std::vector<std::string>{Ek_ENENT::Level9GiftPack, Ek_ENENT::Level12GiftPack,
                                                Ek_ENENT::Level15GiftPack}));
  Open();
  EXPECT_EQ(TextOf(kGifts + "Level"), "All gifts taken");
  EXPECT_FALSE(Click(kGifts + "BtnClaim"));
  EXPECT_FALSE(Shown(std::string(kHost) + "ButtonMiner/Mark"));
}

TEST_F(LevelGiftsTest, EachPackIsPaidOnlyOnceItsLevelIsReached) {
  // Stage 0 opens at 3; stage 1 at 6.
  balance().SetLevel(2);
  int64_t key1 = Money(MoneyType::Key1);
  ASSERT_TRUE(ClaimThroughAd());
  EXPECT_TRUE(Core::Player.HasSkin(panel->HeroRing[0]));
  EXPECT_EQ(Money(MoneyType::Key1), key1 + 2);
  EXPECT_EQ(LevelGiftsPanel::Stage(), 1);
  // Level 5 is below the second pack: the claim cannot be tapped and the stage stays.
  balance().SetLevel(4);
  Open();
  EXPECT_FALSE(Click(kGifts + "BtnClaim"));
  panel->GiftsReward(LevelGiftsPanel::DisplayedLevel());  // called directly it only closes
  EXPECT_EQ(LevelGiftsPanel::Stage(), 1);
  EXPECT_FALSE(Shown("LevelGifts"));
  balance().SetLevel(5);
  int weapons = Items(PlayerEquipmentItemType::w, panel->HeroRing[1]);
  int64_t gems = Money(MoneyType::Hard);
  ASSERT_TRUE(ClaimThroughAd());
  EXPECT_EQ(Items(PlayerEquipmentItemType::w, panel->HeroRing[1]), weapons + 1);
  EXPECT_EQ(Money(MoneyType::Hard), gems + 10);
  EXPECT_EQ(LevelGiftsPanel::Stage(), 2);
}

TEST_F(LevelGiftsTest, AnAdAnsweredAfterItsPackWasTakenPaysNothing) {
  balance().SetLevel(2);
  Open();
  ASSERT_TRUE(Click(kGifts + "BtnClaim"));
  // The same stage paid by another way before the answer comes (a second panel, a test).
  panel->GiftsReward(LevelGiftsPanel::DisplayedLevel());
  int64_t key1 = Money(MoneyType::Key1);
  AnswerReward(Ek_ENENT::GradeGiftBag);
  EXPECT_EQ(Money(MoneyType::Key1), key1);
  EXPECT_EQ(LevelGiftsPanel::Stage(), 1);
}

// A pack whose hero the player already owns shows and pays the hero's gem worth instead.
TEST_F(LevelGiftsTest, APackWhoseHeroIsOwnedShowsAndPaysItsGemWorth) {
  balance().SetLevel(2);
  Core::Player.UnlockSkin(panel->HeroRing[0]);
  Open();
  EXPECT_EQ(eng::uitest::Find(PathOf(kGifts + "Gift1/Content"))->GetComponent<eng::Image>()->sprite,
            (Reward{RewardType::MoneyHard, 40, 0}).icon());
  EXPECT_EQ(TextOf(kGifts + "Gift1/Amount"), " X40");  // hero 5 sells for 40 gems
  const int64_t gems = Money(MoneyType::Hard), key1 = Money(MoneyType::Key1);
  ASSERT_TRUE(Click(kGifts + "BtnClaim"));
  AnswerReward(Ek_ENENT::GradeGiftBag);
  EXPECT_EQ(Money(MoneyType::Hard), gems + 40);
  EXPECT_EQ(Money(MoneyType::Key1), key1 + 2);
  EXPECT_EQ(LevelGiftsPanel::Stage(), 1);
}

// A process killed right after the ad paid a pack (the debounced save not yet run) leaves the
// pack in the save file with the stage that says it was taken.
TEST_F(LevelGiftsTest, AKillRightAfterTheAdPaidLeavesThePackWithItsStage) {
  balance().SetLevel(2);
  const int64_t key1 = Money(MoneyType::Key1);
  Open();
  ASSERT_TRUE(Click(kGifts + "BtnClaim"));
  AnswerReward(Ek_ENENT::GradeGiftBag);
  ASSERT_EQ(LevelGiftsPanel::Stage(), 1);
  kvtest::KilledDevice device(h.dataDir());
  EXPECT_EQ(device.prefInt(LevelGiftsPanel::kStageKey), 1);
  EXPECT_EQ(device.money(MoneyType::Key1), key1 + 2);
  EXPECT_TRUE(device.record().HasSkin(panel->HeroRing[0]));
}

// A pack whose level was reached stays claimable in the lobby (the panel and the gift button),
// however far the level has gone past it; a pack not reached yet, or none left, shows nothing.
TEST_F(LevelGiftsTest, AReachedPackStaysClaimableWhateverTheLevel) {
  struct Case {
    int stage, displayedLevel;
    bool offered;
  };
  for (const Case c : {Case{1, 10, true}, Case{2, 13, true}, Case{1, 30, true}, Case{4, 30, true},
                       Case{1, 5, false}, Case{5, 30, false}}) {
    SCOPED_TRACE("stage " + std::to_string(c.stage) + ", level " + std::to_string(c.displayedLevel));
    eng::PlayerPrefs::SetInt(LevelGiftsPanel::kStageKey, c.stage);
    balance().SetLevel(c.displayedLevel - 1);
    panel->LevelGiftsPanelClose();
    giftButton->gameObject()->SetActive(true);
    ui->lobby->CanShowLevelBtn();
    giftButton->CanShowLevelBtn();
    h.RunFrames(1);
    EXPECT_EQ(Shown("LevelGifts"), c.offered);
    EXPECT_EQ(giftButton->gameObject()->activeSelf(), c.stage < LevelGiftsPanel::kStages);
    EXPECT_EQ(panel->CanClaim(), c.offered);
    if (!c.offered) continue;
    ASSERT_TRUE(Click(kGifts + "BtnClaim"));
    AnswerReward(Ek_ENENT::GradeGiftBag);
    PastAdLock();
    EXPECT_EQ(LevelGiftsPanel::Stage(), c.stage + 1);
  }
}

TEST_F(LevelGiftsTest, TheGiftButtonOpensThePanelAndScreenshotsReadInEnglishAndChinese) {
  balance().SetLevel(2);
  ASSERT_TRUE(Click(std::string(kHost) + "ButtonMiner"));
  h.RunFrames(1);
  EXPECT_TRUE(Shown("LevelGifts"));
  EXPECT_GT(Ink(kGifts + "Gift2/Amount"), 30);
  EXPECT_GT(Ink(kGifts + "BtnClaim"), 30);
  EXPECT_GT(Ink(kGifts + "Level"), 30);
  const std::string en = Shot("level_gifts_en");
  ASSERT_FALSE(en.empty());
  SetLanguage(Localization::PseudoLanguage::ChineseCN);
  EXPECT_EQ(TextOf(kGifts + "Level"), "3级可领取");
  const std::string zh = Shot("level_gifts_zh");
  ASSERT_FALSE(zh.empty());
  EXPECT_GT(Ink(kGifts + "Level"), 30);
  EXPECT_GT(Differing(en, zh, kGifts + "Level"), 30);
}

}  // namespace
}  // namespace uitests
