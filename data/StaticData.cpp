/*
 * Loads the static game data, lists the templates and sprites it refers to, and checks its content
 * rules. LoadStaticData parses four text assets and hands them to InitStaticData, which
 * initialises them in dependency order. Validate must come after that, because Checker reads
 * lookups built by Init, such as the perk map. Checker gathers every broken rule as a line of text
 * instead of stopping at the first. ValidateOrStop reports broken rules as a fatal error, and
 * sprites without a picture only as a warning.
 */
#include "data/StaticData.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/ui/Emoji.h"
#include "platform/ui/Sprites.h"

namespace Kelvane {

// All four assets are parsed before any is initialised, since the initialisers take one another's
// data. The result is ready for lookups, but its content rules have not been checked here; that
// takes a separate call to Validate or ValidateOrStop.
StaticData LoadStaticData(const TextSource& text, const SceneCheck& sceneExists) {
  StaticData data;
  data.gameData = std::make_shared<GameData>(ParseTextAsset<GameData>(text, "Data/GameData"));
  data.weaponsData = std::make_shared<WeaponsData>(ParseTextAsset<WeaponsData>(text, "Data/WeaponsData"));
  data.gameSettings = std::make_shared<GameSettings>(ParseTextAsset<GameSettings>(text, "Data/GameSettings"));
  data.equipmentData = std::make_shared<EquipmentData>(ParseTextAsset<EquipmentData>(text, "Data/EquipmentData"));
  InitStaticData(*data.gameData, *data.weaponsData, *data.gameSettings, *data.equipmentData, text, sceneExists);
  return data;
}

// The order matters: the weapons are given the perk table inside gameData, and the settings are
// given both the weapons and the equipment settings of gameData. Moving gameData.Init down would
// hand the others a table whose lookups are still empty.
void InitStaticData(GameData& gameData, WeaponsData& weapons, GameSettings& settings, EquipmentData& equipment,
                    const TextSource& text, const SceneCheck& sceneExists) {
  gameData.Init(text, sceneExists);
  weapons.Init(&gameData.Perks);
  settings.Init(weapons, gameData.Equip);
  equipment.Init();
}

namespace DataTemplates {

// Names come out in the order in which the tables first mention them, each once. The set only
// answers whether a name was seen; the vector keeps the order, which a set alone would lose.
std::vector<std::string> AllTemplateNames(const GameData& gameData, const WeaponsData& weapons,
                                          const GameSettings& settings) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  // Optional fields may be empty, so they are dropped here rather than at every call. For the
  // names "a", "", "b", "a" the result is "a", "b": insert reports false in `second` for the
  // repeated "a".
  auto add = [&](const std::string& name) {
    if (!name.empty() && seen.insert(name).second) names.push_back(name);
  };
  for (const SkinData& s : gameData.Skins) add(s.prefab);
  for (const WeaponView& v : weapons.Views) {
    add(v.prefab);
    add(v.bulletPrefab);
  }
  const PrefabSettings& p = settings.Prefabs;
  for (const std::string& n : p.pointPrefabs) add(n);
  for (const std::string& n : p.weaponLevelEffects) add(n);
  for (const std::string& n : p.explosions) add(n);
  add(p.gemPickUpFX);
  add(p.healthItem);
  for (const std::string& n : p.punchEffects) add(n);
  add(p.rotatingWeapon);
  add(p.quadPowerUpEffect);
  add(p.PlayerPrefab);
  add(p.BotPrefab);
  return names;
}

}  // namespace DataTemplates

namespace DataSprites {

// Follows the same rule as AllTemplateNames: no empty names, no repeats, first mention first.
// SpritesWithoutPicture walks this list, so a sprite field left out here would never be reported
// as lacking a picture.
std::vector<std::string> AllSpriteNames(const GameData& gameData, const WeaponsData& weapons,
                                        const GameSettings& settings) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  auto add = [&](const std::string& name) {
    if (!name.empty() && seen.insert(name).second) names.push_back(name);
  };
  const UIIcons& i = settings.Icons;
  // The braced list holds pointers, so the strings are not copied just to be looped over.
  for (const std::string* s : {&i.SoftMoneySmall, &i.SoftMoneyBig, &i.HardMoneySmall, &i.HardMoneyBig, &i.Key1Icon,
                               &i.Key2Icon, &i.Energy, &i.MedkitBig, &i.ChestClosed, &i.ChestOpened, &i.q1Bg, &i.q2Bg,
                               &i.q3Bg, &i.q4Bg, &i.q5Bg})
    add(*s);
  for (const std::string& s : i.leaguesBg) add(s);
  add(i.EmptyInventoryCell);
  for (const QuestIconData& q : i.QuestIcons) add(q.icon);
  for (const WorldIconData& w : i.WorldsIcons) add(w.icon);
  for (const SkinData& s : gameData.Skins) add(s.icon);
  for (const PlayerIconData& p : gameData.PlayerIcons) add(p.sprite);
  for (const WeaponView& v : weapons.Views) add(v.icon);
  for (const std::string& s : gameData.BulletTypes.bulletTypeSprites) add(s);
  for (const std::string& s : gameData.WeaponAbilities.abilitiesSprites) add(s);
  add(gameData.Equip.defaultArmor.icon);
  add(gameData.Equip.defaultArmor.bg);
  for (const EquipItemData& e : gameData.Equip.items) {
    add(e.icon);
    add(e.bg);
  }
  // The default perk and the default armour above are stored outside their lists, so the loops
  // over the lists would miss their sprites.
  add(gameData.Perks.DefaultPerk.icon);
  add(gameData.Perks.DefaultPerk.bg);
  for (const PerkData& p : gameData.Perks.Perks) {
    add(p.icon);
    add(p.bg);
  }
  return names;
}

}  // namespace DataSprites

namespace ContentRules {

// The list is built at the first call and lives until the program ends, so callers may keep the
// reference. Checker uses it when it gets no scene check of its own, and a new arena scene must
// then be added here to pass.
const std::vector<std::string>& KnownSceneNames() {
  static const std::vector<std::string> names = {"Level1",  "Level2",  "World1_Arena0", "World1_Arena1",
                                                 "Arena_A", "Arena_B", "Arena_C",       "Arena_D",
                                                 "Arena_E", "Arena_F"};
  return names;
}

namespace {

// One pass over the content rules. Each check adds to problems_ and carries on, so one run shows
// everything there is to correct. Where a later test would read something absent, the check skips
// just that record.
class Checker {
 public:
  Checker(const GameData& g, const WeaponsData& w, const GameSettings& s, SceneCheck scenes)
      : g_(g), w_(w), s_(s), scenes_(std::move(scenes)) {
    // An empty std::function throws when called, so the built-in scene list takes its place before
    // any check runs.
    if (!scenes_) {
      scenes_ = [](const std::string& name) {
        const auto& known = KnownSceneNames();
        return std::find(known.begin(), known.end(), name) != known.end();
      };
    }
  }

  // The order of the calls decides only the order of the messages, as no check uses the result of
  // another. The list is moved out at the end, so a Checker is good for a single Run.
  std::vector<std::string> Run() {
    campaign();
    arenaBots();
    trophyRoad();
    weapons();
    skins();
    perks();
    equipment();
    quests();
    levels();
    botNames();
    store();
    offers();
    chests();
    cases();
    settings();
    rewards();
    return std::move(problems_);
  }

 private:
  // The fold expression streams the parts one after another, so callers can mix texts and numbers
  // freely. Anything passed in needs an output operator; enums are therefore cast to int or turned
  // into a name first.
  template <typename... Parts>
  void fail(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    // Names and texts come from the content: one harmless line each, whatever they hold.
    problems_.push_back(eng::PrintableForLog(out.str()));
  }

  bool skinExists(int id) const { return g_.skins.count(id) != 0; }
  bool weaponExists(int id) const { return w_.weapons.count(id) != 0; }

  // Walks leagues, worlds and arenas in play order and checks that the arenas of a league form one
  // unbroken unlock chain.
  void campaign() {
    const auto& leagues = g_.Worlds.leagues;
    // The trophy road lays out three leagues, and the world list places its cards by k / (n - 1).
    if (leagues.size() != 3) fail("campaign: expected 3 leagues, found ", leagues.size());
    const int64_t botsAtStart = s_.Bots.BotsNumber;  // 64-bit: the checks below add to it
    for (size_t li = 0; li < leagues.size(); ++li) {
      const LeagueData& league = leagues[li];
      // With a single world, n - 1 in the card placement above would be 0.
      if (league.worlds.size() < 2) fail("league ", li, ": ", league.worlds.size(), " worlds, at least 2 expected");
      // Both sets start afresh for each league, so the same world or arena id may occur again in
      // another league.
      std::set<int> worldIds, arenaIds;
      // Starting each league at 0 makes its first arena one that needs no other arena unlocked
      // before it.
      int previousLast = 0;
      for (size_t wi = 0; wi < league.worlds.size(); ++wi) {
        const WorldData& world = league.worlds[wi];
        std::string where = "league " + std::to_string(li) + " world " + std::to_string(world.id);
        if (world.id < 1 || world.id > 5) fail(where, ": world ids run from 1 to 5 (one bot roster each)");
        if (!worldIds.insert(world.id).second) fail(where, ": world id used twice in the league");
        if (world.expModificator <= 0) fail(where, ": expModificator must be above 0");
        if (world.arenas.empty()) {
          // An empty world has no back() to read below. Skipping it leaves previousLast alone, so
          // the next world is expected to continue from the last arena before the gap.
          fail(where, ": no arenas");
          continue;
        }
        for (size_t ai = 0; ai < world.arenas.size(); ++ai) {
          const ArenaData& a = world.arenas[ai];
          std::string at = where + " arena " + std::to_string(a.id);
          if (a.id <= 0) fail(at, ": arena ids must be above 0 (0 means no arena)");
          if (!arenaIds.insert(a.id).second) fail(at, ": arena id used twice in the league");
          // Each arena must name the one before it, across world borders too. If the first world
          // has arenas 1, 2, 3 and the second has 4, 5, the expected values are 0, 1, 2, then 3,
          // 4.
          int expectedUnlock = ai > 0 ? world.arenas[ai - 1].id : (wi == 0 ? 0 : previousLast);
          if (a.unlockArenaId != expectedUnlock)
            fail(at, ": unlockArenaId ", a.unlockArenaId, ", expected ", expectedUnlock);
          if (a.availableScenes.empty()) fail(at, ": names no scene");
          for (const std::string& scene : a.availableScenes)
            if (!scenes_(scene)) fail(at, ": unknown scene \"", scene, "\"");
          // Every bot spawned at the start counts toward the arena's target, and at least one
          // bot must be left to beat.
          if (a.targetBotsNumber < botsAtStart + 1 || a.targetBotsNumber < 2 || a.targetBotsNumber > 50)
            fail(at, ": targetBotsNumber ", a.targetBotsNumber, " must lie in ", std::max<int64_t>(2, botsAtStart + 1), "..50");
          // Written as a negated range so that NaN is refused as well: every comparison with NaN
          // is false, while a test for below 0 or above 1 would let it through.
          if (!(a.healDropChance >= 0 && a.healDropChance <= 1)) fail(at, ": healDropChance outside 0..1");
        }
        previousLast = world.arenas.back().id;
      }
    }
  }

  // Rosters are matched to leagues by position and to worlds by id. A world needs at least as many
  // roster entries as it has arenas; extra entries are accepted.
  void arenaBots() {
    const auto& leagues = g_.Worlds.leagues;
    if (s_.ArenaBots.leagues.size() != leagues.size())
      fail("arena bots: ", s_.ArenaBots.leagues.size(), " rosters for ", leagues.size(), " leagues");
    // Both sizes bound the loop, because the mismatch reported above does not end the check and
    // the shorter list must not be overrun.
    for (size_t li = 0; li < leagues.size() && li < s_.ArenaBots.leagues.size(); ++li) {
      for (const WorldData& world : leagues[li].worlds) {
        const auto& roster = s_.ArenaBots.leagues[li].GetBotsForWorld(world.id);
        if (roster.size() < world.arenas.size())
          fail("arena bots: league ", li, " world ", world.id, " has ", roster.size(), " roster entries for ",
               world.arenas.size(), " arenas");
        // The bots' equipment budget exists for skills -1..11 only.
        for (const ArenaBot& b : roster)
          if (b.startLevel < 0 || b.startLevel > 999 || b.skillMinLevel < -1 || b.skillMaxLevel > 11 ||
              b.skillMinLevel > b.skillMaxLevel)
            fail("arena bots: league ", li, " world ", world.id, " has an entry outside levels 0..999 / skills -1..11");
      }
    }
  }

  // Both reward tracks need exactly one entry per arena over all leagues. With 30 arenas, 29 or 31
  // free rewards are equally wrong.
  void trophyRoad() {
    int arenas = g_.Worlds.TotalArenaCount();
    if (static_cast<int>(g_.TrophyRoad.freeRewards.size()) != arenas)
      fail("trophy road: ", g_.TrophyRoad.freeRewards.size(), " free rewards for ", arenas, " arenas");
    if (static_cast<int>(g_.TrophyRoad.vipRewards.size()) != arenas)
      fail("trophy road: ", g_.TrophyRoad.vipRewards.size(), " VIP rewards for ", arenas, " arenas");
  }

  // Checks weapons and views against each other in both directions: each weapon needs a view, and
  // each view must belong to a weapon.
  void weapons() {
    if (w_.Weapons.size() < 10) fail("weapons: ", w_.Weapons.size(), " weapons, at least 10 needed");
    if (w_.baseBulletTravelDistance <= 0) fail("weapons: baseBulletTravelDistance must be above 0");
    // Quality values count from 0 while their names count from 1, hence q + 1 in the message:
    // value 0 is reported as q1 and value 4 as q5.
    for (int q = 0; q <= static_cast<int>(Quality::q5); ++q) {
      auto it = w_.itemsByQuality.find(static_cast<Quality>(q));
      if (it == w_.itemsByQuality.end() || it->second.empty()) fail("weapons: none of quality q", q + 1);
    }
    if (!weaponExists(24)) fail("weapons: the fallback weapon 24 is missing");
    if (!weaponExists(g_.Equip.defaultWeaponId))
      fail("weapons: the default weapon ", g_.Equip.defaultWeaponId, " is missing");
    for (const WeaponData& wd : w_.Weapons) {
      std::string at = "weapon " + std::to_string(wd.id);
      if (wd.bonusStats.damage <= 0 || wd.bonusStats.shotsPerSecond <= 0) fail(at, ": needs damage and shots per second");
      if (wd.levelLock < 0) fail(at, ": negative levelLock");
      auto v = w_.views.find(wd.id);
      if (v == w_.views.end()) {
        fail(at, ": has no view");
        // Without a view there is nothing to dereference, so the tests of models, icon and sounds
        // are skipped for this weapon.
        continue;
      }
      const WeaponView& view = v->second;
      if (view.prefab.empty() || view.bulletPrefab.empty() || view.icon.empty())
        fail(at, ": view needs a held model, a projectile and an icon");
      if (view.shotAudio.empty() || view.hitBodyAudio.empty() || view.hitGroundAudio.empty())
        fail(at, ": view needs its three sounds");
    }
    for (const WeaponView& view : w_.Views)
      if (!weaponExists(view.id)) fail("weapon view ", view.id, ": no weapon with that id");
  }

  void skins() {
    if (g_.Skins.size() < 12) fail("skins: ", g_.Skins.size(), " skins, at least 12 needed");
    // These ids must exist one by one; having twelve skins in total does not make up for a missing
    // one.
    for (int id : {1, 3, 6, 7, 9, 10})
      if (!skinExists(id)) fail("skins: skin ", id, " is missing");
    // none_of is true for an empty list, so an empty skin table is reported here too.
    if (std::none_of(g_.Skins.begin(), g_.Skins.end(), [](const SkinData& s) { return s.id >= 26; }))
      fail("skins: none with id 26 or more");
    for (int q = 0; q <= static_cast<int>(Quality::q5); ++q) {
      auto it = g_.skinsByQuality.find(static_cast<Quality>(q));
      if (it == g_.skinsByQuality.end() || it->second.empty()) fail("skins: none of quality q", q + 1, " for the bots");
    }
    if (std::none_of(g_.Skins.begin(), g_.Skins.end(), [](const SkinData& s) {
          return s.levelLock > 0 && s.price.priceType != MoneyType::Offer;
        }))
      fail("skins: none locked by level with a regular price");
    for (const SkinData& s : g_.Skins) {
      std::string at = "skin " + std::to_string(s.id);
      if (s.prefab.empty() || s.icon.empty()) fail(at, ": needs a model and an icon");
      if (s.price.priceValue < 0) fail(at, ": negative price");
      // An empty product id is accepted and means that no store product is tied to the skin. Only
      // a name that is filled in must be found.
      if (!s.inAppProduct.empty() && !g_.GetAppStoreProductById(s.inAppProduct))
        fail(at, ": unknown store product \"", s.inAppProduct, "\"");
      // Level 0 stands for not having the perk, so a skin perk has to start at 1 to mean anything.
      for (const SkinPerk& p : s.perks)
        if (p.level < 1) fail(at, ": perk ", p.perk.id, " with level below 1");
    }
    const auto& sb = g_.SkinsBonus;
    // The two lists are parallel, with entry i of one belonging to entry i of the other, so their
    // lengths must agree.
    if (sb.skinsNumber.size() < 2 || sb.skinsNumber.size() != sb.incomeBonus.size())
      fail("skins bonus: needs at least two steps with one bonus each");
    // Steps must rise strictly: 5, 10, 20 passes, while 5, 10, 10 is reported for its third entry.
    for (size_t i = 1; i < sb.skinsNumber.size(); ++i)
      if (sb.skinsNumber[i] <= sb.skinsNumber[i - 1]) fail("skins bonus: steps must ascend");
  }

  void perks() {
    const PerksData& p = g_.Perks;
    // Runs over every number from 0 to 32, so None and Removed1 need a record in the table as
    // well. A new perk type is covered only once kPerkTypeCount has been raised.
    for (int t = 0; t < kPerkTypeCount; ++t) {
      const PerkData* perk = p.GetPerk(static_cast<PerkType>(t));
      if (!perk) {
        fail("perks: type ", t, " is missing (a missing perk reads as 0)");
        continue;
      }
      if (perk->upgrades.empty()) {
        fail("perks: type ", t, " has no values");
        // The next test reads upgrades[0], which does not exist in an empty list.
        continue;
      }
      // Exact comparison works here because 0 and 1 have exact float values. MaxHealth (17) must
      // start at 1 and ExtraBullet (11) at 0; otherwise a character without the perk would already
      // be affected by it.
      if (perk->upgrades[0] != NeutralPerkValue(perk->type))
        fail("perks: type ", t, " starts at ", perk->upgrades[0], " instead of ", NeutralPerkValue(perk->type));
      if (perk->availableInGame && perk->weight <= 0) fail("perks: type ", t, " is offered with weight 0");
      if (perk->title.empty() || perk->icon.empty()) fail("perks: type ", t, " needs a title and an icon");
    }
  }

  void equipment() {
    const EquipmentSettings& e = g_.Equip;
    if (e.maxEquipLevel < 1) fail("equipment: maxEquipLevel must be at least 1");
    if (!e.GetItem(1, PlayerEquipmentItemType::a)) fail("equipment: armour 1 is missing");
    if (e.defaultArmor.type != PlayerEquipmentItemType::a || !e.GetItem(e.defaultArmor.id, PlayerEquipmentItemType::a))
      fail("equipment: the default armour must be an armour of the catalogue");
    // The key is kind plus id, so an armour and a ring may share the id 3, but two rings may not.
    std::set<std::pair<int, int>> keys;
    for (const EquipItemData& item : e.items) {
      std::string at = "equipment item " + std::to_string(item.id);
      if (item.type == PlayerEquipmentItemType::w) fail(at, ": weapons belong to the weapon table");
      if (!keys.insert({static_cast<int>(item.type), item.id}).second) fail(at, ": id used twice for its kind");
      if (item.icon.empty() || item.bg.empty() || item.title.empty()) fail(at, ": needs an icon, a background and a title");
      if (item.weight <= 0) fail(at, ": weight must be above 0");
    }
    // The bots' equipment draws armour of q2..q5 and rings of q1..q5.
    auto has = [&](PlayerEquipmentItemType t, int q) {
      auto byType = e.itemsByTypeAndQuality.find(t);
      if (byType == e.itemsByTypeAndQuality.end()) return false;
      auto list = byType->second.find(static_cast<Quality>(q));
      return list != byType->second.end() && !list->second.empty();
    };
    // Armour starts at value 1, which is q2, while the ring loop below starts at 0, which is q1.
    for (int q = 1; q <= 4; ++q)
      if (!has(PlayerEquipmentItemType::a, q)) fail("equipment: no armour of quality q", q + 1);
    for (int q = 0; q <= 4; ++q)
      if (!has(PlayerEquipmentItemType::r, q)) fail("equipment: no ring of quality q", q + 1);
  }

  // Checks each quest on its own first, collecting the kinds seen, and then checks whether the
  // whole table is rich enough to fill any daily pack.
  void quests() {
    const auto& list = g_.DailyQuestsData.QuestsDaily;
    std::set<int> kinds;
    std::map<int, std::set<int>> kindsByPoints;
    for (const DailyQuestData& q : list) {
      std::string at = "daily quest " + std::to_string(q.id);
      int t = static_cast<int>(q.questType);
      if (t < 0 || t >= kQuestTypeCount) fail(at, ": unknown kind ", t);
      kinds.insert(t);
      if (q.progressPoints != 20 && q.progressPoints != 35 && q.progressPoints != 45 && q.progressPoints != 60)
        fail(at, ": progressPoints ", q.progressPoints, " is not 20, 35, 45 or 60");
      // A set counts kinds, not quests: three quests of one kind worth 20 points add only one
      // entry under 20.
      kindsByPoints[q.progressPoints].insert(t);
      if (q.targetNumber <= 0) fail(at, ": targetNumber must be above 0");
      // The value 1000 is exempt from the order test because it stands for no upper bound. A
      // window of 10 to 5 is reported, and 5 to 5 is a valid single level.
      if (q.minLevel < 0 || (q.maxLevel != 1000 && q.maxLevel < q.minLevel)) fail(at, ": level window out of order");
    }
    for (int t = 0; t < kQuestTypeCount; ++t)
      if (!kinds.count(t)) fail("daily quests: kind ", t, " has no quest");
    // A pack draws at most 6 quests of distinct kinds; while its sum is short, some point value
    // still has room, and a quest of that value with an unused kind must remain. Six kinds per
    // value guarantee it for every quota set.
    struct Set {
      int n20, n35, n45, n60;
    };
    // Each row gives how many quests of each value a pack takes, and every row adds up to 200
    // points: 3*20 + 35 + 45 + 60 for the first, 4*20 + 2*60 for the second. A changed row should
    // keep in step with the code that draws packs.
    static constexpr Set kSets[] = {{3, 1, 1, 1}, {4, 0, 0, 2}, {2, 2, 2, 0}, {1, 0, 0, 3}, {0, 1, 1, 2}};
    for (const Set& set : kSets) {
      size_t quests = static_cast<size_t>(set.n20 + set.n35 + set.n45 + set.n60);
      const std::pair<int, int> byValue[] = {{20, set.n20}, {35, set.n35}, {45, set.n45}, {60, set.n60}};
      // Values with quota 0 are skipped, so {4, 0, 0, 2} asks for six kinds worth 20 and six worth
      // 60 only. Five kinds worth 20 are reported three times, once for each six-quest row that
      // uses them; {1, 0, 0, 3} needs just four.
      for (const auto& [points, quota] : byValue)
        if (quota > 0 && kindsByPoints[points].size() < quests)
          fail("daily quests: ", kindsByPoints[points].size(), " kinds worth ", points, " points; a pack of ", quests,
               " quests needs ", quests);
    }
  }

  // Entries must be positive and strictly rising. The first has no predecessor, so only its sign
  // is tested.
  void levels() {
    const auto& exp = g_.Levels.expForLevel;
    if (exp.size() < 40) fail("levels: ", exp.size(), " entries, about 50 expected");
    for (size_t i = 0; i < exp.size(); ++i) {
      if (exp[i] <= 0) fail("levels: entry ", i, " must be above 0");
      if (i > 0 && exp[i] <= exp[i - 1]) fail("levels: entry ", i, " does not ascend");
    }
  }

  void botNames() {
    const auto& n = g_.BotNames;
    // Pairs each list with its field name so that a message can say which one is at fault. The
    // lists are held by pointer, which avoids copying every name.
    for (const auto& [name, list] : {std::pair<const char*, const std::vector<std::string>*>{"namesDefault", &n.namesDefault},
                                     {"namesJP", &n.namesJP},
                                     {"namesKR", &n.namesKR}}) {
      if (list->empty()) fail("bot names: ", name, " is empty");
      for (const std::string& s : *list)
        if (s.empty()) fail("bot names: ", name, " holds an empty name");
    }
    for (const BotData& b : g_.Bots.Bots) {
      if (!skinExists(b.skinId)) fail("random bots: unknown skin ", b.skinId);
      if (!weaponExists(b.weapon)) fail("random bots: unknown weapon ", b.weapon);
    }
  }

  // Checks the product table first, then the products that must exist under a fixed id.
  void store() {
    std::set<std::string> ids;
    for (const AppStoreProduct& p : g_.AppStoreData.products) {
      if (p.id.empty() || !ids.insert(p.id).second) fail("store: product id \"", p.id, "\" empty or used twice");
      if (p.androidId.empty() || p.iosId.empty()) fail("store: product \"", p.id, "\" needs both store ids");
      if (p.rewards.empty()) fail("store: product \"", p.id, "\" grants nothing");
    }
    for (const char* id : {"noads", "single_vip", "winterpack", "starterpack1", "respawn"})
      if (!g_.GetAppStoreProductById(id)) fail("store: product \"", id, "\" is missing");
    // The position matters here: no-ads has to be rewards[1]. The size is tested first so that a
    // short list is reported instead of being read past its end. A missing product was already
    // reported by the loop above and is skipped.
    if (const AppStoreProduct* noads = g_.GetAppStoreProductById("noads"))
      if (noads->rewards.size() < 2 || noads->rewards[1].type != RewardType::NoAds)
        fail("store: \"noads\" must grant no-ads as its second reward");
    // Unlike no-ads, the VIP reward may stand at any position in its list.
    if (const AppStoreProduct* vip = g_.GetAppStoreProductById("single_vip"))
      if (std::none_of(vip->rewards.begin(), vip->rewards.end(), [](const Reward& r) { return r.type == RewardType::Vip; }))
        fail("store: \"single_vip\" must grant VIP");
  }

  // Ids must stay in the range that the progress reset clears, or an offer's saved state would
  // outlive the reset.
  void offers() {
    std::set<int> ids;
    for (const OfferData& o : s_.Offers.all) {
      std::string at = "offer " + std::to_string(o.id);
      // The progress reset clears the offer keys of ids 0..99.
      if (o.id < 0 || o.id > 99) fail(at, ": ids run from 0 to 99");
      if (!ids.insert(o.id).second) fail(at, ": id used twice");
      if (o.rewards.empty()) fail(at, ": grants nothing");
      if (o.secondsTimer <= 0) fail(at, ": secondsTimer must be above 0");
      if (!g_.GetAppStoreProductById(o.productId)) fail(at, ": unknown store product \"", o.productId, "\"");
    }
    if (s_.Offers.all.empty()) fail("offers: none");
  }

  // Shared by the real chests, their previews and the table of the first games, so all three obey
  // the same rules; `at` says which one a message is about.
  void chestTable(const ChestData& c, const std::string& at) {
    if (c.keyType != MoneyType::Key1 && c.keyType != MoneyType::Key2) fail(at, ": key kind must be Key1 or Key2");
    int total = 0;
    for (const ChestDropTypeByQuality& d : c.chances) {
      if (!QualityInRange(d.q, Quality::q5)) fail(at, ": names quality ", QualityName(d.q), " outside q1..q5");
      if (d.chance < 0) fail(at, ": negative chance");
      // Negative chances count as 0, so they cannot cancel valid ones. With 50 and -50 the total
      // is 50, and the only message is the one about the negative chance.
      total += std::max(0, d.chance);
    }
    if (total <= 0) fail(at, ": no chances");
  }

  void chests() {
    const ChestsData& c = s_.Chests;
    for (size_t i = 0; i < c.chests.size(); ++i) chestTable(c.chests[i], "chest " + std::to_string(i));
    for (size_t i = 0; i < c.chestsPreviews.size(); ++i) chestTable(c.chestsPreviews[i], "chest preview " + std::to_string(i));
    chestTable(c.chest2ForFirstGames, "chest of the first games");
    // Both key kinds need a real table and a preview. The two are tested separately, so a kind
    // lacking both gives two messages.
    for (MoneyType k : {MoneyType::Key1, MoneyType::Key2}) {
      if (!c.GetChestData(k)) fail("chests: no table for key kind ", static_cast<int>(k));
      bool preview = std::any_of(c.chestsPreviews.begin(), c.chestsPreviews.end(),
                                 [k](const ChestData& d) { return d.keyType == k; });
      if (!preview) fail("chests: no preview for key kind ", static_cast<int>(k));
    }
    if (c.FirstRewardsForChest1.size() < 3) fail("chests: fewer than three fixed first items");
    for (const PlayerEquipmentItem& item : c.FirstRewardsForChest1) {
      // Weapons live in their own table, not in the equipment catalogue, so the item's kind
      // decides where its id is looked up.
      bool ok = item.t == PlayerEquipmentItemType::w ? weaponExists(item.c) : g_.Equip.GetItem(item.c, item.t) != nullptr;
      if (!ok) fail("chests: fixed first item ", static_cast<int>(item.t), "/", item.c, " names no record");
    }
  }

  void cases() {
    const CaseSettings& c = g_.CaseSettings;
    // The same rule holds for all three tables. ValueMin may equal ValueMax, which gives a fixed
    // amount, and a weight of 0 is allowed here.
    for (const auto* list : {&c.GeneralRewards, &c.MoneyRewards, &c.DailyCaseRewards}) {
      if (list->empty()) fail("case settings: a reward table is empty");
      for (const CaseReward& r : *list)
        if (r.ValueMin > r.ValueMax || r.Round < 0 || r.Weight < 0) fail("case settings: a reward's range is out of order");
    }
  }

  // Covers the settings that need an entry or a positive amount, and the icons looked up by quest
  // kind and by world.
  void settings() {
    const PrefabSettings& p = s_.Prefabs;
    if (p.pointPrefabs.empty() || p.weaponLevelEffects.empty() || p.punchEffects.empty() || p.explosions.empty())
      fail("templates: points, level effects, punch effects and explosions each need an entry");
    if (p.gemPickUpFX.empty() || p.healthItem.empty() || p.rotatingWeapon.empty() || p.PlayerPrefab.empty() ||
        p.BotPrefab.empty())
      fail("templates: gem effect, health item, rotating weapon, player and bot are required");
    const BotsSettings& b = s_.Bots;
    if (b.BotsNumber < 1 || b.BotsNumberTutorial < 1 || b.BotsNumberBattleRoyale < 1)
      fail("bots: every mode starts with at least one bot");
    const EnergyData& e = s_.Energy;
    // The amounts are tested only while energy is switched on, so a disabled block may stay at
    // zero. The price per game may be 0, but the maximum, the period and the step may not.
    if (e.EnableEnergy && (e.maxEnergy <= 0 || e.restorePeriodSec <= 0 || e.restoreEnergyByPeriod <= 0 || e.energyPerGame < 0))
      fail("energy: switched on, it needs a maximum, a restore period and a step above 0 and a price of 0 or more");
    const MinerData& m = s_.Miner;
    if (m.totalMinerCrystals <= 0 || m.minerDurationSec <= 0 || m.maxMinerChest <= 0 || m.restorePeriodSec <= 0)
      fail("miner: every amount and period must be above 0");
    // Counts through the enum rather than the stored colours, so a type without any entry is
    // noticed.
    for (int t = 0; t < kEffectTypeCount; ++t)
      if (!s_.KillEffects.colorsDic.count(static_cast<EffectType>(t))) fail("kill effects: type ", t, " has no colour");
    const UIIcons& i = s_.Icons;
    for (int t = 0; t < kQuestTypeCount; ++t)
      if (i.GetQuestIcon(static_cast<QuestType>(t)).empty()) fail("icons: quest kind ", t, " has no icon");
    for (const LeagueData& l : g_.Worlds.leagues)
      for (const WorldData& w : l.worlds)
        if (i.GetWorldIcon(w.id).empty()) fail("icons: world ", w.id, " has no icon");
    if (i.leaguesBg.size() < g_.Worlds.leagues.size()) fail("icons: a league has no background");
    for (const std::string* s : {&i.SoftMoneySmall, &i.SoftMoneyBig, &i.HardMoneySmall, &i.HardMoneyBig, &i.MedkitBig,
                                 &i.q1Bg, &i.q2Bg, &i.q3Bg, &i.q4Bg, &i.q5Bg, &i.Key1Icon, &i.Key2Icon, &i.Energy})
      if (s->empty()) fail("icons: a money, key or quality icon is missing");
    if (g_.DailyBonusRewards.empty()) fail("daily bonus: no rewards");
  }

  // Checks that a reward points at something that exists or grants an amount. The reward's type
  // decides whether valueInt or number carries the meaning.
  void reward(const Reward& r, const std::string& at) {
    int t = static_cast<int>(r.type);
    if (t < 0 || t >= kRewardTypeCount) {
      fail(at, ": unknown reward type ", t);
      // The type comes from data and may hold any integer, so an unknown one is reported and goes
      // no further.
      return;
    }
    switch (r.type) {
      case RewardType::SkinUnlock:
        if (!skinExists(r.valueInt)) fail(at, ": unknown skin ", r.valueInt);
        break;
      case RewardType::WeaponUnlock:
        if (!weaponExists(r.valueInt)) fail(at, ": unknown weapon ", r.valueInt);
        break;
      case RewardType::EquipItem:
        // Here `number` holds the kind of item and `valueInt` its id. The kind is tested before
        // the cast, so that GetItem is asked only for kinds 1 and 2; anything else is reported as
        // unknown.
        if ((r.number != 1 && r.number != 2) ||
            !g_.Equip.GetItem(r.valueInt, static_cast<PlayerEquipmentItemType>(r.number)))
          fail(at, ": unknown equipment item ", r.number, "/", r.valueInt);
        break;
      case RewardType::Offer:
        if (!s_.Offers.GetOffer(r.valueInt)) fail(at, ": unknown offer ", r.valueInt);
        break;
      case RewardType::MoneySoft:
      case RewardType::MoneyHard:
      case RewardType::MoneySoftByLevel:
      case RewardType::Key1:
      case RewardType::Key2:
      case RewardType::MedKit:
        if (r.number <= 0) fail(at, ": grants no amount");
        break;
      // Types such as NoAds and Vip end up here, and nothing beyond their type is checked. A new
      // type that refers to a record needs its own case above, or a bad id would pass unnoticed.
      default:
        break;
    }
  }

  // Sends the rewards of the listed tables through the same check. A new place that hands out
  // rewards has to be added here to be covered.
  void rewards() {
    auto each = [&](const std::vector<Reward>& list, const std::string& at) {
      // The index counts from 0, so a bad second reward of the product "noads" appears as "product
      // noads reward 1".
      for (size_t i = 0; i < list.size(); ++i) reward(list[i], at + " " + std::to_string(i));
    };
    each(g_.TrophyRoad.freeRewards, "free trophy reward");
    each(g_.TrophyRoad.vipRewards, "VIP trophy reward");
    each(g_.DailyBonusRewards, "daily bonus reward");
    for (const DailyQuestData& q : g_.DailyQuestsData.QuestsDaily) reward(q.reward, "daily quest " + std::to_string(q.id));
    for (const AppStoreProduct& p : g_.AppStoreData.products) each(p.rewards, "product " + p.id + " reward");
    for (const OfferData& o : s_.Offers.all) each(o.rewards, "offer " + std::to_string(o.id) + " reward");
    reward(s_.Chests.simpleQuestReward, "quest milestone reward");
    reward(s_.Chests.lastQuestReward, "last quest milestone reward");
    reward(g_.CaseSettings.advSoftReawrd, "free soft reward");
    reward(g_.CaseSettings.advHardReward, "free hard reward");
    reward(g_.InstagramReward, "social page reward");
  }

  // The three tables are held by reference and must outlive the Checker. The scene check is held
  // by value, because the constructor may replace it with the built-in list.
  const GameData& g_;
  const WeaponsData& w_;
  const GameSettings& s_;
  SceneCheck scenes_;
  std::vector<std::string> problems_;
};

}  // namespace

// Returns one line per broken rule and an empty list when all of them hold. It neither logs nor
// stops, so the caller decides what a problem means.
std::vector<std::string> Validate(const GameData& gameData, const WeaponsData& weapons, const GameSettings& settings,
                                  const SceneCheck& sceneExists) {
  return Checker(gameData, weapons, settings, sceneExists).Run();
}

// Uses the caller's `hasPicture` when one is given and the engine's own lookup otherwise. The
// names keep the order of AllSpriteNames, without repeats.
std::vector<std::string> SpritesWithoutPicture(const GameData& gameData, const WeaponsData& weapons,
                                               const GameSettings& settings,
                                               const std::function<bool(const std::string&)>& hasPicture) {
  std::vector<std::string> missing;
  for (const std::string& name : DataSprites::AllSpriteNames(gameData, weapons, settings))
    if (hasPicture ? !hasPicture(name) : !eng::SpriteHasPicture(name)) missing.push_back(name);
  return missing;
}

// Broken rules are fatal because other code relies on them, while a missing picture still leaves a
// placeholder to draw and so only earns a warning.
void ValidateOrStop(const GameData& gameData, const WeaponsData& weapons, const GameSettings& settings,
                    const SceneCheck& sceneExists) {
  // All problems go into one message, each on its own indented line, so a single start shows the
  // full list.
  std::vector<std::string> problems = Validate(gameData, weapons, settings, sceneExists);
  if (!problems.empty()) {
    std::string message = "Static data break their rules:";
    for (const std::string& p : problems) message += "\n  " + p;
    eng::Log::Fatal(message);
  }
  // Without the colour emoji font every sprite is a placeholder: the font check says so in the
  // log, once, at start-up rather than at the first picture drawn.
  eng::EmojiFont::Available();
  std::vector<std::string> missing = SpritesWithoutPicture(gameData, weapons, settings);
  // With every picture present, nothing is logged.
  if (missing.empty()) return;
  std::string message = "content: " + std::to_string(missing.size()) +
                        " sprites have no picture and are drawn as placeholders:";
  for (const std::string& name : missing) message += " " + name;
  eng::Log::Warning(message);
}

}  // namespace ContentRules

}  // namespace Kelvane
