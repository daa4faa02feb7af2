// Item levels, stats, the worn total, slots, renumbering and the start-up repairs.
#include <gtest/gtest.h>

#include "profile/PlayerEquipment.h"
#include "profile/rewards/EconomyFixture.h"

namespace Kelvane::testing {
namespace {

using T = PlayerEquipmentItemType;

// ---- level tables (pure) ---------------------------------------------------------------------

TEST(EquipUpgradeTable, PointsGiveLevelsCappedAtTheMaximum) {
  struct Case {
    Quality q;
    int points, maxLevel, level;
  } cases[] = {
      {Quality::q3, 49, 9, 0},   {Quality::q3, 50, 9, 1},    {Quality::q3, 449, 9, 8},  {Quality::q3, 450, 9, 9},
      {Quality::q3, 100000, 9, 9}, {Quality::q3, -5, 9, 0},   {Quality::q1, 24, 9, 2},   {Quality::q5, 399, 9, 1},
      {Quality::q6, 7, 9, 7},    {Quality::q9, 700, 9, 9},    {Quality::q2, 250, 0, 0},  {Quality::q1, 1200, 15, 15},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EquipUpgradeData::getLevelFromUpgradePoints(c.q, c.points, c.maxLevel), c.level)
        << QualityName(c.q) << " with " << c.points << " points";
}

TEST(EquipUpgradeTable, DismantleAndPointsToTheTop) {
  EXPECT_EQ(EquipUpgradeData::getPointFromDestroy(Quality::q2, 60, 9), 60);  // level 2: 20 x 3
  EXPECT_EQ(EquipUpgradeData::getPointFromDestroy(Quality::q2, 0, 9), 20);
  EXPECT_EQ(EquipUpgradeData::getPointFromDestroy(Quality::q5, 99999, 9), 1600);  // capped at level 9
  EXPECT_EQ(EquipUpgradeData::getPointFromDestroy(Quality::q7, 3, 9), 4);
  EXPECT_EQ(EquipUpgradeData::getPointToUpgradeForMaxLevel(Quality::q1, 30, 9), 78);
  EXPECT_EQ(EquipUpgradeData::getPointToUpgradeForMaxLevel(Quality::q1, 108, 9), 0);
  EXPECT_EQ(EquipUpgradeData::getPointToUpgradeForMaxLevel(Quality::q1, 150, 9), -42);
  EXPECT_EQ(EquipUpgradeData::getPointToUpgrade(Quality::q4, 3), 300);
}

// ---- stats container (pure) -------------------------------------------------------------------

TEST(StatsContainerRules, LevelScalingTruncatesInSinglePrecision) {
  StatsContainer s;
  s.damage = 100;
  s.health = 1000;
  s.shotsPerSecond = 1.5f;
  s.ApplyLevel(3, T::w);  // 1.025^3 = 1.0769
  EXPECT_EQ(s.damage, 107);
  EXPECT_EQ(s.health, 1076);
  EXPECT_FLOAT_EQ(s.shotsPerSecond, 1.5f);

  StatsContainer a;
  a.damage = 33;
  a.health = 77;
  a.ApplyLevel(0, T::a);
  EXPECT_EQ(a.damage, 33);
  EXPECT_EQ(a.health, 77);
}

TEST(StatsContainerRules, AddSumsStatsAndCollectsPerks) {
  StatsContainer total;
  EXPECT_FALSE(total.perks);
  StatsContainer item;
  item.damage = 5;
  item.moveSpeed = 0.25f;
  item.perks = std::vector<EquipPerk>{EquipPerk{PerkData{}, 2}};
  item.perks->front().perk.type = PerkType::MaxHealth;
  total.Add(item);
  total.Add(item);
  total.Add(StatsContainer{});  // no perk list: nothing appended
  EXPECT_EQ(total.damage, 10);
  EXPECT_FLOAT_EQ(total.moveSpeed, 0.5f);
  ASSERT_TRUE(total.perks);
  EXPECT_EQ(total.perks->size(), 2u);
  EXPECT_EQ(total.GetTotalPerkLevel(PerkType::MaxHealth, nullptr).level, 4);
  EXPECT_EQ(total.GetTotalPerkLevel(PerkType::MoveSpeed, nullptr).level, 0);
  EXPECT_EQ(total.ToString(), "Stats: dmg-10; sps-0; health-0; ms-0.5; perks-2");
}

TEST(StatsContainerRules, DisplayRowsHoldAllFourStats) {
  StatsContainer s;
  s.damage = 120;
  s.shotsPerSecond = 1.25f;
  s.health = 900;
  s.moveSpeed = 1.5f;
  s.updateData();
  ASSERT_EQ(s.statsNumber, 4);
  EXPECT_EQ(s.statsNames, (std::vector<std::string>{"stats_damage", "stats_reload_speed", "stats_health",
                                                    "stats_move_speed"}));
  EXPECT_EQ(s.statsValues, (std::vector<std::string>{"120", "125", "900", "150"}));
  EXPECT_EQ(s.statsUpgradable, (std::vector<bool>{true, false, true, false}));

  StatsContainer some;
  some.health = 40;
  some.moveSpeed = 0.033f;
  some.shotsPerSecond = 0.125f;  // 12.5 rounds to the even 12
  some.updateData();
  ASSERT_EQ(some.statsNumber, 3);
  EXPECT_EQ(some.statsNames[0], "stats_reload_speed");
  EXPECT_EQ(some.statsValues[0], "12");
  EXPECT_EQ(some.statsNames[1], "stats_health");
  EXPECT_EQ(some.statsValues[2], "3.3");
  some.shotsPerSecond = 0;
  some.health = 0;
  some.updateData();  // rebuilt from empty
  EXPECT_EQ(some.statsNumber, 1);
  EXPECT_EQ(some.statsNames[0], "stats_move_speed");
}

// ---- inventory ----------------------------------------------------------------------------------

class EquipmentTest : public EconomyFixture {
 protected:
  PlayerEquipmentItem Add(T t, int c, int points = 0) {
    PlayerEquipmentItem item{t, c, 0, points};
    equip().AddItem(item);
    return item;
  }
};

TEST_F(EquipmentTest, ItemViewsReadTheirRecords) {
  auto weapon = Add(T::w, 1, 60);  // q1: 12 per level -> level 5
  auto ring = Add(T::r, 2, 49);    // q3: level 0
  PlayerEquipmentItem lost{T::r, 99, 0, 500};
  EXPECT_EQ(weapon.GetItemName(), "equip_weapon_name_1");
  EXPECT_EQ(ring.GetItemName(), "equip_ring_name_2");
  EXPECT_EQ(lost.GetItemName(), "Item");
  EXPECT_EQ(ring.GetQuality(), Quality::q3);
  EXPECT_EQ(weapon.GetLevel(), 5);
  EXPECT_EQ(ring.GetLevel(), 0);
  EXPECT_EQ(lost.GetLevel(), 0);
  EXPECT_EQ(lost.GetStats().damage, 0);
  EXPECT_EQ(weapon.GetIcon(), "weapon_icon_1");
  EXPECT_EQ(ring.GetIcon(), "item_icon_2");
  EXPECT_EQ(ring.GetDismantlePoints(), 40);
  EXPECT_EQ(weapon.GetDismantlePoints(), 60);  // 10 x (5 + 1)

  Core::GameData->Equip.maxEquipLevel = 3;
  EXPECT_EQ(weapon.GetLevel(), 3);
  Core::GameData.reset();
  EXPECT_EQ(weapon.GetLevel(), 0);  // no catalogue loaded
}

TEST_F(EquipmentTest, WornTotalScalesEachItemTwiceAndCountsRingsPerSlot) {
  auto weapon = Add(T::w, 1, 24);  // damage 100 at level 2: 105 for the item, 110 in the total
  // Health 200 at level 1: 1.05 is 1.04999995 in single precision, so 209, then 219.
  auto armour = Add(T::a, 1, 12);
  auto ring = Add(T::r, 1);        // damage 10 at level 0
  EXPECT_EQ(weapon.GetStats().damage, 105);
  EXPECT_EQ(armour.GetStats().health, 209);

  equip().wep = weapon.i;
  equip().arm = armour.i;
  equip().r1 = ring.i;
  equip().r2 = ring.i;  // the same ring in both slots counts twice
  StatsContainer total = equip().GetStats();
  EXPECT_EQ(total.damage, 110 + 10 + 10);
  EXPECT_EQ(total.health, 219);

  equip().r2 = 0;
  equip().arm = 77;  // names no item: skipped
  total = equip().GetStats();
  EXPECT_EQ(total.damage, 120);
  EXPECT_EQ(total.health, 0);
}

TEST_F(EquipmentTest, RingsFillEmptySlotsThenReplaceTheLowerQuality) {
  struct Case {
    int ring1Content, ring2Content;  // 0: slot empty
    char replaced;                   // '1', '2' or '-'
  } cases[] = {
      {0, 0, '1'},  // r1 empty
      {1, 0, '2'},  // r2 empty
      {2, 3, '2'},  // q3 in r1, q2 in r2: r2 goes
      {3, 2, '1'},  // q2 in r1, q3 in r2: r1 goes
      {2, 2, '1'},  // equal quality: r1 goes
  };
  for (const Case& c : cases) {
    equip() = PlayerEquipment{};
    equip().Init();
    if (c.ring1Content) equip().r1 = Add(T::r, c.ring1Content).i;
    if (c.ring2Content) equip().r2 = Add(T::r, c.ring2Content).i;
    const int before1 = equip().r1, before2 = equip().r2;
    auto fresh = Add(T::r, 1);
    equip().EquipItem(fresh);
    EXPECT_EQ(equip().r1, c.replaced == '1' ? fresh.i : before1) << c.ring1Content << "/" << c.ring2Content;
    EXPECT_EQ(equip().r2, c.replaced == '2' ? fresh.i : before2) << c.ring1Content << "/" << c.ring2Content;
  }
}

TEST_F(EquipmentTest, ARingWornInTheOtherSlotMovesInsteadOfFillingBoth) {
  auto strong = Add(T::r, 2);  // q3
  auto weak = Add(T::r, 1);
  // Worn in the second slot with the first empty: equipping it again moves it to the first.
  equip().r2 = strong.i;
  equip().EquipItem(strong);
  EXPECT_EQ(equip().r1, strong.i);
  EXPECT_EQ(equip().r2, 0);
  // With both slots full, equipping a worn ring leaves it where it is, once.
  equip().r2 = weak.i;
  equip().EquipItem(weak);
  equip().EquipItem(strong);
  EXPECT_NE(equip().r1, equip().r2);
  EXPECT_EQ(equip().GetStats().damage, strong.GetStats().damage + weak.GetStats().damage);
}

TEST_F(EquipmentTest, AnEntryShorterThanFourNumbersIsAbsentEverywhere) {
  equip().itemsData = std::vector<std::vector<int>>{{1, 2, 0}, {2, 1, 2, 0}, {3}};
  equip().nextiid = 3;
  equip().wep = 1;  // worn, but the entry gives no item
  EXPECT_EQ(equip().GetItemIndex(1), -1);
  EXPECT_FALSE(equip().GetItem(1).has_value());
  EXPECT_FALSE(equip().GetContentId(1).has_value());
  EXPECT_FALSE(equip().AddItemUpgradePoints(1, 5));
  h->log().Clear();
  player().OptimizeEquipment();
  EXPECT_TRUE(h->log().Contains(eng::LogLevel::Warning, "2 malformed entries"));
  // The weapon slot falls back as for a missing item: no weapon left, so a default one.
  auto worn = equip().GetItem(equip().wep);
  ASSERT_TRUE(worn.has_value());
  EXPECT_EQ(worn->t, T::w);
  EXPECT_EQ(worn->c, Core::GameData->Equip.defaultWeaponId);
  for (const auto& e : *equip().itemsData) EXPECT_GE(e.size(), 4u);
}

TEST_F(EquipmentTest, EquipWithAWornRingMissingChangesNothingButNotifies) {
  auto ring = Add(T::r, 2);
  equip().r1 = ring.i;
  equip().r2 = 50;  // not in the inventory
  auto fresh = Add(T::r, 1);
  changes.clear();
  equip().EquipItem(fresh);
  EXPECT_EQ(equip().r1, ring.i);
  EXPECT_EQ(equip().r2, 50);
  EXPECT_EQ(CountChanges(PlayerDataField::Equip), 1);

  auto weapon = Add(T::w, 2);
  auto armour = Add(T::a, 2);
  equip().EquipItem(weapon);
  equip().EquipItem(armour);
  EXPECT_EQ(equip().wep, weapon.i);
  EXPECT_EQ(equip().arm, armour.i);
  EXPECT_TRUE(weapon.IsItemEquiped());
  EXPECT_FALSE(fresh.IsItemEquiped());
}

TEST_F(EquipmentTest, ChangesOnMissingItemsFailWithoutNotification) {
  auto a = Add(T::w, 1);
  auto b = Add(T::r, 1);
  PlayerEquipmentItem ghost{T::w, 1, 42, 0};
  changes.clear();
  EXPECT_FALSE(equip().SwapItems(a, ghost));
  EXPECT_FALSE(equip().AddItemUpgradePoints(42, 10));
  EXPECT_FALSE(equip().GetItemByInstanceId(42));
  EXPECT_TRUE(changes.empty());

  EXPECT_TRUE(equip().SwapItems(a, b));
  EXPECT_EQ(equip().GetItemByIndex(0)->i, b.i);
  EXPECT_TRUE(equip().AddItemUpgradePoints(a.i, 30));
  EXPECT_EQ(equip().GetItem(a.i)->p, 30);
  EXPECT_EQ(CountChanges(PlayerDataField::Equip), 2);

  equip().wep = a.i;
  equip().RemoveItem(ghost);  // nothing removed, still notified
  equip().RemoveItem(a);
  EXPECT_EQ(equip().Count(), 1);
  EXPECT_EQ(equip().wep, a.i);  // the slot is not touched
  EXPECT_EQ(CountChanges(PlayerDataField::Equip), 4);
}

TEST_F(EquipmentTest, AddingIssuesFreshIdsAndTheViewLearnsIt) {
  equip().nextiid = 7;
  auto weapon = equip().AddWeapon(3);
  auto ring = equip().AddItem(*Core::GameData->Equip.GetItem(2, T::r));
  EXPECT_EQ(weapon.i, 8);
  EXPECT_EQ(ring.i, 9);
  EXPECT_EQ(*equip().itemsData, (std::vector<std::vector<int>>{{8, 3, 0, 0}, {9, 2, 1, 0}}));
  EXPECT_EQ(equip().wep, 0);  // added, not worn
}

// ---- renumbering and start-up repairs ----------------------------------------------------------

TEST_F(EquipmentTest, RenumberingRemapsSlotsOnce) {
  equip().itemsData = std::vector<std::vector<int>>{{3, 1, 0, 0}, {7, 1, 1, 0}, {9, 2, 1, 0}};
  equip().wep = 7;
  equip().r1 = 9;
  equip().r2 = 9;  // the same ring worn twice: only the first slot in the order wep, r1, r2, arm moves
  equip().arm = 40;  // names no entry: kept
  equip().OptimizeIds();
  EXPECT_EQ(*equip().itemsData, (std::vector<std::vector<int>>{{1, 1, 0, 0}, {2, 1, 1, 0}, {3, 2, 1, 0}}));
  EXPECT_EQ(equip().wep, 2);
  EXPECT_EQ(equip().r1, 3);
  EXPECT_EQ(equip().r2, 9);
  EXPECT_EQ(equip().arm, 40);
  EXPECT_EQ(equip().nextiid, 5);
  EXPECT_EQ(CountChanges(PlayerDataField::Equip), 1);

  changes.clear();
  equip().OptimizeIds();  // already 1..n
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(equip().nextiid, 5);
}

TEST_F(EquipmentTest, ANewIdNeverCapturesASlotThatWasAlreadyRemapped) {
  // Entry old ids 2 and 1: the first gets new id 1, the second new id 2. The weapon slot held
  // old id 2 and must end on the entry's new id 1, not be remapped again by the second entry.
  equip().itemsData = std::vector<std::vector<int>>{{2, 1, 0, 0}, {1, 2, 0, 0}};
  equip().wep = 2;
  equip().OptimizeIds();
  EXPECT_EQ(equip().wep, 1);
  EXPECT_EQ(equip().GetContentId(equip().wep), 1);
}

TEST_F(EquipmentTest, LegacyListIsConvertedOnce) {
  equip().itemsData.reset();
  equip().items = std::vector<PlayerEquipmentItem>{{T::w, 4, 1, 12}, {T::a, 2, 2, 0}};
  equip().OptimizeItems();
  EXPECT_FALSE(equip().items);
  EXPECT_EQ(*equip().itemsData, (std::vector<std::vector<int>>{{1, 4, 0, 12}, {2, 2, 2, 0}}));
  EXPECT_EQ(CountChanges(PlayerDataField::Equip), 1);
  equip().OptimizeItems();
  EXPECT_EQ(CountChanges(PlayerDataField::Equip), 1);
}

TEST_F(EquipmentTest, FreshRecordGetsDefaultsAtTheSecondStartupRun) {
  player().SetDefaults();  // no inventory list yet, as before the record's initialisation
  player().OptimizeEquipment();
  EXPECT_FALSE(equip().itemsData);
  EXPECT_EQ(equip().wep, 0);

  player().Init();
  player().OptimizeEquipment();
  EXPECT_EQ(*equip().itemsData, (std::vector<std::vector<int>>{{1, 1, 0, 0}, {2, 1, 2, 0}}));
  EXPECT_EQ(equip().wep, 1);
  EXPECT_EQ(equip().arm, 2);
  EXPECT_EQ(player().CurrentWeapon(), 1);

  const auto before = *equip().itemsData;
  player().OptimizeEquipment();  // a third run changes nothing
  EXPECT_EQ(*equip().itemsData, before);
}

TEST_F(EquipmentTest, StartupCheckReequipsMissingOrUnknownItems) {
  auto first = Add(T::w, 2);
  Add(T::w, 3);
  auto unknownArmour = Add(T::a, 66);
  auto armour = Add(T::a, 2);
  equip().wep = 99;
  equip().arm = unknownArmour.i;
  equip().CheckCurrentEquip();
  EXPECT_EQ(equip().wep, first.i);
  // The first armour of the inventory is the unknown one itself: it is taken again.
  EXPECT_EQ(equip().arm, unknownArmour.i);
  equip().RemoveItem(unknownArmour);
  equip().CheckCurrentEquip();
  EXPECT_EQ(equip().arm, armour.i);
  EXPECT_EQ(equip().Count(), 3);  // nothing added while items of the kind exist
}

}  // namespace
}  // namespace Kelvane::testing
