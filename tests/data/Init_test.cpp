// Building the game data at start-up: text assets, perk references, pools and scene checks;
// content that breaks its rules stops start-up and leaves the data as they were; a second
// start-up in the same process builds the same lookups again.
#include <gtest/gtest.h>

#include "data/GameData.h"
#include "data/GameSettings.h"
#include "platform/engine/Log.h"
#include "tests/data/DataTestSupport.h"

namespace Kelvane {
namespace {

// In this table each id equals its type, so a reference by either one reaches the same record. The
// position in upgrades is the perk level: perk 18 at level 1 gives 1.2.
const char* kPerks = R"({"Perks":[
  {"id":0,"type":0,"upgrades":[0]},
  {"id":5,"type":5,"upgrades":[0,0.5]},
  {"id":18,"type":18,"upgrades":[1,1.2]}]})";

// The numbers here are enum values that count from 0, so quality 2 is Quality::q3. Skins 1 and 3
// share a prefab, and skins 2 and 3 share a quality. Skin 2 names one perk by id and the other by
// type. Two arenas stand against two free rewards and one vip reward, which makes only the vip
// check fail.
const char* kGameData = R"({
  "Skins":[
    {"id":1,"prefab":"Hero_A","quality":0},
    {"id":2,"prefab":"Hero_B","quality":2,"perks":[{"perk":{"id":18},"level":1},{"perk":{"type":5},"level":2}]},
    {"id":3,"prefab":"Hero_A","quality":2}],
  "PlayerIcons":[{"iconId":1,"sprite":"p1"},{"iconId":2,"sprite":"p2"}],
  "Worlds":{"leagues":[{"worlds":[{"id":1,"arenas":[
    {"id":1,"availableScenes":["Arena_A"]},{"id":2,"unlockArenaId":1,"availableScenes":["Nowhere","Arena_B"]}]}]}]},
  "Equip":{"defaultWeaponId":1,"defaultArmor":{"id":1,"type":2},"items":[
    {"id":1,"type":2,"quality":0},
    {"id":4,"type":1,"quality":3,"bonusStats":{"perks":[{"perk":{"id":5},"level":1}]}}]},
  "TrophyRoad":{"freeRewards":[{"type":0,"number":10},{"type":0,"number":20}],"vipRewards":[{"type":1,"number":1}]}
})";

// Returns a fresh map on each call, so a broken case can erase or overwrite an asset without
// touching the other tests.
std::map<std::string, std::string> textAssets() {
  return {{"Data/Levels", R"({"expForLevel":[100,250,450]})"},
          {"Data/AppStoreData", R"({"products":[{"id":"noads","rewards":[{"type":1,"number":5},{"type":14}]}]})"},
          {"Data/BotNames", R"({"namesDefault":["Ann"],"namesJP":["ハナ"],"namesKR":["하나"]})"},
          {"Data/DailyQuestsData", R"({"QuestsDaily":[{"id":1,"questType":0,"targetNumber":10,"progressPoints":20},
                                                     {"id":2,"questType":2,"targetNumber":3,"progressPoints":60}]})"},
          {"Data/PerksData", kPerks}};
}

// Uses EXPECT and not ASSERT because a fatal gtest assertion cannot be used in a function that
// returns a value. After a failed parse the caller still gets a record, and the logged error tells
// why.
GameData parseGameData(const std::string& text = kGameData) {
  GameData data;
  std::string error;
  EXPECT_TRUE(eng::JsonTryReadText(text, data, &error)) << error;
  return data;
}

// Only the id is set, as in an asset that names a perk by id. Init has to find the rest in the
// perk table.
PerkData perkRef(int id) {
  PerkData ref;
  ref.id = id;
  return ref;
}

// rfind with start 0 can match only at the beginning of the name, so "Arena_B" is known and
// "Nowhere" is not.
bool knownScene(const std::string& name) { return name.rfind("Arena_", 0) == 0; }

// The recorder is a fixture member, so it is in place before the test body calls Init and gives
// the maker back after the body ends.
class GameDataInitTest : public ::testing::Test {
 protected:
  datatest::PoolRecorder pools;
};

TEST_F(GameDataInitTest, BuildsLookupsFromTextAssets) {
  GameData data = parseGameData();
  // The capture has to start before Init, because the scene and reward lines checked at the end
  // are logged while Init runs.
  eng::LogCapture log;
  data.Init(datatest::MemoryText(textAssets()), knownScene);

  // The table holds levels 0 to 2. Level 3 is the first one past it: 450 + 500 = 950.
  EXPECT_EQ(data.Levels.GetExpForLevel(3), 950);
  EXPECT_EQ(data.BotNames.namesJP, (std::vector<std::string>{"ハナ"}));
  ASSERT_NE(data.GetAppStoreProductById("noads"), nullptr);
  EXPECT_EQ(data.GetAppStoreProductById("noads")->rewards[1].type, RewardType::NoAds);
  EXPECT_EQ(data.GetDailyQuest(2)->questType, QuestType::q_make_n_kills);
  EXPECT_EQ(data.playerIcons.size(), 2u);
  // There is one entry for each of q1 to q9, including those no skin uses, so at() finds a list
  // for any valid quality.
  EXPECT_EQ(data.skinsByQuality.size(), 9u);
  // Stops the test on a wrong size, since the next line reads index 1.
  ASSERT_EQ(data.skinsByQuality.at(Quality::q3).size(), 2u);
  EXPECT_EQ(data.skinsByQuality.at(Quality::q3)[1].id, 3);  // asset order

  // Perk references resolve into the full records of the perk table.
  const SkinData& skin = data.GetSkin(2);
  ASSERT_EQ(skin.perks.size(), 2u);
  EXPECT_EQ(skin.perks[0].perk.type, PerkType::Damage);
  EXPECT_FLOAT_EQ(skin.perks[0].perk.ValueByUpgradeFloat(1), 1.2f);
  // The asset gave this reference only type 5, so the id must come from the resolved record.
  EXPECT_EQ(skin.perks[1].perk.id, 5);  // named by type
  // The lookup takes the id together with the type. Item 4 has type 1 in the asset, which is the r
  // passed here.
  const EquipItemData* ring = data.Equip.GetItem(4, PlayerEquipmentItemType::r);
  ASSERT_NE(ring, nullptr);
  ASSERT_TRUE(ring->bonusStats.perks.has_value());
  EXPECT_EQ((*ring->bonusStats.perks)[0].perk.type, PerkType::MoveSpeed);
  EXPECT_EQ(data.Equip.itemsByTypeAndQuality.at(PlayerEquipmentItemType::r).at(Quality::q4).size(), 1u);

  // One pool of 3 per skin, in skin order (a shared model is asked for again; the pool keeps one).
  EXPECT_EQ(pools.requests, (std::vector<std::pair<std::string, int>>{{"Hero_A", 3}, {"Hero_B", 3}, {"Hero_A", 3}}));

  // Arena 2 lists one unknown scene and one known scene. Only the unknown one is logged, and
  // start-up goes on.
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Scene not available Nowhere"));
  EXPECT_FALSE(log.Contains("Scene not available Arena_B"));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Info, "Free rewards check complete"));
  // The second number is the arena count: one vip reward for two arenas gives 1/2, while the two
  // free rewards match it.
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Vip rewards check error 1/2"));
}

// Init must replace its lookups and not add to them. If the old entries stayed, the second run
// would meet skin id 1 again and stop as it does for a real duplicate.
TEST_F(GameDataInitTest, SecondInitInTheSameProcessRebuildsFromEmpty) {
  GameData data = parseGameData();
  TextSource text = datatest::MemoryText(textAssets());
  {
    eng::LogCapture quiet;
    data.Init(text, knownScene);
    data.Init(text, knownScene);  // no duplicate-key stop the second time
  }
  EXPECT_EQ(data.skins.size(), 3u);
  // Still skins 2 and 3. Lists that were appended to would hold four entries here.
  EXPECT_EQ(data.skinsByQuality.at(Quality::q3).size(), 2u);
  EXPECT_EQ(data.questsDaily.size(), 2u);
  EXPECT_EQ(data.Equip.itemsByQuality.at(Quality::q1).size(), 1u);
  // The second Init meets references that the first one has already resolved, and must resolve
  // them to the same record.
  EXPECT_EQ(data.GetSkin(2).perks[0].perk.type, PerkType::Damage);
}

// One way to break the content. breakIt may change the parsed data, the text assets or both, and
// message is a part of the error line that Init must log before it stops.
struct BrokenCase {
  const char* name;
  std::function<void(GameData&, std::map<std::string, std::string>&)> breakIt;
  const char* message;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of BrokenCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class GameDataBrokenContentTest : public ::testing::TestWithParam<BrokenCase> {};

// Runs one good Init, breaks the content, then runs Init again on the same object. The good run
// comes first so that there are lookups to lose if the failing run changes anything.
TEST_P(GameDataBrokenContentTest, StopsStartUpAndChangesNothing) {
  const BrokenCase& c = GetParam();
  datatest::PoolRecorder pools;
  GameData data = parseGameData();
  {
    eng::LogCapture quiet;
    data.Init(datatest::MemoryText(textAssets()), knownScene);
  }
  // Drops the requests of the good run, so that the empty list expected below speaks for the
  // failing run alone.
  pools.requests.clear();
  auto assets = textAssets();
  // The break is applied to data that are already built. The duplicate-skin case, for example,
  // leaves four entries in Skins while the skins lookup still holds three.
  c.breakIt(data, assets);
  eng::LogCapture log;
  EXPECT_THROW(data.Init(datatest::MemoryText(assets), knownScene), eng::FatalError);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, c.message)) << log.Text();
  // Nothing half-built: the lookups of the previous start-up stay, no pools were asked for.
  EXPECT_EQ(data.skins.size(), 3u);
  EXPECT_EQ(data.questsDaily.size(), 2u);
  EXPECT_EQ(data.Levels.expForLevel.size(), 3u);
  // Pools may be asked for only after every rule has passed, because a request cannot be taken
  // back when a later check throws.
  EXPECT_TRUE(pools.requests.empty());
  // The reward check lines also belong after the rules, so a stopped start-up must not log them.
  EXPECT_FALSE(log.Contains("rewards check"));
}

// Skin qualities run from 0 to 8, so 9 and -1 lie just outside either end, while equipment ends at
// q5 and q6 is the first one refused. The last argument turns each case name into a test name, so
// names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, GameDataBrokenContentTest,
    ::testing::Values(
        BrokenCase{"duplicate_skin_id", [](GameData& d, auto&) { d.Skins.push_back(d.Skins[0]); },
                   "skin id 1 occurs twice"},
        BrokenCase{"skin_quality_out_of_range", [](GameData& d, auto&) { d.Skins[1].quality = static_cast<Quality>(9); },
                   "outside q1..q9"},
        BrokenCase{"negative_skin_quality", [](GameData& d, auto&) { d.Skins[0].quality = static_cast<Quality>(-1); },
                   "outside q1..q9"},
        BrokenCase{"missing_levels", [](GameData&, auto& a) { a.erase("Data/Levels"); },
                   "Static data missing: Data/Levels"},
        BrokenCase{"unparsable_bot_names", [](GameData&, auto& a) { a["Data/BotNames"] = "{\"namesDefault\": [1,"; },
                   "Static data broken: Data/BotNames"},
        BrokenCase{"wrong_type_in_quests",
                   [](GameData&, auto& a) { a["Data/DailyQuestsData"] = R"({"QuestsDaily":[{"id":"one"}]})"; },
                   "Static data broken: Data/DailyQuestsData"},
        BrokenCase{"missing_perks", [](GameData&, auto& a) { a.erase("Data/PerksData"); },
                   "Static data missing: Data/PerksData"},
        BrokenCase{"duplicate_perk_type",
                   [](GameData&, auto& a) { a["Data/PerksData"] = R"({"Perks":[{"id":1,"type":3},{"id":2,"type":3}]})"; },
                   "perk type 3 occurs twice"},
        BrokenCase{"duplicate_quest_id",
                   [](GameData&, auto& a) {
                     // The two quests differ in questType and still clash, because the id alone is
                     // the key.
                     a["Data/DailyQuestsData"] = R"({"QuestsDaily":[{"id":7},{"id":7,"questType":1}]})";
                   },
                   "daily quest id 7 occurs twice"},
        BrokenCase{"duplicate_icon_id", [](GameData& d, auto&) { d.PlayerIcons.push_back(d.PlayerIcons[0]); },
                   "player icon id 1 occurs twice"},
        BrokenCase{"unknown_skin_perk", [](GameData& d, auto&) { d.Skins[0].perks = {SkinPerk{perkRef(77), 1}}; },
                   "skin 1 refers to unknown perk 77"},
        BrokenCase{"unknown_item_perk",
                   [](GameData& d, auto&) { d.Equip.items[0].bonusStats.perks = std::vector<EquipPerk>{{perkRef(66), 1}}; },
                   "refers to unknown perk 66"},
        BrokenCase{"item_quality_above_q5",
                   [](GameData& d, auto&) { d.Equip.items[1].quality = Quality::q6; }, "outside q1..q5"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST(WeaponsDataInitTest, WeaponPerksResolveAgainstThePerkTable) {
  PerksData perks;
  std::string error;
  ASSERT_TRUE(eng::JsonTryReadText(kPerks, perks, &error)) << error;
  // The perk table must be built before weapons.Init, which looks its references up there.
  perks.Init();
  WeaponsData weapons;
  ASSERT_TRUE(eng::JsonTryReadText(R"({"Weapons":[{"id":7,"bonusStats":{"perks":[{"perk":{"id":18},"level":2}]}}]})",
                                   weapons, &error))
      << error;
  // The copy is taken before Init, so its perk reference is still a bare id and its lookups are
  // empty.
  WeaponsData broken = weapons;
  weapons.Init(&perks);
  EXPECT_EQ((*weapons.GetWeapon(7).bonusStats.perks)[0].perk.type, PerkType::Damage);

  (*broken.Weapons[0].bonusStats.perks)[0].perk.id = 99;
  eng::LogCapture log;
  EXPECT_THROW(broken.Init(&perks), eng::FatalError);
  EXPECT_TRUE(log.Contains("Weapon 7 refers to unknown perk 99"));
  // This object never had a good Init, so leaving everything as it was means an empty lookup.
  EXPECT_TRUE(broken.weapons.empty());
}

TEST(GameSettingsInitTest, PoolsLookupsAndChestPools) {
  GameSettings s;
  // Set to true so that the check after Init can see it being switched off.
  s.DebugWithoutBots = true;
  s.Prefabs.pointPrefabs = {"Gem"};
  s.Prefabs.weaponLevelEffects = {"Lv0", "Lv1"};
  s.Prefabs.explosions = {"Boom"};
  s.Prefabs.gemPickUpFX = "GemFX";
  s.Prefabs.healthItem = "Heal";
  s.Prefabs.punchEffects = {"Punch"};
  s.Prefabs.rotatingWeapon = "Orbit";
  s.Icons.QuestIcons = {{QuestType::q_make_n_hits, "hits"}};
  s.KillEffects.colors = {{EffectType::Butcher, DataColor(1, 0, 0)}};
  WeaponsData weapons;
  WeaponData w;
  w.id = 3;
  // The weapon and the ring share a quality, so both must land in the same chest list.
  w.quality = Quality::q2;
  weapons.Weapons = {w};
  EquipmentSettings equip;
  EquipItemData ring;
  ring.id = 8;
  ring.type = PlayerEquipmentItemType::r;
  ring.quality = Quality::q2;
  equip.items = {ring};

  datatest::PoolRecorder pools;
  // Neither weapons nor equip has had its own Init called here. Their plain lists are enough to
  // fill the chest lists.
  s.Init(weapons, equip);
  EXPECT_FALSE(s.DebugWithoutBots);
  // The comparison fixes order and sizes. A list of prefabs gives one request per entry, as with
  // Lv0 and Lv1, and a single prefab gives one.
  EXPECT_EQ(pools.requests, (std::vector<std::pair<std::string, int>>{{"Gem", 300},
                                                                      {"Lv0", 2},
                                                                      {"Lv1", 2},
                                                                      {"Boom", 3},
                                                                      {"GemFX", 10},
                                                                      {"Heal", 10},
                                                                      {"Punch", 3},
                                                                      {"Orbit", 5}}));
  EXPECT_EQ(s.Icons.GetQuestIcon(QuestType::q_make_n_hits), "hits");
  EXPECT_EQ(s.Icons.GetQuestIcon(QuestType::q_make_n_kills), "");
  EXPECT_EQ(s.KillEffects.GetColor(EffectType::Butcher), eng::Color(1, 0, 0));
  const auto& q2 = s.Chests.itemsByQuality.at(Quality::q2);
  ASSERT_EQ(q2.size(), 2u);  // weapons first, then the catalogue
  EXPECT_TRUE(q2[0].weapon.has_value());
  EXPECT_EQ(q2[1].equipItem->id, 8);
  // The level is clamped to the list of two effects: -3 takes the first and 9 the last.
  EXPECT_EQ(s.Prefabs.GetWeaponEffectByLevel(-3), "Lv0");
  EXPECT_EQ(s.Prefabs.GetWeaponEffectByLevel(9), "Lv1");

  // A quest kind with two icons logs an error and keeps the first icon.
  s.Icons.QuestIcons.push_back({QuestType::q_make_n_hits, "again"});
  eng::LogCapture log;
  // Unlike a repeated id in the game data, a repeated quest icon does not stop start-up.
  EXPECT_NO_THROW(s.Init(weapons, equip));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "has two icons"));
  EXPECT_EQ(s.Icons.GetQuestIcon(QuestType::q_make_n_hits), "hits");
}

TEST(DataJsonTest, RecordsReadTheirKeysAndKeepDefaults) {
  WeaponView v;
  std::string error;
  ASSERT_TRUE(eng::JsonTryReadText(R"({"id":4,"defPosition":[1,2,3],"lobbyRotation":{"y":90},"unknown":true})", v, &error))
      << error;
  EXPECT_EQ(v.defScale, eng::Vector3(1, 1, 1));  // absent: the default
  EXPECT_EQ(v.defPosition, eng::Vector3(1, 2, 3));
  // A vector given as an object may leave out axes, and those stay 0. The array form must have all
  // three numbers, so the two-number array below fails to parse.
  EXPECT_EQ(v.lobbyRotation, eng::Vector3(0, 90, 0));
  EXPECT_FALSE(eng::JsonTryReadText(R"({"defPosition":[1,2]})", v, &error));

  UIIcons icons;
  ASSERT_TRUE(eng::JsonTryReadText(R"({"Quality1Color":"#FF0000","Quality2Color":{"g":0.5}})", icons, &error)) << error;
  EXPECT_EQ(icons.Quality1Color, eng::Color(1, 0, 0, 1));
  // Only g is given, so the other channels keep the default of 1.
  EXPECT_EQ(icons.Quality2Color, eng::Color(1, 0.5f, 1, 1));
  EXPECT_FALSE(eng::JsonTryReadText(R"({"Quality1Color":"#GG0000"})", icons, &error));

  OfferData offer;
  // The number is 2^53 + 1, which a double cannot hold. Reading it by way of a double would give
  // 9007199254740992, so this proves that integers are read as 64-bit values.
  ASSERT_TRUE(eng::JsonTryReadText(R"({"id":3,"secondsTimer":9007199254740993})", offer, &error)) << error;
  EXPECT_EQ(offer.secondsTimer, 9007199254740993LL);
  WeaponData w;
  ASSERT_TRUE(eng::JsonTryReadText(R"({"id":2})", w, &error));
  EXPECT_FLOAT_EQ(w.rotationSpeed, 700.0f);
  EquipmentSettings e;
  // An empty object is valid input and leaves each field at its default.
  ASSERT_TRUE(eng::JsonTryReadText("{}", e, &error));
  EXPECT_EQ(e.maxEquipLevel, 9);
}

}  // namespace
}  // namespace Kelvane
