// Lookups of the static data: fallbacks for unknown ids with their log texts, the level table,
// the skin bonus steps, price tables, text keys, kill effects and the trophy-road check lines.
#include <gtest/gtest.h>

#include "data/GameData.h"
#include "data/GameSettings.h"
#include "data/WeaponsData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "tests/data/DataTestSupport.h"

namespace Kelvane {
namespace {

// The level is an index into the table. Below 0 the first entry counts, and past the end each
// further level adds 500 to the last entry: level 5 is three past index 2, so 450 + 3 * 500 =
// 1950.
TEST(LevelsDataTest, ExpForLevelFollowsTableThenGrowsBy500) {
  LevelsData levels;
  levels.expForLevel = {100, 250, 450};
  struct Case {
    int level;
    int exp;
  };
  for (Case c : {Case{-1, 100}, Case{0, 100}, Case{2, 450}, Case{3, 950}, Case{5, 1950}}) {
    EXPECT_EQ(levels.GetExpForLevel(c.level), c.exp) << "level " << c.level;
  }
  // With no last entry to grow from, the answer is a fixed 100000 at both levels tried.
  LevelsData empty;
  EXPECT_EQ(empty.GetExpForLevel(0), 100000);
  EXPECT_EQ(empty.GetExpForLevel(40), 100000);
}

// skinsNumber holds rising thresholds and incomeBonus the bonus at the same index. A threshold
// counts as reached at equality: 4 skins stay on step 0, 5 skins take step 1, and 12 skins take
// the last step.
TEST(SkinsBonusDataTest, CurrentBonusTakesHighestStepReached) {
  SkinsBonusData bonus;
  bonus.skinsNumber = {0, 5, 10};
  bonus.incomeBonus = {0.0f, 0.1f, 0.2f};
  EXPECT_FLOAT_EQ(bonus.GetCurrentBonus(4), 0.0f);
  EXPECT_FLOAT_EQ(bonus.GetCurrentBonus(5), 0.1f);
  EXPECT_FLOAT_EQ(bonus.GetCurrentBonus(12), 0.2f);
  EXPECT_FLOAT_EQ(bonus.GetCurrentBonus(-3), 0.0f);  // below every step: the first bonus

  EXPECT_EQ(bonus.GetNextSkinsNumber(0), 5);
  // Seven skins have passed the step at 5, so the next goal is 10.
  EXPECT_EQ(bonus.GetNextSkinsNumber(7), 10);
  EXPECT_EQ(bonus.GetNextSkinsNumber(30), 10);  // at the last step, the last step itself
}

// The two lists come from content and may differ in length, so an index found in one must be
// checked against the other. Empty lists answer 0.
TEST(SkinsBonusDataTest, ShortOrEmptyTablesDoNotReadPastTheirEnd) {
  SkinsBonusData bonus;
  EXPECT_FLOAT_EQ(bonus.GetCurrentBonus(3), 0.0f);
  EXPECT_EQ(bonus.GetNextSkinsNumber(3), 0);
  bonus.skinsNumber = {0, 5, 10};
  bonus.incomeBonus = {0.0f, 0.1f};  // one bonus short
  // Twelve skins reach index 2, but only two bonuses exist, so the last one present is used.
  EXPECT_FLOAT_EQ(bonus.GetCurrentBonus(12), 0.1f);
  bonus.skinsNumber = {4};
  EXPECT_EQ(bonus.GetNextSkinsNumber(9), 4);
}

TEST(SkinDataTest, HardPriceByQualityAndNames) {
  // Indexed by the quality value, so it needs kQualityCount entries. The prices do not rise
  // throughout: q5 costs 100 and q6 drops to 70.
  const int expected[] = {5, 15, 35, 60, 100, 70, 80, 90, 100};
  for (int q = 0; q < kQualityCount; ++q) {
    SkinData s;
    s.quality = static_cast<Quality>(q);
    Price p = s.GetHardPrice();
    EXPECT_EQ(p.priceType, MoneyType::Hard);
    EXPECT_EQ(p.priceValue, expected[q]) << "q" << q + 1;
  }
  SkinData outside;
  // A value outside the price table costs 0 and is not used as an index.
  outside.quality = static_cast<Quality>(12);
  EXPECT_EQ(outside.GetHardPrice().priceValue, 0);

  SkinData s;
  s.id = 12;
  s.quality = Quality::q3;
  // The prefix counts qualities from 1, so the enum value 2 is written as q3.
  EXPECT_EQ(s.analyticsName(), "q3_12");
  // An empty translate function is allowed and gives an empty name. It must not be called, as
  // calling an empty std::function throws.
  EXPECT_EQ(s.skinName({}), "");  // texts not loaded yet
  EXPECT_EQ(s.skinName([](const std::string& key) { return "<" + key + ">"; }), "<skin_name_12>");
  EXPECT_FALSE(s.isFacebookItem());
  s.id = 3;
  EXPECT_TRUE(s.isFacebookItem());
}

// Builds a small GameData through the real Init, so the lookups under test are the ones that
// start-up makes.
class GameDataLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ids have gaps, so a lookup by list position would not pass for one by id. Skins 1 and 9
    // are q1, and skin 7 is the only q2.
    for (int id : {1, 7, 9}) {
      SkinData s;
      s.id = id;
      s.prefab = "Hero_" + std::to_string(id);
      s.icon = "icon_" + std::to_string(id);
      s.quality = id == 7 ? Quality::q2 : Quality::q1;
      data.Skins.push_back(s);
    }
    AppStoreProduct p;
    p.id = "noads";
    // Differs from the id, so that the tests can tell the two product lookups apart.
    p.androidId = "store.noads";
    data.AppStoreData.products.push_back(p);
    // Init reads the products from their text asset, so the record built above is written out as
    // JSON here. An empty object is enough for bot names and perks, whereas a missing asset would
    // stop Init.
    text = datatest::MemoryText({{"Data/Levels", R"({"expForLevel":[100,200]})"},
                                {"Data/AppStoreData", eng::ToJsonText(data.AppStoreData)},
                                {"Data/BotNames", "{}"},
                                {"Data/DailyQuestsData", R"({"QuestsDaily":[{"id":4,"questType":2,"targetNumber":5}]})"},
                                {"Data/PerksData", "{}"}});
    eng::LogCapture quiet;
    data.Init(text);
  }
  GameData data;
  TextSource text;
  // As a member it is constructed before SetUp runs, so the pool requests made by Init there
  // already go to it.
  datatest::PoolRecorder pools;
};

TEST_F(GameDataLookupTest, UnknownSkinLogsAndAnswersEmptyRecord) {
  eng::LogCapture log;
  EXPECT_EQ(data.GetSkin(7).id, 7);
  EXPECT_EQ(data.GetIconBySkin(9), "icon_9");
  // Checked before the failing lookup, to show that successful lookups log nothing.
  EXPECT_TRUE(log.Lines().empty());

  // A miss still gives a valid reference, to an empty record with id 0. Callers that must know
  // about a miss have to check the id.
  const SkinData& missing = data.GetSkin(42);
  EXPECT_EQ(missing.id, 0);
  EXPECT_TRUE(missing.prefab.empty());
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "not found skin data42"));
}

TEST_F(GameDataLookupTest, RandomSkinByQualityStaysInsideQuality) {
  std::vector<int> ids;
  // The source of random numbers gets the size of the quality's list and returns an index. Picks 0
  // and 1 therefore walk the q1 list in asset order: skin 1, then skin 9.
  for (int pick = 0; pick < 2; ++pick)
    ids.push_back(data.GetRandomSkinByQuality(Quality::q1, [pick](int n) { return pick % n; }).id);
  EXPECT_EQ(ids, (std::vector<int>{1, 9}));
  EXPECT_EQ(data.GetRandomSkinByQuality(Quality::q2, [](int n) { return n - 1; }).id, 7);

  // With the game's own source every draw stays inside the quality.
  eng::Random::InitState(7);
  // The fixed seed set above makes these draws the same on each run.
  for (int i = 0; i < 20; ++i) {
    int id = data.GetRandomSkinByQuality(Quality::q1).id;
    EXPECT_TRUE(id == 1 || id == 9) << id;
  }

  eng::LogCapture log;
  // No skin has q5, so there is nothing to index. The answer is the empty record and an error that
  // names the quality.
  EXPECT_EQ(data.GetRandomSkinByQuality(Quality::q5, [](int) { return 0; }).id, 0);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "q5"));
}

TEST_F(GameDataLookupTest, QuestAndStoreLookups) {
  ASSERT_NE(data.GetDailyQuest(4), nullptr);
  EXPECT_EQ(data.GetDailyQuest(4)->targetNumber, 5);
  eng::LogCapture log;
  // Quests and products answer a miss with a null pointer, unlike GetSkin, so callers must check
  // before they read.
  EXPECT_EQ(data.GetDailyQuest(5), nullptr);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "not found daily quest5"));

  ASSERT_NE(data.GetAppStoreProductById("noads"), nullptr);
  EXPECT_EQ(data.GetAppStoreProductById("gems"), nullptr);
  // Both lookups must lead to the same record, not to equal copies, so the pointers are compared.
  EXPECT_EQ(data.GetAppStoreProductByPlatformId("store.noads"), data.GetAppStoreProductById("noads"));
  // The plain id is not accepted as a platform id. Here the platform lookup goes by androidId.
  EXPECT_EQ(data.GetAppStoreProductByPlatformId("noads"), nullptr);
}

TEST(TrophyRoadTest, CheckLinesCountArenasOfAllLeagues) {
  WorldsData worlds;
  for (int l = 0; l < 3; ++l) {
    LeagueData league;
    for (int w = 1; w <= 5; ++w) {
      WorldData world;
      // World ids repeat in each league, so the count must not treat equal ids as one world. The
      // total is 3 leagues * 5 worlds * 5 arenas = 75.
      world.id = w;
      world.arenas.resize(5);
      league.worlds.push_back(world);
    }
    worlds.leagues.push_back(league);
  }
  TrophyRoadData road;
  // One reward short of the 75 arenas, while the vip list matches exactly, so one call shows both
  // outcomes.
  road.freeRewards.resize(74);
  road.vipRewards.resize(75);
  eng::LogCapture log;
  road.CheckRewardsNumber(worlds);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Free rewards check error 74/75"));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Info, "Vip rewards check complete"));
  // Each reward list logs one outcome, so the opposite line must be absent for both.
  EXPECT_FALSE(log.Contains("Free rewards check complete"));
  EXPECT_FALSE(log.Contains("Vip rewards check error"));
}

TEST(CaseRewardTest, WeightedChoiceSkipsZeroWeightsAndRoundsDown) {
  // An empty list has no index to give and answers -1, while a list whose weights are all 0 falls
  // back to index 0.
  EXPECT_EQ(ChooseWeightedIndex({}, [](int) { return 0; }), -1);
  EXPECT_EQ(ChooseWeightedIndex({0, 0, 0}, [](int) { return 0; }), 0);
  // Weights 0, 3, 0, 2: draws 0..2 give item 1, draws 3..4 item 3; never a weight-0 item.
  std::vector<int> weights{0, 3, 0, 2};
  for (int draw = 0; draw < 5; ++draw)
    EXPECT_EQ(ChooseWeightedIndex(weights, [draw](int total) {
                // The draw is asked for with the sum of the weights, 0 + 3 + 0 + 2 = 5, and must
                // return a value from 0 to 4.
                EXPECT_EQ(total, 5);
                return draw;
              }),
              draw < 3 ? 1 : 3);

  CaseReward c;
  c.type = RewardType::MoneySoft;
  c.valueInt = 4;
  c.ValueMin = 100;
  c.ValueMax = 300;
  c.Round = 50;
  // The span is 300 - 100 = 200 and the lambda returns 199, the highest draw, so ValueMax itself
  // is never reached. Rounding goes down to a multiple of Round.
  Reward r = c.InitializeReward([](int span) { return span - 1; });  // 299 -> 250
  EXPECT_EQ(r.number, 250);
  // valueInt passes through unchanged; only number is drawn.
  EXPECT_EQ(r.valueInt, 4);
  c.ValueMax = 100;  // empty range: ValueMin itself
  EXPECT_EQ(c.InitializeReward([](int) { return 7; }).number, 100);
}

// The two lists hold different reward types, so the type of the result shows which list was used.
// Init is not needed, as the draw reads CaseSettings directly.
TEST(CaseRewardTest, GameDataDrawsFromTheTableOfTheType) {
  GameData data;
  CaseReward soft;
  soft.type = RewardType::MoneySoft;
  soft.Weight = 1;
  soft.ValueMin = soft.ValueMax = 10;
  CaseReward hard = soft;
  hard.type = RewardType::MoneyHard;
  data.CaseSettings.GeneralRewards = {soft};
  data.CaseSettings.MoneyRewards = {hard};
  EXPECT_EQ(data.GetRandomCaseReward(CaseRewardType::General, [](int) { return 0; }).type, RewardType::MoneySoft);
  EXPECT_EQ(data.GetRandomCaseReward(CaseRewardType::Money, [](int) { return 0; }).type, RewardType::MoneyHard);
  eng::LogCapture log;
  // A case type without a list is a fatal error and not an empty reward.
  EXPECT_THROW(data.GetRandomCaseReward(static_cast<CaseRewardType>(5), [](int) { return 0; }), eng::FatalError);
  EXPECT_TRUE(log.Contains("NO REWARD FOR THE TYPE 5"));
}

TEST(CaseRewardTest, TheDailyCaseDrawsByWeightAndNothingFromAnEmptyList) {
  CaseSettings c;
  // With no entries there is nothing to point to, so callers must be ready for null.
  EXPECT_EQ(c.GetDailyCaseReward([](int) { return 0; }), nullptr);
  CaseReward never, soft, hard;
  never.type = RewardType::Key1;  // weight 0: never drawn
  soft.type = RewardType::MoneySoft;
  soft.Weight = 3;
  hard.type = RewardType::MoneyHard;
  hard.Weight = 1;
  c.DailyCaseRewards = {never, soft, hard};
  // The draw counts over the positive weights only: 0..2 is the soft entry, 3 the hard one.
  struct Case {
    int draw;
    RewardType type;
  } cases[] = {{0, RewardType::MoneySoft}, {2, RewardType::MoneySoft}, {3, RewardType::MoneyHard}};
  for (const Case& k : cases) {
    int asked = 0;
    // Keeps the count that was asked for, so that the total weight of 3 + 1 = 4 can be checked
    // after the call.
    const CaseReward* r = c.GetDailyCaseReward([&](int count) {
      asked = count;
      return k.draw;
    });
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->type, k.type) << "draw " << k.draw;
    EXPECT_EQ(asked, 4);
    // The result points into DailyCaseRewards, so changing that list can leave the pointer
    // dangling. The entry with weight 0 keeps index 0, which puts soft at 1 and hard at 2.
    EXPECT_EQ(r, &c.DailyCaseRewards[k.type == RewardType::MoneySoft ? 1 : 2]);  // the entry itself
  }
  // The shipped table draws.
  std::optional<std::string> text = datatest::ShippedText()("Data/GameData");
  // Needs the source tree at run time, since the asset is read from under KV_SOURCE_DIR.
  ASSERT_TRUE(text);
  GameData shipped;
  std::string error;
  ASSERT_TRUE(eng::JsonTryReadText(*text, shipped, &error)) << error;
  // Uses the default random source, so only the fact that something is drawn can be checked, not
  // which entry.
  EXPECT_NE(shipped.CaseSettings.GetDailyCaseReward(), nullptr);
}

TEST(GameSettingsTest, TextKeysAndQualityColours) {
  // The enum counts from 0 and the text keys from 1, so q7 with the value 6 gives quality_7.
  EXPECT_EQ(GameSettings::GetQualityLocalization(Quality::q1), "quality_1");
  EXPECT_EQ(GameSettings::GetQualityLocalization(Quality::q7), "quality_7");
  EXPECT_EQ(GameSettings::GetLeagueLocalizationKey(0), "bronze_league_name");
  EXPECT_EQ(GameSettings::GetLeagueLocalizationKey(2), "gold_league_name");
  auto translate = [](const std::string& key) { return "T:" + key; };
  EXPECT_EQ(GameSettings::GetLeagueLocalization(1, translate), "T:silver_league_name");
  // Only leagues 0 to 2 have a name. Outside that range the answer is empty, without the "T:" that
  // a translated key would carry.
  EXPECT_EQ(GameSettings::GetLeagueLocalization(3, translate), "");
  EXPECT_EQ(GameSettings::GetLeagueLocalization(-1, translate), "");

  GameSettings s;
  s.Icons.Quality3Color = eng::Color(0, 0, 1);
  EXPECT_EQ(s.GetQualityColor(Quality::q3), eng::Color(0, 0, 1));
  EXPECT_EQ(s.GetQualityColor(Quality::q7), eng::Color::white());
  s.AndroidStoreLink = "a";
  s.ItuneStoreLink = "i";
  EXPECT_EQ(s.AppStoreLink(true), "a");
  EXPECT_EQ(s.AppStoreLink(false), "i");
}

// Goes through each perk type, so a new type that gains or loses a text shows up here. The types
// left out are 0, 6 to 10, 14, 16 and anything above 30.
TEST(GameSettingsTest, PerkFeatureTextsExistExactlyForEquipmentPerks) {
  std::vector<int> withText;
  for (int t = 0; t < kPerkTypeCount; ++t)
    if (GameSettings::NeedPerkFeatureDescription(static_cast<PerkType>(t))) withText.push_back(t);
  std::vector<int> expected{1, 2, 3, 4, 5, 11, 12, 13, 15};
  for (int t = 17; t <= 30; ++t) expected.push_back(t);
  EXPECT_EQ(withText, expected);
  EXPECT_EQ(GameSettings::GetPerkFeatureName(PerkType::BonusExp), "equip_bonus_exp_bonus");
  // Two perk types share one text key on purpose of the lookup, so a key does not lead back to a
  // single type.
  EXPECT_EQ(GameSettings::GetPerkFeatureName(PerkType::BonusInGameExp), "equip_bonus_exp_bonus");
  EXPECT_EQ(GameSettings::GetPerkFeatureName(PerkType::LowerDamageFromPoison), "equip_bonus_blockdamage_poison");
  EXPECT_EQ(GameSettings::GetPerkFeatureName(PerkType::CandyPoison), "");
}

TEST(KillEffectSettingsTest, KeysColoursAndRepeatedType) {
  KillEffectSettings k;
  k.colors = {{EffectType::DoubleKill, DataColor(1, 0, 0)}, {EffectType::Poison, DataColor(0, 1, 0)}};
  k.Init();
  EXPECT_EQ(k.GetKey(EffectType::MegaKill), "megakill");
  EXPECT_EQ(k.GetKey(EffectType::Bullseye), "bullseye");
  EXPECT_EQ(k.GetColor(EffectType::Poison), eng::Color(0, 1, 0));
  {
    eng::LogCapture log;
    // Keys and colours are separate lookups: Poison has a colour but no key. Each miss logs one
    // line and gives a fallback, an empty key or white, which makes the two lines counted below.
    EXPECT_EQ(k.GetKey(EffectType::Poison), "");
    EXPECT_EQ(k.GetColor(EffectType::Butcher), eng::Color::white());
    EXPECT_EQ(log.Lines().size(), 2u);
  }
  k.colors.push_back({EffectType::DoubleKill, DataColor(0, 0, 1)});
  eng::LogCapture log;
  // A repeated effect type stops Init, unlike a repeated quest icon. The new lookup must be
  // complete before it replaces the old one, so DoubleKill stays red and does not turn blue.
  EXPECT_THROW(k.Init(), eng::FatalError);
  EXPECT_EQ(k.GetColor(EffectType::DoubleKill), eng::Color(1, 0, 0));  // the old lookup stays
}

TEST(WeaponsDataTest, InitSortsByUnlockLevelAndBuildsLookups) {
  WeaponsData w;
  // The unlock levels are out of order (3, 0, 5), so the test can see the sorting.
  for (auto [id, lock, q] : {std::tuple{10, 3, Quality::q2}, {11, 0, Quality::q1}, {12, 5, Quality::q2}}) {
    WeaponData d;
    d.id = id;
    d.levelLock = lock;
    d.quality = q;
    w.Weapons.push_back(d);
    WeaponView v;
    v.id = id;
    v.prefab = "W" + std::to_string(id);
    // Weapon 12 has no bullet prefab, and so no bullet pool may be requested for it.
    v.bulletPrefab = id == 12 ? "" : "B" + std::to_string(id);
    w.Views.push_back(v);
  }
  datatest::PoolRecorder pools;
  w.Init();
  std::vector<int> locks;
  for (const WeaponData& d : w.Weapons) locks.push_back(d.levelLock);
  // Init reorders the Weapons list itself, so an index into it taken before Init may point to
  // another weapon afterwards.
  EXPECT_EQ(locks, (std::vector<int>{0, 3, 5}));
  ASSERT_EQ(w.itemsByQuality.at(Quality::q2).size(), 2u);
  EXPECT_EQ(w.itemsByQuality.at(Quality::q2)[0].id, 10);
  // at() throws for a missing key, so this also shows that a quality without weapons still has an
  // empty list.
  EXPECT_TRUE(w.itemsByQuality.at(Quality::q5).empty());
  // The requests follow the order of Views, not the sorted weapons: W10 comes before W11 although
  // it unlocks later. A view asks for 3 and its bullet for 20.
  EXPECT_EQ(pools.requests, (std::vector<std::pair<std::string, int>>{
                                {"W10", 3}, {"B10", 20}, {"W11", 3}, {"B11", 20}, {"W12", 3}}));
  // The q2 list holds weapons 10 and 12, so the last index gives 12.
  EXPECT_EQ(w.GetRandomWeaponByQuality(Quality::q2, [](int n) { return n - 1; }).id, 12);

  eng::LogCapture log;
  EXPECT_EQ(w.GetWeapon(999).id, 0);
  EXPECT_EQ(w.GetView(998).id, 0);
  EXPECT_EQ(log.Count("not found weapon data999"), 1);
  EXPECT_EQ(log.Count("not found weapon view998"), 1);
  EXPECT_EQ(w.GetRandomWeaponByQuality(Quality::q4, [](int) { return 0; }).id, 0);
}

TEST(WeaponsDataTest, BrokenTableStopsAndKeepsThePreviousBuild) {
  WeaponsData w;
  WeaponData d;
  d.id = 5;
  w.Weapons = {d};
  // Gives the lookups a good state to keep. It also shows that a weapon without a view is
  // accepted.
  w.Init();
  struct Case {
    const char* name;
    std::function<void(WeaponsData&)> breakIt;
    const char* message;
  };
  std::vector<Case> cases = {
      {"duplicate weapon", [](WeaponsData& x) { x.Weapons.push_back(x.Weapons[0]); }, "weapon id 5 occurs twice"},
      {"quality above q5",
       [](WeaponsData& x) {
         WeaponData q6;
         q6.id = 6;
         q6.quality = Quality::q6;
         x.Weapons.push_back(q6);
       },
       "outside q1..q5"},
      {"duplicate view",
       [](WeaponsData& x) {
         WeaponView v;
         v.id = 5;
         x.Views = {v, v};
       },
       "weapon view id 5 occurs twice"},
  };
  for (const Case& c : cases) {
    // Each case works on its own copy, built lookups included, so that one break cannot leak into
    // the next.
    WeaponsData broken = w;
    c.breakIt(broken);
    eng::LogCapture log;
    EXPECT_THROW(broken.Init(), eng::FatalError) << c.name;
    EXPECT_TRUE(log.Contains(c.message)) << c.name << ": " << log.Text();
    // The duplicate and quality cases have two entries in Weapons by now, so a size of 1 shows
    // that the lookup was not rebuilt from them.
    EXPECT_EQ(broken.weapons.size(), 1u) << c.name;
  }
}

TEST(WeaponsDataTest, TextKeysAndHardPrice) {
  WeaponData d;
  d.id = 24;
  d.quality = Quality::q2;
  EXPECT_EQ(d.itemName(), "equip_weapon_name_24");
  EXPECT_EQ(d.analyticsName(), "q2_24");
  EXPECT_EQ(d.GetHardPrice().priceValue, 25);
  d.quality = Quality::q4;
  // At q4 this weapon has no hard price and the answer is 0, so callers must not read 0 as a real
  // price.
  EXPECT_EQ(d.GetHardPrice().priceValue, 0);
  d.levelLock = 3;
  EXPECT_TRUE(d.LevelLocked(2));
  // The lock opens at the level itself: with levelLock 3, level 2 is locked and level 3 is not.
  EXPECT_FALSE(d.LevelLocked(3));
  // The key ends in the enumerator name in lower case with its spelling kept, so the localisation
  // texts must use the same spelling.
  EXPECT_EQ(BulletTypesData::GetLocalization(BulletType::TrippleCone), "bullet_type_tripplecone");
  EXPECT_EQ(WeaponAbilitiesData::GetLocalization(WeaponAbilityType::GiftToEveryone), "ability_type_gifttoeveryone");
}

}  // namespace
}  // namespace Kelvane
