// Reward::Take for every reward type, the random rewards and the data-fault guards.
#include <gtest/gtest.h>

#include <set>

#include "profile/Reward.h"
#include "profile/rewards/EconomyFixture.h"

namespace Kelvane::testing {
namespace {

using T = PlayerEquipmentItemType;

class RewardTakeTest : public EconomyFixture {};

TEST_F(RewardTakeTest, EveryTypeAppliesItsEffectAndPopup) {
  // A reward is written as type, number, valueInt. The four amounts are the balances expected on a
  // fresh record, and popupWhenAsked says whether Take(true) shows exactly one popup.
  struct Case {
    Reward reward;
    int64_t soft, hard, key1, key2;
    int items;          // inventory entries afterwards
    bool popupWhenAsked;
  } cases[] = {
      {{RewardType::MoneySoft, 150, 0}, 150, 0, 0, 0, 0, true},
      {{RewardType::MoneyHard, 7, 0}, 0, 7, 0, 0, 0, true},
      {{RewardType::Key1, 2, 0}, 0, 0, 2, 0, 0, true},
      {{RewardType::Key2, 3, 0}, 0, 0, 0, 3, 0, true},
      {{RewardType::MoneySoftByLevel, 10, 0}, 10, 0, 0, 0, 0, true},
      {{RewardType::WeaponUnlock, 0, 3}, 0, 0, 0, 0, 1, true},
      {{RewardType::EquipItem, 1, 2}, 0, 0, 0, 0, 1, true},
      {{RewardType::SkinUnlock, 0, 4}, 0, 0, 0, 0, 0, true},
      {{RewardType::Energy, 10, 0}, 0, 0, 0, 0, 0, false},  // energy is switched off
      {{RewardType::Offer, 0, 4}, 1000, 0, 0, 2, 0, false},
      {{RewardType::Vip, 0, 0}, 0, 0, 0, 0, 0, false},
      {{RewardType::Miner, 0, 0}, 0, 0, 0, 0, 0, false},
      {{RewardType::MedKit, 5, 0}, 0, 0, 0, 0, 0, false},
      {{RewardType::Empty, 0, 0}, 0, 0, 0, 0, 0, false},
      {{RewardType::LeagueUnlock, 0, 1}, 0, 0, 0, 0, 0, false},
  };
  // The second round repeats every case with Take(false). The balances and the item count must
  // come out the same, and no popup may appear.
  for (bool ask : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(static_cast<int>(c.reward.type));
      // Rewards add to the record, so without this reset each case would also see the amounts and
      // items of the cases before it.
      player().SetDefaults();
      player().Init();
      popups.clear();
      c.reward.Take(ask);
      EXPECT_EQ(balance().sm, c.soft);
      EXPECT_EQ(balance().hm, c.hard);
      EXPECT_EQ(balance().k1, c.key1);
      EXPECT_EQ(balance().k2, c.key2);
      EXPECT_EQ(equip().Count(), c.items);
      ASSERT_EQ(popups.size(), ask && c.popupWhenAsked ? 1u : 0u);
      if (!popups.empty()) {
        // The popup carries the type of the reward that was taken, so a MoneySoftByLevel reward is
        // not reported as MoneySoft.
        EXPECT_EQ(popups[0].type, c.reward.type);
      }
    }
  }
}

TEST_F(RewardTakeTest, ItemAndFlagRewardsLandInTheRightPlaces) {
  Reward{RewardType::WeaponUnlock, 0, 3}.Take(false);
  // wep counts entries from 1 and uses 0 for nothing worn, so 1 means the entry at index 0.
  EXPECT_EQ(equip().wep, 1);  // worn at once
  EXPECT_EQ(player().CurrentWeapon(), 3);

  // For an equipment reward, number carries the item type and valueInt the item id.
  Reward{RewardType::EquipItem, static_cast<int>(T::r), 2}.Take(false);
  // The weapon granted above took index 0, so the ring lands at index 1.
  EXPECT_EQ(equip().GetItemByIndex(1)->c, 2);
  EXPECT_EQ(equip().GetItemByIndex(1)->t, T::r);
  EXPECT_EQ(equip().r1, 0);  // not worn

  Reward{RewardType::SkinUnlock, 0, 4}.Take(false);
  EXPECT_TRUE(player().HasSkin(4));
  EXPECT_EQ(balance().cs, 4);

  Reward{RewardType::Vip, 0, 0}.Take(true);
  EXPECT_TRUE(balance().VipActive());

  Reward{RewardType::Miner, 0, 0}.Take(true);
  // The run starts now but has no claim yet: the last claim stays 0 until the player first
  // collects.
  EXPECT_EQ(balance().MinerStart(), eng::Clock::UtcNowTicks());
  EXPECT_EQ(balance().MinerLastClaim(), 0);
  EXPECT_EQ(balance().MinerTotalCollected(), 0);
  EXPECT_TRUE(popups.empty());
}

TEST_F(RewardTakeTest, SoftByLevelScalesWithTheLevel) {
  // The expected amounts fit number × (1 + level / 2) in whole division, with the factor held at
  // 10. Level 5 gives 10 × 3 = 30, level 17 gives 10 × 9 = 90, level 18 reaches 100, and level 30
  // would give 160 but stays at 100.
  const std::pair<int, int64_t> cases[] = {{0, 10}, {1, 10}, {5, 30}, {17, 90}, {18, 100}, {30, 100}};
  for (auto [level, paid] : cases) {
    // The balance is zeroed so that each pass measures one payment alone.
    balance().sm = 0;
    balance().lv = level;
    Reward r{RewardType::MoneySoftByLevel, 10, 0};
    EXPECT_EQ(r.FinalNumber(), paid) << "level " << level;
    r.Take(false);
    EXPECT_EQ(balance().sm, paid) << "level " << level;
  }
}

TEST_F(RewardTakeTest, OwnedSkinBecomesCurrentWithoutANotificationOfItsOwn) {
  balance().Skins() = {1, 2};
  // Recording restarts after the skins are set up, so the empty list below speaks for Take alone.
  changes.clear();
  Reward{RewardType::SkinUnlock, 0, 2}.Take(false);
  EXPECT_EQ(balance().cs, 2);
  EXPECT_TRUE(changes.empty());
}

TEST_F(RewardTakeTest, NoAdsAlwaysShowsTheProductsSecondReward) {
  // Take(false) asks for no popup, yet one appears. It shows the second reward of the "noads"
  // product, which is the 77 hard money from the fixture.
  Reward{RewardType::NoAds, 0, 0}.Take(false);
  EXPECT_TRUE(balance().NoAds());
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].type, RewardType::MoneyHard);
  EXPECT_EQ(popups[0].number, 77);

  Core::GameData->AppStoreData.products.clear();  // broken data: logged, no popup
  popups.clear();
  Reward{RewardType::NoAds, 0, 0}.Take(true);
  EXPECT_TRUE(popups.empty());
  EXPECT_TRUE(h->log().Contains(eng::LogLevel::Error, "noads"));
}

TEST_F(RewardTakeTest, OfferNeedsAnInitialisedRecordAndAKnownOffer) {
  player().Initialized = false;
  // Offer 4 exists, so the missing payment is due to the Initialized flag alone. The same reward
  // pays at the end of this test.
  Reward{RewardType::Offer, 0, 4}.Take(true);
  EXPECT_EQ(balance().sm, 0);
  player().Initialized = true;
  Reward{RewardType::Offer, 0, 99}.Take(true);
  EXPECT_EQ(balance().sm, 0);
  Reward{RewardType::Offer, 0, 4}.Take(true);
  EXPECT_EQ(balance().sm, 1000);
  EXPECT_EQ(balance().k2, 2);
  EXPECT_TRUE(popups.empty());  // the offer's rewards are taken without popups
}

TEST_F(RewardTakeTest, AnOfferThatContainsItselfEnds) {
  // The offer now holds soft money, keys and itself, in that order. Each level pays its 1000
  // before it opens the next, so the balance counts the levels reached. Without the limit this
  // would recurse without end.
  Core::GameSettings->Offers.all[0].rewards.push_back(Reward{RewardType::Offer, 0, 4});
  Reward{RewardType::Offer, 0, 4}.Take(false);
  EXPECT_EQ(balance().sm, 1000 * kMaxOfferNesting);  // the outer offer and three nested ones
  EXPECT_TRUE(h->log().Contains(eng::LogLevel::Error, "nested too deeply"));
}

TEST_F(RewardTakeTest, AnItemRewardNamingNoRecordGrantsNothing) {
  // The fixture has armours 1 and 2 only. The popup is asked for, so its absence shows that a
  // failed grant is not announced.
  Reward{RewardType::EquipItem, static_cast<int>(T::a), 55}.Take(true);
  EXPECT_EQ(equip().Count(), 0);
  EXPECT_TRUE(popups.empty());
  EXPECT_TRUE(h->log().Contains(eng::LogLevel::Error, "not found equipment item 55"));
}

TEST_F(RewardTakeTest, RandomWeaponDrawsOnlyCheapLowQualityCandidates) {
  // In unlock order: 1, 41 (excluded), 2, 5 (hard), 3 (q3), 6 (offer), 7, 8, 9, 10: the first
  // five candidates are 1, 2, 7, 8, 9; 10 comes too late.
  std::set<int> granted;
  // If the five candidates are equally likely, the chance that a given one never turns up in 200
  // draws is 0.8 to the power of 200, far too small to make the test flaky.
  for (int k = 0; k < 200; ++k) {
    // A fresh record each round keeps the new weapon at index 0 and the count at 1.
    player().SetDefaults();
    player().Init();
    popups.clear();
    Reward{RewardType::RandomWeapon, 0, 0}.Take(true);
    ASSERT_EQ(equip().Count(), 1);
    granted.insert(equip().GetItemByIndex(0)->c);
    EXPECT_EQ(equip().wep, 0);  // not worn
    ASSERT_EQ(popups.size(), 1u);
    // The popup names the weapon that was drawn, as a WeaponUnlock with its id, not the
    // RandomWeapon reward that was asked for.
    EXPECT_EQ(popups[0].type, RewardType::WeaponUnlock);
    EXPECT_EQ(popups[0].valueInt, equip().GetItemByIndex(0)->c);
  }
  EXPECT_EQ(granted, (std::set<int>{1, 2, 7, 8, 9}));
}

TEST_F(RewardTakeTest, RandomSkinSkipsOwnedAndExpensiveSkins) {
  // Skins 1 (owned), 2, 25 (excluded), 3, 4 (q3), 5 (hard): candidates 2 and 3.
  std::set<int> granted;
  for (int k = 0; k < 100; ++k) {
    player().SetDefaults();
    Reward{RewardType::RandomHero, 0, 0}.Take(false);
    // A fresh record owns skin 1, so the drawn skin is the second entry.
    ASSERT_EQ(balance().Skins().size(), 2u);
    granted.insert(balance().Skins()[1]);
    EXPECT_EQ(balance().cs, balance().Skins()[1]);
  }
  EXPECT_EQ(granted, (std::set<int>{2, 3}));

  balance().Skins() = {1, 2, 3};
  changes.clear();
  Reward{RewardType::RandomHero, 0, 0}.Take(true);  // no candidate, no fixed id
  EXPECT_TRUE(changes.empty());
  // The fourth field marks the id as already fixed. Skin 2 is owned, so unlike an unfixed reward
  // nothing is redrawn, and still no notification or popup follows.
  Reward fixedOwned{RewardType::RandomHero, 0, 2, true};
  fixedOwned.Take(true);
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(popups.empty());
}

TEST_F(RewardTakeTest, AFixedRandomRewardShowsAndGrantsTheSameThing) {
  Reward weapon{RewardType::RandomWeapon, 0, 0};
  // The draw is stored in valueInt and the flag is set, so what a preview shows is what Take later
  // grants.
  weapon.InitRandomReward();
  ASSERT_TRUE(weapon.RandomRewardInitialized);
  // Preview candidates: the first five weapons apart from 41 and 42, price and quality aside.
  EXPECT_TRUE((std::set<int>{1, 2, 5, 3, 6}).count(weapon.valueInt)) << weapon.valueInt;
  for (int k = 0; k < 5; ++k) weapon.Take(false);
  // Repeated grants of one weapon add separate entries. They are not merged, so indices 0 to 4 all
  // exist and hold the same id.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(equip().GetItemByIndex(k)->c, weapon.valueInt);

  Reward skin{RewardType::RandomHero, 0, 0};
  skin.InitRandomReward();
  ASSERT_TRUE(skin.RandomRewardInitialized);
  skin.Take(false);
  EXPECT_EQ(balance().cs, skin.valueInt);

  // Every skin in the fixture is owned here, so the draw has no candidate. The starting valueInt
  // of 9 is replaced by 1 and the flag stays false.
  balance().Skins() = {1, 2, 3, 25, 4, 5};
  Reward none{RewardType::RandomHero, 0, 9};
  none.InitRandomReward();
  EXPECT_FALSE(none.RandomRewardInitialized);
  EXPECT_EQ(none.valueInt, 1);

  // A type that is not random keeps its valueInt and is not marked as fixed.
  Reward money{RewardType::MoneySoft, 5, 3};
  money.InitRandomReward();
  EXPECT_EQ(money.valueInt, 3);
  EXPECT_FALSE(money.RandomRewardInitialized);
}

TEST_F(RewardTakeTest, PropertiesReadTheRecords) {
  // Skin 3 is q2 and weapon 3 is q3, so the same id must be looked up in the table that belongs to
  // the reward type.
  EXPECT_EQ((Reward{RewardType::SkinUnlock, 0, 3}.Quality()), Quality::q2);
  EXPECT_EQ((Reward{RewardType::WeaponUnlock, 0, 3}.Quality()), Quality::q3);
  // Type 1 is the ring, whose item 2 is q3. Armour 2 is q2, so a mix-up of types would show.
  EXPECT_EQ((Reward{RewardType::EquipItem, 1, 2}.Quality()), Quality::q3);
  EXPECT_EQ((Reward{RewardType::MoneyHard, 1, 0}.Quality()), Quality::q1);
  EXPECT_EQ((Reward{RewardType::MoneySoftByLevel, 1, 0}.icon()), "soft_big");
  EXPECT_EQ((Reward{RewardType::WeaponUnlock, 0, 2}.icon()), "weapon_icon_2");
  EXPECT_EQ((Reward{RewardType::EquipItem, 2, 1}.icon()), "item_icon_1");
  EXPECT_EQ((Reward{RewardType::Vip, 0, 0}.icon()), "");
  EXPECT_EQ((Reward{RewardType::MoneySoft, 0, 0}.name()), "Cyber Coins");
  EXPECT_EQ((Reward{RewardType::Key1, 0, 0}.name()), "");
}

}  // namespace
}  // namespace Kelvane::testing
