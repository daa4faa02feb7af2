// The shipped content under assets/Data: it loads as start-up loads it, keeps every content rule,
// and the rule check notices each kind of break.
#include <gtest/gtest.h>

#include <climits>

#include <algorithm>

#include "data/StaticData.h"
#include "platform/engine/Log.h"
#include "platform/resources/Resources.h"
#include "tests/data/DataTestSupport.h"

namespace Kelvane {
namespace {

// Loads the shipped content through the start-up path and checks that it is sound, then breaks
// copies of it to see that the rule check reacts. The fixture keeps the loaded data and the
// start-up log in static members, which its tests read and copy before changing anything. Each
// RuleCase damages one set of copies; Validate must then name the problem and ValidateOrStop must
// throw. This scene lookup is passed to the loader and to the rule checks alike. The last test
// goes through the engine resources instead, and changes the process-wide resource root for its
// duration.
bool knownScene(const std::string& name) {
  const auto& known = ContentRules::KnownSceneNames();
  return std::find(known.begin(), known.end(), name) != known.end();
}

class ShippedContentTest : public ::testing::Test {
 protected:
  // GoogleTest runs this once per suite. ContentRuleTest inherits it, so the content is loaded
  // once for the plain tests and once more for all the rule cases together, not for each test.
  static void SetUpTestSuite() {
    datatest::PoolRecorder pools;
    // The capture has to exist before the load starts, and its text is copied out because the
    // capture itself ends with this function.
    eng::LogCapture log;
    shipped = new StaticData(LoadStaticData(datatest::ShippedText(), knownScene));
    startupLog = new std::string(log.Text());
  }
  static void TearDownTestSuite() {
    delete shipped;
    // Both pointers are owned here and reset after deletion, so the next suite's setup starts from
    // null instead of from freed memory.
    delete startupLog;
    shipped = nullptr;
    startupLog = nullptr;
  }
  // Returns the problems as a list without throwing; an empty list means that every rule holds.
  std::vector<std::string> validate(const GameData& g, const WeaponsData& w, const GameSettings& s) {
    return ContentRules::Validate(g, w, s, knownScene);
  }
  // Looks for a fragment inside any of the messages, so a rule case quotes only the telling part
  // of the text.
  static bool mentions(const std::vector<std::string>& problems, const std::string& fragment) {
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& p) { return p.find(fragment) != std::string::npos; });
  }
  static StaticData* shipped;
  static std::string* startupLog;
};
StaticData* ShippedContentTest::shipped = nullptr;
std::string* ShippedContentTest::startupLog = nullptr;

// An empty list gives an empty string. The sprite test compares against "" for that reason: a
// failure then prints the missing names.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST_F(ShippedContentTest, KeepsEveryContentRule) {
  // The list is checked first because a failure shows every broken rule at once, whereas the
  // throwing form only tells that start-up would stop.
  auto problems = validate(*shipped->gameData, *shipped->weaponsData, *shipped->gameSettings);
  EXPECT_TRUE(problems.empty()) << joined(problems);
  EXPECT_NO_THROW(ContentRules::ValidateOrStop(*shipped->gameData, *shipped->weaponsData, *shipped->gameSettings,
                                               knownScene));
}

TEST_F(ShippedContentTest, KeepsTheRulesWithEnergySwitchedOn) {
  // The change goes into a copy, as the other tests of the suite share the shipped settings.
  GameSettings s = *shipped->gameSettings;
  s.Energy.EnableEnergy = true;  // energy is stored and refills: the switch may be set
  auto problems = validate(*shipped->gameData, *shipped->weaponsData, s);
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST_F(ShippedContentTest, StartsUpWithoutErrors) {
  // These two lines prove that the reward checks ran and were logged. Without them the searches
  // for unwanted text below would also pass on an empty log.
  EXPECT_NE(startupLog->find("Free rewards check complete"), std::string::npos) << *startupLog;
  EXPECT_NE(startupLog->find("Vip rewards check complete"), std::string::npos);
  EXPECT_EQ(startupLog->find("Scene not available"), std::string::npos) << *startupLog;
  EXPECT_EQ(startupLog->find("error"), std::string::npos) << *startupLog;
}

TEST_F(ShippedContentTest, PerkReferencesAreResolvedEverywhere) {
  // A resolved reference carries the table's values; an unresolved one only its id.
  auto resolved = [](const PerkData& p) { return !p.upgrades.empty() && !p.title.empty(); };
  int seen = 0;
  auto check = [&](const PerkData& p, const std::string& owner) {
    EXPECT_TRUE(resolved(p)) << owner;
    ++seen;
  };
  for (const WeaponData& w : shipped->weaponsData->Weapons) {
    // The perk list is optional, and a weapon without one has nothing to resolve.
    if (!w.bonusStats.perks) continue;
    for (const EquipPerk& p : *w.bonusStats.perks) check(p.perk, "weapon " + std::to_string(w.id));
  }
  for (const EquipItemData& i : shipped->gameData->Equip.items) {
    if (!i.bonusStats.perks) continue;
    for (const EquipPerk& p : *i.bonusStats.perks) check(p.perk, "item " + std::to_string(i.id));
  }
  for (const auto& [id, skin] : shipped->gameData->skins)
    for (const SkinPerk& p : skin.perks) check(p.perk, "skin " + std::to_string(id));
  // Guards against a hollow pass: with no perks in the data, the loops above would check nothing
  // and still succeed.
  EXPECT_GT(seen, 10);
}

TEST_F(ShippedContentTest, CampaignShape) {
  const WorldsData& worlds = shipped->gameData->Worlds;
  // The size checks on leagues and worlds are ASSERTs because the indexing below relies on them.
  ASSERT_EQ(worlds.leagues.size(), 3u);
  for (const LeagueData& league : worlds.leagues) {
    ASSERT_EQ(league.worlds.size(), 3u);
    for (const WorldData& world : league.worlds) EXPECT_EQ(world.arenas.size(), 4u);
  }
  // 0 means that no other arena has to be finished first, so a new player can enter here.
  EXPECT_EQ(worlds.leagues[0].worlds[0].arenas[0].unlockArenaId, 0);
  // Finishing a world's last arena opens the next world, in every league.
  for (int league = 0; league < 3; ++league) {
    const auto& ws = worlds.leagues[static_cast<size_t>(league)].worlds;
    // The last world of a league has no successor and is not asked about: three worlds give two
    // steps. Writing w + 1 < size() rather than w < size() - 1 also avoids unsigned wrap-around on
    // an empty list.
    for (size_t w = 0; w + 1 < ws.size(); ++w) {
      const WorldData* next = worlds.GetUnlockedWorldByArena(league, ws[w].arenas.back().id);
      ASSERT_NE(next, nullptr);
      EXPECT_EQ(next->id, ws[w + 1].id);
    }
  }
}

TEST_F(ShippedContentTest, TemplateNamesCoverEveryReference) {
  const auto names =
      DataTemplates::AllTemplateNames(*shipped->gameData, *shipped->weaponsData, *shipped->gameSettings);
  auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  for (const SkinData& s : shipped->gameData->Skins) EXPECT_TRUE(has(s.prefab)) << s.prefab;
  for (const WeaponView& v : shipped->weaponsData->Views) {
    EXPECT_TRUE(has(v.prefab)) << v.prefab;
    EXPECT_TRUE(has(v.bulletPrefab)) << v.bulletPrefab;
  }
  const PrefabSettings& p = shipped->gameSettings->Prefabs;
  // Takes one sample from each kind of settings field; for the lists, the first entry stands for
  // the rest. Pointers avoid copying the strings.
  for (const std::string* n : {&p.healthItem, &p.rotatingWeapon, &p.gemPickUpFX, &p.PlayerPrefab, &p.BotPrefab,
                               &p.quadPowerUpEffect, &p.pointPrefabs[0], &p.explosions[0], &p.punchEffects[0],
                               &p.weaponLevelEffects[0]})
    EXPECT_TRUE(has(*n)) << *n;
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  // adjacent_find only sees neighbours, so the names are sorted first; a duplicate anywhere in the
  // list then ends up next to its twin.
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "each name once";
  EXPECT_EQ(std::count(names.begin(), names.end(), ""), 0);
}

TEST_F(ShippedContentTest, SpritesWithoutAPictureAreAWarningNotAStop) {
  const GameData& g = *shipped->gameData;
  const WeaponsData& w = *shipped->weaponsData;
  const GameSettings& s = *shipped->gameSettings;
  const auto names = DataSprites::AllSpriteNames(g, w, s);
  auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  // The samples below use back() on most lists, which shows that the collection reaches the end of
  // each one and not just its first entry. It requires those lists to be non-empty.
  const UIIcons& i = s.Icons;
  for (const std::string* n :
       {&i.SoftMoneySmall, &i.HardMoneyBig, &i.Key2Icon, &i.Energy, &i.MedkitBig, &i.ChestOpened, &i.q5Bg,
        &i.leaguesBg.back(), &i.EmptyInventoryCell, &i.QuestIcons.back().icon, &i.WorldsIcons.back().icon,
        &g.Skins.back().icon, &g.PlayerIcons.back().sprite, &w.Views.back().icon,
        &g.BulletTypes.bulletTypeSprites.back(), &g.WeaponAbilities.abilitiesSprites.back(),
        &g.Equip.items.back().icon, &g.Equip.items.back().bg, &g.Perks.Perks.back().icon, &g.Perks.Perks.back().bg})
    EXPECT_TRUE(has(*n)) << *n;
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "each name once";
  EXPECT_EQ(std::count(names.begin(), names.end(), ""), 0);

  // The resource root is shared by the whole process. The checks that follow are EXPECTs, so a
  // failed one still reaches the line that restores it.
  std::string oldRoot = eng::Resources::Root();
  // The shipped picture table covers every sprite of the data.
  eng::Resources::SetRoot(std::string(KV_SOURCE_DIR) + "/assets");
  EXPECT_EQ(joined(ContentRules::SpritesWithoutPicture(g, w, s)), "");
  // The names without a picture, in the data's order.
  auto missing = ContentRules::SpritesWithoutPicture(
      g, w, s, [](const std::string& n) { return n != "perk_none" && n != "coin_small"; });
  EXPECT_EQ(missing, (std::vector<std::string>{"coin_small", "perk_none"}));
  // Without any table: one warning line, and start-up goes on.
  eng::Resources::SetRoot(std::string(KV_SOURCE_DIR) + "/assets/Data");
  {
    eng::LogCapture log;
    EXPECT_NO_THROW(ContentRules::ValidateOrStop(g, w, s, knownScene));
    // The fragment fixes the level and the first three names, and leaves the rest of the line
    // open.
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, " sprites have no picture and are drawn as placeholders: "
                                                     "coin_small coin_big gem_small"))
        << log.Text();
    // All the missing pictures share one line; a message per sprite would raise this count.
    EXPECT_EQ(log.Count("have no picture"), 1);
  }
  eng::Resources::SetRoot(oldRoot);
}

// One way to break the content, together with the message it must cause.
struct RuleCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  // Gets all three records, since some breaks have to change two of them together.
  std::function<void(GameData&, WeaponsData&, GameSettings&)> breakIt;
  // A fragment of the expected message, not the whole text.
  const char* problem;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure;
// otherwise it would fall back to a dump of the object's bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class ContentRuleTest : public ShippedContentTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(ContentRuleTest, NoticesTheBreak) {
  const RuleCase& c = GetParam();
  // Every case starts from new copies of the intact data, so the breaks cannot add up and the
  // order of the cases does not matter.
  GameData g = *shipped->gameData;
  WeaponsData w = *shipped->weaponsData;
  GameSettings s = *shipped->gameSettings;
  c.breakIt(g, w, s);
  auto problems = validate(g, w, s);
  // Other problems may be reported too, because one break can violate several rules; the expected
  // one just has to be among them.
  EXPECT_TRUE(mentions(problems, c.problem)) << "expected \"" << c.problem << "\" in:\n" << joined(problems);
  eng::LogCapture log;
  EXPECT_THROW(ContentRules::ValidateOrStop(g, w, s, knownScene), eng::FatalError);
}

// Returns a reference, so a case writes straight into its copy of the data. It needs at least one
// league with one world.
WorldData& firstWorld(GameData& g) { return g.Worlds.leagues[0].worlds[0]; }

// Some fragments contain numbers derived from the shipped content. Three leagues of three worlds
// with four arenas make 36 arenas, so dropping one reward gives "35 free rewards for 36 arenas"
// and adding one gives "37 VIP rewards". A campaign of another size needs new texts here.
// Parameters that a case does not touch are unnamed auto&, which still converts to the
// std::function of RuleCase. The lambda at the end turns each case's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Rules, ContentRuleTest,
    ::testing::Values(
        RuleCase{"first_arena_unlocked_by_another", [](GameData& g, auto&, auto&) { firstWorld(g).arenas[0].unlockArenaId = 5; },
                 "unlockArenaId 5, expected 0"},
        RuleCase{"world_not_chained",
                 [](GameData& g, auto&, auto&) { g.Worlds.leagues[1].worlds[2].arenas[0].unlockArenaId = 0; },
                 "league 1 world 3 arena"},
        RuleCase{"arena_id_twice",
                 [](GameData& g, auto&, auto&) { firstWorld(g).arenas[2].id = firstWorld(g).arenas[1].id; },
                 "arena id used twice"},
        RuleCase{"unknown_scene", [](GameData& g, auto&, auto&) { firstWorld(g).arenas[1].availableScenes = {"Moon"}; },
                 "unknown scene \"Moon\""},
        RuleCase{"no_scene", [](GameData& g, auto&, auto&) { firstWorld(g).arenas[1].availableScenes.clear(); },
                 "names no scene"},
        RuleCase{"too_few_bots_to_beat", [](GameData& g, auto&, auto&) { firstWorld(g).arenas[3].targetBotsNumber = 1; },
                 "targetBotsNumber 1"},
        RuleCase{"start_bots_and_player_above_the_target",
                 [](GameData& g, auto&, GameSettings& s) { s.Bots.BotsNumber = firstWorld(g).arenas[0].targetBotsNumber; },
                 "must lie in 7..50"},
        RuleCase{"flat_experience_curve", [](GameData& g, auto&, auto&) { firstWorld(g).expModificator = 0; },
                 "expModificator must be above 0"},
        RuleCase{"heal_chance_above_one", [](GameData& g, auto&, auto&) { firstWorld(g).arenas[0].healDropChance = 1.5f; },
                 "healDropChance"},
        RuleCase{"two_leagues", [](GameData& g, auto&, GameSettings& s) {
                   // The bot rosters are kept per league as well, so both lists lose their last
                   // entry and stay equally long.
                   g.Worlds.leagues.pop_back();
                   s.ArenaBots.leagues.pop_back();
                 }, "expected 3 leagues, found 2"},
        RuleCase{"one_world_card", [](GameData& g, auto&, auto&) { g.Worlds.leagues[1].worlds.resize(1); },
                 "league 1: 1 worlds, at least 2 expected"},
        RuleCase{"trophy_road_short", [](GameData& g, auto&, auto&) { g.TrophyRoad.freeRewards.pop_back(); },
                 "35 free rewards for 36 arenas"},
        RuleCase{"vip_road_long", [](GameData& g, auto&, auto&) { g.TrophyRoad.vipRewards.push_back({}); },
                 "37 VIP rewards"},
        RuleCase{"fallback_weapon_missing",
                 [](GameData&, WeaponsData& w, auto&) { w.weapons.erase(24); }, "fallback weapon 24"},
        RuleCase{"default_weapon_missing", [](GameData& g, auto&, auto&) { g.Equip.defaultWeaponId = 555; },
                 "default weapon 555"},
        RuleCase{"weapon_without_sound", [](GameData&, WeaponsData& w, auto&) { w.views.begin()->second.hitBodyAudio = ""; },
                 "three sounds"},
        RuleCase{"no_q5_weapon",
                 [](GameData&, WeaponsData& w, auto&) { w.itemsByQuality[Quality::q5].clear(); }, "none of quality q5"},
        RuleCase{"skin_10_missing", [](GameData& g, auto&, auto&) { g.skins.erase(10); }, "skin 10 is missing"},
        RuleCase{"no_q4_skin_for_bots",
                 [](GameData& g, auto&, auto&) { g.skinsByQuality[Quality::q4].clear(); }, "none of quality q4"},
        RuleCase{"perk_missing", [](GameData& g, auto&, auto&) { g.Perks.PerksDic.erase(PerkType::Damage); },
                 "type 18 is missing"},
        RuleCase{"damage_perk_starts_at_zero",
                 [](GameData& g, auto&, auto&) { g.Perks.PerksDic[PerkType::Damage].upgrades[0] = 0; },
                 "type 18 starts at 0"},
        RuleCase{"reduction_perk_starts_at_zero",
                 [](GameData& g, auto&, auto&) { g.Perks.PerksDic[PerkType::LowerDamageFromWeapons].upgrades[0] = 0; },
                 "type 27 starts at 0"},
        RuleCase{"armour_1_missing",
                 [](GameData& g, auto&, auto&) {
                   // Ids are unique only together with the type, so both are compared; 91 moves
                   // the armour out of the way without shortening the list.
                   for (auto& i : g.Equip.items)
                     if (i.type == PlayerEquipmentItemType::a && i.id == 1) i.id = 91;
                 },
                 "armour 1 is missing"},
        RuleCase{"quest_kind_missing",
                 [](GameData& g, auto&, auto&) {
                   auto& q = g.DailyQuestsData.QuestsDaily;
                   // Removes every quest of this kind, because a single one left over would still
                   // satisfy the rule.
                   q.erase(std::remove_if(q.begin(), q.end(),
                                          [](const DailyQuestData& d) { return d.questType == QuestType::q_get_n_megakills; }),
                           q.end());
                 },
                 "kind 18 has no quest"},
        RuleCase{"quest_points_not_allowed",
                 [](GameData& g, auto&, auto&) { g.DailyQuestsData.QuestsDaily[0].progressPoints = 30; },
                 "progressPoints 30"},
        RuleCase{"too_few_kinds_worth_60",
                 [](GameData& g, auto&, auto&) {
                   // Kinds numbered 3 and below keep their points, so the case tests how many
                   // kinds are worth 60, not merely whether one is.
                   for (auto& q : g.DailyQuestsData.QuestsDaily)
                     if (q.progressPoints == 60 && static_cast<int>(q.questType) > 3) q.progressPoints = 45;
                 },
                 "worth 60 points"},
        RuleCase{"levels_not_ascending",
                 [](GameData& g, auto&, auto&) { g.Levels.expForLevel[10] = g.Levels.expForLevel[9]; },
                 "entry 10 does not ascend"},
        RuleCase{"bot_names_empty", [](GameData& g, auto&, auto&) { g.BotNames.namesKR.clear(); }, "namesKR is empty"},
        RuleCase{"noads_with_one_reward",
                 [](GameData& g, auto&, auto&) {
                   // The product is found by its id, so the order of the store list may change.
                   // Only its first reward stays.
                   for (auto& p : g.AppStoreData.products)
                     if (p.id == "noads") p.rewards.resize(1);
                 },
                 "\"noads\" must grant"},
        RuleCase{"vip_product_missing",
                 [](GameData& g, auto&, auto&) {
                   // Renaming keeps the product and its rewards in the list; only the lookup by
                   // "single_vip" fails.
                   for (auto& p : g.AppStoreData.products)
                     if (p.id == "single_vip") p.id = "vip";
                 },
                 "\"single_vip\" is missing"},
        RuleCase{"offer_of_unknown_product",
                 [](GameData&, auto&, GameSettings& s) { s.Offers.all[0].productId = "nothing"; },
                 "unknown store product \"nothing\""},
        RuleCase{"offer_id_past_reset_range", [](GameData&, auto&, GameSettings& s) { s.Offers.all[0].id = 100; },
                 "ids run from 0 to 99"},
        RuleCase{"chest_quality_above_q5",
                 [](GameData&, auto&, GameSettings& s) { s.Chests.chests[0].chances[0].q = Quality::q7; },
                 "outside q1..q5"},
        // The message names the quality one above its number: no overflow at the top of int.
        RuleCase{"chest_quality_int_max",
                 [](GameData&, auto&, GameSettings& s) { s.Chests.chests[0].chances[0].q = static_cast<Quality>(INT_MAX); },
                 "names quality q2147483648 outside q1..q5"},
        // Names from the content reach the log as one line, without terminal escape codes.
        RuleCase{"scene_name_with_control_characters",
                 [](GameData& g, auto&, auto&) { firstWorld(g).arenas[1].availableScenes = {"Moon\n\x1b[2J"}; },
                 "unknown scene \"Moon\\x0a\\x1b[2J\""},
        RuleCase{"two_fixed_first_items",
                 [](GameData&, auto&, GameSettings& s) { s.Chests.FirstRewardsForChest1.resize(2); },
                 "fewer than three"},
        RuleCase{"energy_switched_on_without_refill",
                 [](GameData&, auto&, GameSettings& s) {
                   s.Energy.EnableEnergy = true;
                   // The switch alone is allowed, as KeepsTheRulesWithEnergySwitchedOn shows; it
                   // is the refill period of 0 seconds that breaks the rule.
                   s.Energy.restorePeriodSec = 0;
                 },
                 "energy: switched on, it needs"},
        RuleCase{"kill_effect_without_colour",
                 [](GameData&, auto&, GameSettings& s) { s.KillEffects.colorsDic.erase(EffectType::MegaKill); },
                 "type 5 has no colour"},
        RuleCase{"reward_names_unknown_skin",
                 [](GameData& g, auto&, auto&) { g.TrophyRoad.vipRewards[3] = Reward{RewardType::SkinUnlock, 0, 404, false}; },
                 "unknown skin 404"},
        RuleCase{"reward_names_unknown_item",
                 [](GameData& g, auto&, auto&) { g.DailyBonusRewards[0] = Reward{RewardType::EquipItem, 2, 77, false}; },
                 "unknown equipment item 2/77"},
        RuleCase{"arena_roster_short",
                 [](GameData&, auto&, GameSettings& s) { s.ArenaBots.leagues[2].World3Bots.resize(3); },
                 "3 roster entries for 4 arenas"},
        RuleCase{"roster_skill_without_budget",
                 [](GameData&, auto&, GameSettings& s) { s.ArenaBots.leagues[0].World1Bots[0].skillMaxLevel = 12; },
                 "skills -1..11"}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Kelvane

namespace Kelvane {
namespace {

TEST(DataLoadTest, AssetsLoadThroughTheEngineResources) {
  const std::string previousRoot = eng::Resources::Root();
  // Paths such as "Data/Levels" are resolved below this root, so it has to be set before the first
  // Load.
  eng::Resources::SetRoot(std::string(KV_SOURCE_DIR) + "/assets");
  std::shared_ptr<GameData> game = GameData::Load();
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(game->Skins.empty());
  EXPECT_EQ(GameData::Load(), game);  // one record per asset, shared
  ASSERT_NE(WeaponsData::Load(), nullptr);
  ASSERT_NE(GameSettings::Load(), nullptr);
  ASSERT_NE(EquipmentData::Load(), nullptr);
  std::optional<std::string> levels = ResourceText()("Data/Levels");
  ASSERT_TRUE(levels.has_value());
  EXPECT_NE(levels->find("expForLevel"), std::string::npos);
  {
    // The inner scope ends this log capture before the second one below begins.
    datatest::PoolRecorder pools;
    eng::LogCapture quiet;
    game->Init();  // the text assets through the resources as well
  }
  // Checked only after Init, which reads the level table from its text asset into the record.
  EXPECT_EQ(game->Levels.expForLevel.size(), 50u);

  // After the switch the record loaded earlier must not be handed out again: Load has to look
  // under the new root and fail.
  eng::Resources::SetRoot(std::string(KV_SOURCE_DIR) + "/tests/data");  // holds no assets
  eng::LogCapture log;
  // A missing asset stops with FatalError instead of returning null, and the log names the asset
  // that was asked for.
  EXPECT_THROW(GameData::Load(), eng::FatalError);
  EXPECT_TRUE(log.Contains("Static data missing or broken: Data/GameData"));
  eng::Resources::SetRoot(previousRoot);
}

}  // namespace
}  // namespace Kelvane
