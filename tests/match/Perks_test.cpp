// Perks and match experience: values and factors, the weighted perk choice, levels from
// experience by mode, maximum health and the carried run.
#include <gtest/gtest.h>

#include <map>

#include "harness/GameHarness.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/PerksProgress.h"

using namespace Kelvane;

namespace {

// Builds one perk record. Entry 0 of upgrades belongs to level 0, so {1, 1.2f} means no change at
// first and 1.2 after one upgrade. The defaults make a perk offerable from the start with weight
// 10, so a test spells out only what departs from that.
PerkData Perk(int id, PerkType type, std::vector<float> upgrades, int weight = 10, int minLevel = 0, bool inGame = true) {
  PerkData p;
  p.id = id;
  p.type = type;
  p.upgrades = std::move(upgrades);
  p.weight = weight;
  p.minLevel = minLevel;
  p.availableInGame = inGame;
  p.title = "perk_" + std::to_string(id);
  return p;
}

// Init comes last, once the perks and the default are in place. The default has type None, which
// no test puts among the normal perks, so a draw that returns None can only have fallen back to
// it.
std::shared_ptr<PerksData> Table(std::vector<PerkData> perks) {
  auto t = std::make_shared<PerksData>();
  t->Perks = std::move(perks);
  t->DefaultPerk = Perk(99, PerkType::None, {0});
  t->Init();
  return t;
}

// The mode, the tutorial flag and the arena manager are statics that outlive a test, so they are
// reset here rather than in each test. TearDown runs before the members are destroyed, so the
// ArenaManager pointer is dropped while the harness h still exists.
class PerksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameCore::TargetGameMode = GameMode::IO;
    GameCore::TutorialGame = false;
    // A fixed seed makes the random draws repeat from run to run, so the frequency checks below
    // cannot fail by chance on one run and pass on the next.
    eng::Random::InitState(42);
  }
  void TearDown() override {
    GameCore::TargetGameMode = GameMode::IO;
    GameCore::TutorialGame = false;
    GameCore::ArenaManager = nullptr;
    GameCore::PlayersInRoom.clear();
    GameCore::PlayersStats.clear();
  }
  // An Arena match whose world has this experience exponent.
  void ArenaWorld(float expModificator) {
    // An Arena curve needs both the mode and a manager with world data. With the mode alone the
    // target follows the square root, as the cases of TargetExperienceByModeAndLevel show.
    GameCore::TargetGameMode = GameMode::Arena;
    auto* am = eng::GameObject::Create("GameCore")->AddComponent<ArenaManager>();
    WorldData w;
    w.id = 1;
    w.expModificator = expModificator;
    am->worldData = w;
    GameCore::ArenaManager = am;
  }
  std::shared_ptr<CharConfig> config = std::make_shared<CharConfig>();
  kvtest::EngineHarness h;
};

}  // namespace

TEST_F(PerksTest, ValuesAndFactorsByLevel) {
  auto table = Table({Perk(1, PerkType::Damage, {1, 1.2f, 1.2f}), Perk(2, PerkType::MoveSpeed, {0, 0.5f, 1})});
  PerksProgress p(config, table);
  EXPECT_FLOAT_EQ(p.GetPerkValueFactor(PerkType::Damage), 1.0f);
  p.Upgrade(PerkType::Damage);
  p.Upgrade(PerkType::Damage);
  // The factor is the product of the entries up to the current level: 1 x 1.2 x 1.2 = 1.44 at
  // level 2, not just the 1.2 found there.
  EXPECT_NEAR(p.GetPerkValueFactor(PerkType::Damage), 1.44f, 1e-6);
  p.Upgrade(PerkType::Damage);  // beyond the table: the last entry repeats as a factor
  EXPECT_NEAR(p.GetPerkValueFactor(PerkType::Damage), 1.728f, 1e-5);
  // The plain value is a single entry, not a product. Level 3 lies past the end of the three
  // entries, so the last one, 1.2, is given.
  EXPECT_FLOAT_EQ(p.GetPerkValue(PerkType::Damage), 1.2f);
  EXPECT_EQ(p.totalLevel, 3);
  // A type the table lacks: 0 everywhere, and upgrading it changes and raises nothing.
  int raised = 0;
  // The listener is added after the Damage upgrades, so the counter sees nothing but the attempt
  // on Explosion.
  p.onUpgraded.Add([&](PerkType, int) { ++raised; });
  p.Upgrade(PerkType::Explosion);
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(p.GetPerkLevel(PerkType::Explosion), 0);
  EXPECT_EQ(p.GetPerkValue(PerkType::Explosion), 0.0f);
  EXPECT_EQ(p.GetPerkValueFactor(PerkType::Explosion), 0.0f);
  EXPECT_EQ(p.totalLevel, 3);
}

TEST_F(PerksTest, RandomChoiceFollowsWeightsWithASeededSource) {
  // Two perks compete: 30 + 10 = 40, so the shares are 30/40 = 0.75 and 10/40 = 0.25. Punch has
  // weight 10 as well and would take a fifth of the draws if its availability were ignored.
  auto table = Table({Perk(1, PerkType::Damage, {1, 2, 3}, 30), Perk(2, PerkType::MoveSpeed, {0, 1, 2}, 10),
                      Perk(3, PerkType::CritChance, {0, 1}, 0), Perk(4, PerkType::Punch, {0, 1}, 10, 0, false)});
  PerksProgress p(config, table);
  std::map<PerkType, int> counts;
  // Nothing is upgraded between the draws, so the candidates and their weights stay the same for
  // the whole count. With 4000 draws the spread of a share is about 0.007, which puts the
  // tolerance of 0.03 at more than four times that.
  for (int i = 0; i < 4000; ++i) counts[table->GetRandomPerk(p, {}).type]++;
  EXPECT_EQ(counts[PerkType::CritChance], 0);  // weight 0
  EXPECT_EQ(counts[PerkType::Punch], 0);       // not offered in a match
  EXPECT_NEAR(counts[PerkType::Damage] / 4000.0, 0.75, 0.03);
  EXPECT_NEAR(counts[PerkType::MoveSpeed] / 4000.0, 0.25, 0.03);
  // The same seed gives the same draws.
  eng::Random::InitState(9);
  std::vector<PerkType> a, b;
  for (int i = 0; i < 20; ++i) a.push_back(table->GetRandomPerk(p, {}).type);
  eng::Random::InitState(9);
  for (int i = 0; i < 20; ++i) b.push_back(table->GetRandomPerk(p, {}).type);
  EXPECT_EQ(a, b);
}

TEST_F(PerksTest, RandomChoiceFilters) {
  // One filter per case: prepare brings a fresh progress into the wanted state, exceptTypes lists
  // perks already drawn, and allowed is the exact set that must come out, with nothing extra and
  // nothing missing.
  struct Case {
    const char* name;
    std::vector<PerkData> perks;
    std::function<void(PerksProgress&)> prepare;
    std::vector<PerkType> exceptTypes;
    std::vector<PerkType> allowed;  // what may come out
  };
  // In the four bullet cases the upgraded perk has a third table entry, so after one upgrade it
  // still has room to grow and stays in the draw. With two entries it could drop out for being
  // fully upgraded, and the case would no longer show which perk excludes which.
  const std::vector<Case> cases{
      {"below the minimum level", {Perk(1, PerkType::Damage, {1, 2}, 10, 3), Perk(2, PerkType::MoveSpeed, {0, 1})},
       [](PerksProgress&) {}, {}, {PerkType::MoveSpeed}},
      {"fully upgraded", {Perk(1, PerkType::Damage, {1, 2}), Perk(2, PerkType::MoveSpeed, {0, 1})},
       [](PerksProgress& p) { p.Upgrade(PerkType::Damage); p.Upgrade(PerkType::Damage); }, {}, {PerkType::MoveSpeed}},
      {"rebound excludes obstacle penetration",
       {Perk(1, PerkType::BulletObstaclesPenetration, {0, 1}), Perk(2, PerkType::BulletObstaclesRebound, {0, 1, 1}),
        Perk(3, PerkType::MoveSpeed, {0, 1})},
       [](PerksProgress& p) { p.Upgrade(PerkType::BulletObstaclesRebound); }, {},
       {PerkType::BulletObstaclesRebound, PerkType::MoveSpeed}},
      {"obstacle penetration excludes rebound",
       {Perk(1, PerkType::BulletObstaclesPenetration, {0, 1, 1}), Perk(2, PerkType::BulletObstaclesRebound, {0, 1})},
       [](PerksProgress& p) { p.Upgrade(PerkType::BulletObstaclesPenetration); }, {},
       {PerkType::BulletObstaclesPenetration}},
      {"player rebound excludes player penetration",
       {Perk(1, PerkType::BulletPlayersPenetration, {0, 1}), Perk(2, PerkType::BulletPlayerRebound, {0, 1, 1})},
       [](PerksProgress& p) { p.Upgrade(PerkType::BulletPlayerRebound); }, {}, {PerkType::BulletPlayerRebound}},
      {"player penetration excludes player rebound",
       {Perk(1, PerkType::BulletPlayersPenetration, {0, 1, 1}), Perk(2, PerkType::BulletPlayerRebound, {0, 1})},
       [](PerksProgress& p) { p.Upgrade(PerkType::BulletPlayersPenetration); }, {}, {PerkType::BulletPlayersPenetration}},
      {"drawn ones are left out", {Perk(1, PerkType::Damage, {1, 2}), Perk(2, PerkType::MoveSpeed, {0, 1})},
       [](PerksProgress&) {}, {PerkType::Damage}, {PerkType::MoveSpeed}},
      {"everything drawn: a repeat", {Perk(1, PerkType::Damage, {1, 2}), Perk(2, PerkType::MoveSpeed, {0, 1})},
       [](PerksProgress&) {}, {PerkType::Damage, PerkType::MoveSpeed}, {PerkType::Damage, PerkType::MoveSpeed}},
      {"nothing offerable: the default", {Perk(1, PerkType::Damage, {1, 2}, 10, 0, false)}, [](PerksProgress&) {}, {},
       {PerkType::None}},
  };
  for (const Case& c : cases) {
    auto table = Table(c.perks);
    PerksProgress p(config, table);
    c.prepare(p);
    std::vector<PerkData> exceptRecords;
    // The records are copies, so an exclusion has to match by content and not by the address of
    // the table's own record. GetPerk's result is dereferenced unchecked, so a case may list only
    // types that its table holds.
    for (PerkType t : c.exceptTypes) exceptRecords.push_back(*table->GetPerk(t));
    std::vector<const PerkData*> except{nullptr};  // empty entries are allowed
    // Pointers are taken in a second loop, after exceptRecords has stopped growing; a push_back
    // that reallocates would leave earlier pointers dangling.
    for (const PerkData& e : exceptRecords) except.push_back(&e);
    std::map<PerkType, int> seen;
    // 200 draws between two perks of equal weight make it practically impossible that an allowed
    // one never turns up, which the size check below relies on.
    for (int i = 0; i < 200; ++i) seen[table->GetRandomPerk(p, except).type]++;
    for (const auto& [type, n] : seen)
      EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), type), c.allowed.end())
          << c.name << ": drew perk " << static_cast<int>(type);
    // The loop above shows that nothing forbidden was drawn; equal sizes then show that every
    // allowed perk was drawn at least once.
    EXPECT_EQ(seen.size(), c.allowed.size()) << c.name;
  }
}

TEST_F(PerksTest, TargetExperienceByModeAndLevel) {
  auto table = Table({Perk(1, PerkType::BonusInGameExp, {1, 1.5f})});
  struct Case {
    GameMode mode;
    float expModificator;  // > 0: an Arena world with this exponent
    int level;
    int target;
  };
  for (Case c : {Case{GameMode::IO, 0, 0, 100}, Case{GameMode::IO, 0, 4, 252}, Case{GameMode::BossFight, 0, 4, 252},
                 Case{GameMode::BattleRoyale, 0, 0, 100}, Case{GameMode::BattleRoyale, 0, 4, 200},
                 Case{GameMode::Arena, 0, 4, 200},  // Arena without world data: the square root
                 Case{GameMode::Arena, 1.5f, 0, 100}, Case{GameMode::Arena, 1.5f, 4, 500},
                 Case{GameMode::Arena, 0.8f, 4, 252}}) {
    // Drops the world of the case before, which would otherwise reach the Arena case that is meant
    // to have none.
    GameCore::ArenaManager = nullptr;
    GameCore::TargetGameMode = c.mode;
    if (c.expModificator > 0) ArenaWorld(c.expModificator);
    PerksProgress p(config, table);
    // The level is set directly, without earning experience, because the target is worked out from
    // it when asked for.
    p.gameLevel = c.level;
    EXPECT_EQ(p.targetExp(), c.target) << "mode " << static_cast<int>(c.mode) << " level " << c.level;
  }
}

TEST_F(PerksTest, ExperienceGivesLevelsOnlyInArenaMatches) {
  auto table = Table({Perk(1, PerkType::BonusInGameExp, {1, 1.5f}), Perk(2, PerkType::Damage, {1, 2, 3, 4})});
  PerksProgress none(config, table);
  EXPECT_EQ(none.AddExp(1000, true), 0);  // no world data: no match experience
  EXPECT_EQ(none.gameExp, 0);

  ArenaWorld(1.0f);  // 100 + L x 50: 100, 150, 200, ...
  PerksProgress bot(config, table);
  // 260 - 100 leaves 160 for the first level, and 160 - 150 leaves 10 for the second. The third
  // would need 200, so the loop stops with 10 kept as progress.
  EXPECT_EQ(bot.AddExp(260, true), 2);  // crosses 100 and 100 + 150
  EXPECT_EQ(bot.gameLevel, 2);
  EXPECT_EQ(bot.gameExp, 10);
  EXPECT_EQ(bot.totalLevel, 2);  // a bot takes a random perk per level

  PerksProgress player(config, table);
  player.Upgrade(PerkType::BonusInGameExp);  // x 1.5, truncated
  // 5 x 1.5 = 7.5 is cut to 7. The total level of 1 checked below comes from the upgrade just
  // made, not from this experience.
  EXPECT_EQ(player.AddExp(5, false), 0);
  EXPECT_EQ(player.gameExp, 7);
  EXPECT_EQ(player.totalLevel, 1);  // the player chooses its perks itself

  GameCore::TutorialGame = true;  // the tutorial player never levels up
  PerksProgress tutorial(config, table);
  EXPECT_EQ(tutorial.AddExp(99, false), 0);
  // This point would reach the target of 100. Instead no level is given and the experience stays
  // at 99, one short of it.
  EXPECT_EQ(tutorial.AddExp(1, false), 0);
  EXPECT_EQ(tutorial.gameExp, 99);
  EXPECT_EQ(tutorial.gameLevel, 0);
}

TEST_F(PerksTest, ABrokenExperienceCurveStillEndsTheLevelLoop) {
  auto table = Table({Perk(1, PerkType::BonusInGameExp, {1})});
  // The level loop spends one target per level, so a target of 0 or less would let it run without
  // using anything up. The checks therefore ask for a target of at least 1 both before and after
  // levels are gained, and leave the exact number of levels open.
  for (float mod : {0.0f, -1.0f}) {
    GameCore::ArenaManager = nullptr;
    ArenaWorld(mod);
    PerksProgress p(config, table);
    EXPECT_GE(p.targetExp(), 1) << mod;
    const int levels = p.AddExp(1000, false);
    EXPECT_GT(levels, 0) << mod;
    EXPECT_GE(p.targetExp(), 1) << mod;
  }
  // The log gathers both exponents, so this shows that the error was written at least once, not
  // once for each.
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "expModificator must be above 0"));
}

TEST_F(PerksTest, MaximumHealthKeepsTheHealthFraction) {
  auto table = Table({Perk(1, PerkType::MaxHealth, {1, 1, 1, 1})});
  PerksProgress p(config, table);
  EXPECT_EQ(p.health, 100);
  p.health = 50;
  p.Upgrade(PerkType::MaxHealth);
  p.updateMaxHealth();
  // One level of the perk adds a quarter to the base: 100 x 1.25 = 125, and 50/100 of that is
  // 62.5, cut to 62. The table entries are all 1, so the quarter does not come from them.
  EXPECT_EQ(p.maxHealth, 125);
  EXPECT_EQ(p.health, 62);  // half of the new maximum, truncated
  p.gameLevel = 2;          // +10 base health per match level
  p.updateMaxHealth();
  EXPECT_EQ(p.maxHealth, 150);
  // The base is now 100 + 2 x 10 = 120, and 120 x 1.25 = 150. The fraction is taken from the
  // already truncated health, 62/125 x 150 = 74.4, so the result is 74 and not half of 150.
  EXPECT_EQ(p.health, 74);
  p.health = 0;  // dead stays dead
  p.updateMaxHealth();
  EXPECT_EQ(p.health, 0);

  // Without an old maximum there is no fraction: full health at the new one.
  auto broken = std::make_shared<CharConfig>();
  broken->baseHealth = 0;
  PerksProgress q(broken, table);
  EXPECT_EQ(q.maxHealth, 0);
  // The progress shares this config object, so the new base reaches it at the next
  // updateMaxHealth. The old maximum of 0 cannot serve as a divisor there.
  broken->baseHealth = 80;
  q.updateMaxHealth();
  EXPECT_EQ(q.maxHealth, 80);
  EXPECT_EQ(q.health, 80);
}

TEST_F(PerksTest, CopyFromCarriesTheRunAndRaisesEachPerk) {
  auto table = Table({Perk(1, PerkType::ReloadSpeed, {1, 0.8f, 0.6f}), Perk(2, PerkType::MaxHealth, {1, 1})});
  PerksProgress from(config, table);
  from.Upgrade(PerkType::ReloadSpeed);
  from.Upgrade(PerkType::ReloadSpeed);
  from.health = 40;
  // 140 agrees with match level 4 under the default config: 100 + 4 x 10.
  from.maxHealth = 140;
  from.gameExp = 33;
  from.gameLevel = 4;
  from.adsRespawnTaken = true;
  from.hardRespawnsTaken = 2;
  PerksProgress to(std::make_shared<CharConfig>(), table);
  std::vector<std::pair<PerkType, int>> raised;
  // Listens before the copy, since CopyFrom itself raises the upgrades.
  to.onUpgraded.Add([&](PerkType t, int l) { raised.push_back({t, l}); });
  to.CopyFrom(from);
  EXPECT_EQ(to.health, 40);
  EXPECT_EQ(to.maxHealth, 140);
  EXPECT_EQ(to.gameExp, 33);
  EXPECT_EQ(to.gameLevel, 4);
  EXPECT_TRUE(to.adsRespawnTaken);
  EXPECT_EQ(to.hardRespawnsTaken, 2);
  EXPECT_EQ(to.totalLevel, 0);  // not carried
  EXPECT_EQ(to.GetPerkLevel(PerkType::ReloadSpeed), 2);
  EXPECT_FLOAT_EQ(to.shotDelayWithPerk(), 0.6f);
  // One call per perk of the table, in table order, with the level it ends up at. MaxHealth is
  // raised too although its level is 0, so a listener must cope with level 0.
  EXPECT_EQ(raised, (std::vector<std::pair<PerkType, int>>{{PerkType::ReloadSpeed, 2}, {PerkType::MaxHealth, 0}}));
}

TEST_F(PerksTest, ValueTextsOfThePerkChoice) {
  auto table = Table({Perk(1, PerkType::ReloadSpeed, {1, 0.85f}), Perk(2, PerkType::MoveSpeed, {0, 0.5f}),
                      Perk(3, PerkType::ExtraBullet, {0, 1}), Perk(4, PerkType::BulletPoison, {0, 12.7f}),
                      Perk(5, PerkType::MaxHealth, {1, 1}), Perk(6, PerkType::Damage, {1, 1.2f}),
                      Perk(7, PerkType::RotatingWeapon1, {0, 1}), Perk(8, PerkType::HealOverTime, {0, 2.5f}),
                      Perk(9, PerkType::CritChance, {0, 0.125f}), Perk(10, PerkType::BulletObstaclesRebound, {0, 1}),
                      Perk(11, PerkType::GiftForEveryone, {0, 1})});
  PerksProgress p(config, table);
  // One upgrade each, so the texts below show the second entry of each table.
  for (const PerkData& perk : table->Perks) p.Upgrade(perk.type);
  // The move-speed text adds the character's configured speed (4 by default).
  Character* ch = eng::GameObject::Create("Char")->AddComponent<Character>();
  // Without a character only the perk's own share is shown, 0.5 x 100 = 50. With one it is (4 +
  // 0.5) x 100 = 450.
  EXPECT_EQ(p.GetValueForUI(PerkType::MoveSpeed, nullptr), "50");
  // ReloadSpeed turns a shorter delay into a gain: 0.85 is 15% less, shown as 115%. ExtraBullet
  // counts the ordinary bullet too, 1 + 1 = 2. Poison drops its decimals, 12.7 to 12, while
  // HealOverTime keeps one. The last three give an empty text: two perks without a number to show,
  // and None, which the table lacks.
  const std::vector<std::pair<PerkType, std::string>> expected{
      {PerkType::ReloadSpeed, "115%"}, {PerkType::MoveSpeed, "450"},    {PerkType::ExtraBullet, "2"},
      {PerkType::BulletPoison, "12"},  {PerkType::MaxHealth, "125%"},   {PerkType::Damage, "120%"},
      {PerkType::RotatingWeapon1, "1"}, {PerkType::HealOverTime, "2.5"}, {PerkType::CritChance, "12%"},
      {PerkType::BulletObstaclesRebound, ""}, {PerkType::GiftForEveryone, ""}, {PerkType::None, ""}};
  for (const auto& [type, text] : expected) EXPECT_EQ(p.GetValueForUI(type, ch), text) << static_cast<int>(type);
}
