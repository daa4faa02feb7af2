// Bots: their identity draws, their spawns and respawns by mode, the brain of each life, the
// first match's bots, and what freezes them; in real match scenes where the match matters.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/Core.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "data/WeaponsData.h"
#include "harness/MatchFixture.h"
#include "match/BotLogic.h"
#include "match/BotLogicUniversal.h"
#include "match/BotsManager.h"
#include "match/CharWeapon.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "match/MatchUI.h"
#include "match/PUNConnection.h"
#include "platform/physics/Physics.h"
#include "profile/PlayerData.h"

using namespace Kelvane;
using eng::Vector3;

namespace {

SkinData Skin(int id, int levelLock, MoneyType price = MoneyType::Soft) {
  SkinData s;
  s.id = id;
  s.levelLock = levelLock;
  s.price.priceType = price;
  return s;
}

WeaponData Weapon(int id, int levelLock, MoneyType price = MoneyType::Soft) {
  WeaponData w;
  w.id = id;
  w.levelLock = levelLock;
  w.price.priceType = price;
  return w;
}

// Every id `draw` gives in `n` seeded draws.
template <typename F>
std::set<int> Drawn(F draw, int n = 400) {
  eng::Random::InitState(11);
  std::set<int> ids;
  for (int i = 0; i < n; ++i) ids.insert(draw());
  return ids;
}

BotController* Ctl(Character* c) { return c->bot.get(); }
BotLogicUniversal* Universal(Character* c) { return dynamic_cast<BotLogicUniversal*>(c->bot->botLogic.get()); }

// Waits until the dead `bot` is hidden (its third second tick) and a frame more for the spawn
// check.
::testing::AssertionResult WaitHidden(kvtest::MatchHarness& m, Character* bot) {
  auto r = m.RunUntil([&] { return !bot->Spawned; }, 3.5, "the dead body hidden");
  if (r) m.RunFrames(2);
  return r;
}

}  // namespace

// ---- identity ------------------------------------------------------------------------------------

TEST(BotRosterDraws, SkinsAndWeaponsQualifyByLevelLockAndThePlayersWeapon) {
  GameData data;
  data.Skins = {Skin(1, 0), Skin(2, 3), Skin(3, 4)};
  WeaponsData weapons;
  weapons.Weapons = {Weapon(1, 0), Weapon(2, 5), Weapon(3, 10), Weapon(4, 22), Weapon(5, 30)};
  struct Case {
    int level, current;
    std::set<int> skins, weapons;
  };
  const Case cases[] = {
      // Skins open one level early (level + 1 reaches the lock), weapons at their lock.
      {0, 0, {1}, {1}},
      {2, 0, {1, 2}, {1}},
      {5, 0, {1, 2, 3}, {1, 2}},
      // At level 20 every unlocked weapon, the player's own included.
      {20, 3, {1, 2, 3}, {1, 2, 3}},
      // Above 20 only locks of 10 and more, never the player's own weapon.
      {21, 0, {1, 2, 3}, {3}},
      {25, 3, {1, 2, 3}, {4}},
      {25, 4, {1, 2, 3}, {3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Drawn([&] { return BotRoster::RandomSkin(c.level, data); }), c.skins) << "level " << c.level;
    EXPECT_EQ(Drawn([&] { return BotRoster::RandomWeapon(c.level, c.current, weapons); }), c.weapons)
        << "level " << c.level << " holding " << c.current;
  }
  // Nothing qualifies: any of them.
  WeaponsData locked;
  locked.Weapons = {Weapon(7, 50), Weapon(8, 60)};
  EXPECT_EQ(Drawn([&] { return BotRoster::RandomWeapon(0, 0, locked); }), (std::set<int>{7, 8}));
  // No records at all: 0.
  EXPECT_EQ(BotRoster::RandomSkin(3, GameData{}), 0);
  const BotData bot = BotRoster::RandomBot(5, 0, data, weapons);
  EXPECT_EQ(bot.level, 5);
}

TEST(BotRosterDraws, OfferItemsQualifyOnceInFifty) {
  GameData data;
  data.Skins = {Skin(1, 0), Skin(9, 0, MoneyType::Offer)};
  eng::Random::InitState(3);
  int offers = 0;
  const int n = 5000;
  for (int i = 0; i < n; ++i) offers += BotRoster::RandomSkin(0, data) == 9;
  // A chance of 1 in 50 to qualify, then 1 in 2 to be picked: about 1 %.
  EXPECT_GT(offers, n / 250);
  EXPECT_LT(offers, n / 50);
}

TEST(BotRosterDraws, NamesComeFromTheListOfTheLanguage) {
  BotNames names;
  names.namesDefault = {"Ann"};
  names.namesJP = {"Haru"};
  names.namesKR = {"Minjun"};
  using L = Localization::PseudoLanguage;
  EXPECT_EQ(BotRoster::RandomName(L::Japanese, names), "Haru");
  EXPECT_EQ(BotRoster::RandomName(L::Korean, names), "Minjun");
  for (L other : {L::English, L::Russian, L::ChineseCN, L::Thai, L::Unknown}) EXPECT_EQ(BotRoster::RandomName(other, names), "Ann");
  EXPECT_EQ(BotRoster::RandomName(L::English, BotNames{}), "Bot");
}

// Within a match no name comes twice before the list is used up ("Pax killed Pax" reads as a
// suicide); then the list starts again.
TEST(BotRosterDraws, AMatchDrawsNamesWithoutReplacement) {
  BotNames names;
  names.namesDefault = {"Ann", "Bo", "Cy", "Dee", "Eli"};
  using L = Localization::PseudoLanguage;
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> drawn;
    std::set<std::string> first;
    for (size_t i = 0; i < names.namesDefault.size(); ++i) first.insert(BotRoster::RandomName(L::English, names, &drawn));
    EXPECT_EQ(first.size(), names.namesDefault.size());
    const std::string again = BotRoster::RandomName(L::English, names, &drawn);
    EXPECT_TRUE(first.count(again));
    EXPECT_EQ(drawn, std::vector<std::string>{again});
  }
}

// ---- creation and spawns ---------------------------------------------------------------------------

TEST(BotSpawn, ArenaBotsAreRegisteredNamedAndDrawnFromTheirArenasRoster) {
  struct Case {
    int league, arenaId, world, index;
  };
  // The first and the last arena of world 1 of the first league, and of the second league.
  for (const Case& c : {Case{0, 101, 1, 0}, Case{0, 104, 1, 3}, Case{1, 201, 1, 0}}) {
    kvtest::MatchHarness m;
    ASSERT_TRUE(m.BootToLobby());
    Core::Player.NewBalance().l = c.league;
    ASSERT_TRUE(m.StartArena(c.arenaId)) << c.arenaId;
    const ArenaBot roster = Core::GameSettings->ArenaBots.GetBotForArena(c.league, c.world, c.index);
    const std::vector<Character*> bots = m.Bots();
    ASSERT_EQ(static_cast<int>(bots.size()), Core::GameSettings->Bots.BotsNumber);
    // No two bots of a match share a name.
    std::set<std::string> named;
    for (Character* b : bots) named.insert(b->playerName);
    EXPECT_EQ(named.size(), bots.size());
    ASSERT_EQ(GameCore::Bots->BotsNumber(), Core::GameSettings->Bots.BotsNumber);
    EXPECT_EQ(GameCore::Bots->SpawnedBotsNumber(), GameCore::Bots->BotsNumber());
    for (Character* b : bots) {
      EXPECT_TRUE(b->Spawned);
      EXPECT_EQ(b->gameObject()->name().rfind("CharacterBot", 0), 0u);
      const int number = std::stoi(b->gameObject()->name().substr(12));
      EXPECT_GE(number, 1000);
      EXPECT_LE(number, 9999);
      EXPECT_EQ(b->turnSpeed, 540);
      // Its skill's speed counts from the first spawn on.
      EXPECT_FLOAT_EQ(b->moveSpeed, b->GetMoveSpeed());
      const BotLogicUniversal* brain = Universal(b);
      ASSERT_NE(brain, nullptr) << c.arenaId;
      EXPECT_EQ(brain->worldId, c.world);
      EXPECT_EQ(brain->arenaIndex, c.index);
      EXPECT_GE(brain->skillLevel, roster.skillMinLevel) << c.arenaId;
      EXPECT_LE(brain->skillLevel, roster.skillMaxLevel) << c.arenaId;
      // The first spawn starts at the roster's level; the name is one of the default list.
      EXPECT_EQ(b->perksProgress->gameLevel, roster.startLevel) << c.arenaId;
      const auto& names = Core::GameData->BotNames.namesDefault;
      EXPECT_NE(std::find(names.begin(), names.end(), b->playerName), names.end()) << b->playerName;
      // Skin and weapon are what the brain's budget bought.
      EXPECT_EQ(b->SkinId(), Ctl(b)->skinId);
      EXPECT_EQ(b->WeaponId(), Ctl(b)->weaponId);
      EXPECT_GT(b->WeaponId(), 0) << "every bot carries a weapon";
      EXPECT_FALSE(b->weapon->chosenSlot().empty());
      EXPECT_GT(b->charConfigs->baseHealth, 0);
      EXPECT_GT(b->charConfigs->moveSpeed, 0);
    }
  }
}

// A bot whose equipment draw named no weapon (none of its quality: the id stays 0) still
// throws at its next life: it carries the weapon of its roster draw.
TEST(BotSpawn, WithoutAnEquipmentWeaponABotCarriesItsRosterDrawsWeapon) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(102));  // to be won against 7: a killed bot comes back
  Character* b = m.Bots()[0];
  // The respawn reads the equipment of the brain of this life, drawn then: no weapon of any
  // quality is there to draw.
  auto& byQuality = Core::WeaponsData->itemsByQuality;
  const auto kept = byQuality;
  for (auto& [quality, ids] : byQuality) ids.clear();
  Ctl(b)->weaponId = 0;
  m.Kill(b, m.Me());
  const bool back = m.RunUntil([&] { return b->Spawned && !b->isDead(); }, 6, "the respawn");
  byQuality = kept;
  ASSERT_TRUE(back);
  EXPECT_TRUE(m.log().Contains("no weapon of quality q"));
  EXPECT_GT(Ctl(b)->data.weapon, 0);
  EXPECT_EQ(Ctl(b)->weaponId, Ctl(b)->data.weapon);
  EXPECT_EQ(b->WeaponId(), Ctl(b)->weaponId);
  ASSERT_FALSE(b->weapon->chosenSlot().empty());
  EXPECT_EQ(b->weapon->chosenSlot().data->id, b->WeaponId());
}

TEST(BotSpawn, RespawnsFollowTheModesRules) {
  struct Case {
    const char* name;
    GameMode mode;
    int arenaId;         // Arena only
    bool endedFirst;     // the match has ended before the deaths
    int kills;           // bots killed one after the other
    int expectBack;      // how many of them come back
  };
  const Case cases[] = {
      // Arena 102 is to be won against 7: the player and 5 bots have spawned, so one may come back.
      {"Arena below its target", GameMode::Arena, 102, false, 2, 1},
      {"Arena after the end", GameMode::Arena, 102, true, 1, 0},
      {"BattleRoyale", GameMode::BattleRoyale, 0, false, 1, 0},
      {"IO", GameMode::IO, 0, false, 2, 2},
      {"IO after the end", GameMode::IO, 0, true, 1, 0},
  };
  for (const Case& c : cases) {
    kvtest::MatchHarness m;
    ASSERT_TRUE(c.mode == GameMode::Arena ? m.StartArena(c.arenaId) : m.StartMatch(c.mode)) << c.name;
    if (c.endedFirst) PUNConnection::GameEnded = true;
    const std::vector<Character*> bots = m.Bots();
    const std::vector<Character*> victims(bots.begin(), bots.begin() + c.kills);
    int back = 0;
    for (Character* v : victims) {
      const int brains = Ctl(v)->brainsMade();
      m.Kill(v, m.Me());
      ASSERT_TRUE(WaitHidden(m, v)) << c.name;
      if (v->Spawned) {
        ++back;
        EXPECT_FALSE(v->isDead()) << c.name;
        // A new life with a new brain.
        EXPECT_EQ(Ctl(v)->brainsMade(), brains + 1) << c.name;
        EXPECT_FALSE(Ctl(v)->firstSpawn);
      }
    }
    EXPECT_EQ(back, c.expectBack) << c.name;
  }
}

TEST(BotSpawn, ARespawnTakesTheEquipmentOfTheLifeBeforeAndTheSpeedOfItsNewBrain) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartMatch(GameMode::IO));
  Character* bot = m.Bots()[0];
  // The life before: its brain's equipment is computed once and kept.
  const StatsContainer before = Ctl(bot)->GetEquipStats();
  const int brains = Ctl(bot)->brainsMade();
  m.Kill(bot, m.Me());
  ASSERT_TRUE(WaitHidden(m, bot));
  ASSERT_TRUE(bot->Spawned);
  EXPECT_EQ(Ctl(bot)->brainsMade(), brains + 1);
  EXPECT_EQ(bot->charConfigs->baseHealth, before.health);
  EXPECT_EQ(bot->charConfigs->baseDamage, before.damage);
  EXPECT_FLOAT_EQ(bot->charConfigs->moveSpeed, before.moveSpeed);
  // IO bots are of skill 0: 0.8 of their speed, from the spawn on.
  EXPECT_FLOAT_EQ(bot->moveSpeedFactor, 0.8f);
  EXPECT_FLOAT_EQ(bot->moveSpeed, bot->GetMoveSpeed());
  EXPECT_LT(bot->moveSpeed, bot->charConfigs->moveSpeed + bot->perksProgress->GetPerkValue(PerkType::MoveSpeed));
}

TEST(BotSpawn, BotsFreezeWhileThePlayerIsAwayOrOnAnIsland) {
  for (bool missing : {false, true}) {
    kvtest::MatchHarness m;
    ASSERT_TRUE(m.StartMatch(GameMode::IO));  // IO bots come back at once
    m.RunSeconds(0.5);
    Character* dead = m.Bots()[0];
    m.Kill(dead, m.Me());
    eng::Ref<Character> me = m.Me();
    if (missing) GameCore::Me = nullptr;
    else me->isCharOnIsland = true;
    std::vector<float> timers;
    for (Character* b : m.Bots()) timers.push_back(Universal(b)->timerAfterShoot);
    ASSERT_TRUE(m.RunUntil([&] { return !dead->Spawned; }, 3.5, "the dead body hidden"));
    m.RunSeconds(1);
    EXPECT_FALSE(dead->Spawned) << "no spawn while frozen; missing " << missing;
    for (size_t i = 1; i < timers.size(); ++i)
      EXPECT_FLOAT_EQ(Universal(m.Bots()[i])->timerAfterShoot, timers[i]) << "a brain ran; missing " << missing;
    if (missing) GameCore::Me = me;
    else me->isCharOnIsland = false;
    m.RunFrames(2);
    EXPECT_TRUE(dead->Spawned) << missing;
    EXPECT_GT(Universal(m.Bots()[1])->timerAfterShoot, timers[1]) << missing;
  }
}

// ---- the first match -------------------------------------------------------------------------------

TEST(TutorialBots, WaitForTheFirstThrowThenStandStillAsBotAndNeverComeBack) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartTutorial());
  const std::vector<Character*> bots = m.Bots();
  ASSERT_EQ(static_cast<int>(bots.size()), Core::GameSettings->Bots.BotsNumberTutorial);
  m.Move({0, 1});
  m.RunSeconds(2);
  m.Move({0, 0});
  for (Character* b : bots) EXPECT_FALSE(b->Spawned) << "before the first throw";
  m.FireStepDone();
  std::vector<Vector3> at;
  for (Character* b : bots) {
    EXPECT_TRUE(b->Spawned);
    EXPECT_EQ(b->playerName, "Bot");
    EXPECT_EQ(b->SkinId(), BotLogicIOTutorial::kSkinId);
    EXPECT_EQ(b->WeaponId(), BotLogicIOTutorial::kWeaponId);
    EXPECT_FLOAT_EQ(b->moveSpeedFactor, 0.7f);
    EXPECT_STREQ(Ctl(b)->botLogic->Name(), "IOTutorial");
    at.push_back(b->transform()->position());
  }
  m.RunSeconds(3);
  for (size_t i = 0; i < bots.size(); ++i) {
    EXPECT_EQ(bots[i]->transform()->position(), at[i]) << "a tutorial bot stands";
    EXPECT_FALSE(Ctl(bots[i])->Fire);
  }
  m.Kill(bots[0], m.Me());
  ASSERT_TRUE(WaitHidden(m, bots[0]));
  m.RunSeconds(2);
  EXPECT_FALSE(bots[0]->Spawned) << "no respawn in the first match";
}

TEST(TutorialBots, AnObstacleTurnsThemAwayAndTheyKeepWalking) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartTutorial());
  m.FireStepDone();
  Character* bot = m.Bots()[0];
  eng::Collider* wall = eng::GameObject::Find("Walls")->children().front()->GetComponent<eng::Collider>();
  ASSERT_NE(wall, nullptr);
  eng::Collision hit;
  hit.collider = wall;
  hit.gameObject = wall->gameObject();
  hit.contactCount = 1;
  hit.contacts.push_back({bot->transform()->position(), Vector3(1, 0, 0), bot->col.get(), wall});
  Ctl(bot)->botLogic->CollisionWithObstacle(hit);
  // The stick points along the normal, in the forward frame.
  const Vector3 local = bot->forwardDirection->InverseTransformDirection(Vector3(1, 0, 0));
  const eng::Vector2 stick = eng::Vector2(local.x, local.z).normalized();
  EXPECT_NEAR(Ctl(bot)->Move.x, stick.x, 1e-4f);
  EXPECT_NEAR(Ctl(bot)->Move.y, stick.y, 1e-4f);
  // A contact with something that is no obstacle changes nothing.
  hit.collider = m.Me()->col.get();
  hit.gameObject = m.Me()->gameObject();
  hit.contacts[0].normal = Vector3(0, 0, 1);
  Ctl(bot)->botLogic->CollisionWithObstacle(hit);
  EXPECT_NEAR(Ctl(bot)->Move.x, stick.x, 1e-4f);
  const Vector3 from = bot->transform()->position();
  m.RunSeconds(1);
  EXPECT_NEAR(Ctl(bot)->Move.x, stick.x, 1e-4f) << "nothing stops it again";
  EXPECT_GT(eng::Vector3::Distance(bot->transform()->position(), from), 0.5f);
}

TEST(TutorialBots, AMissingArmourAddsNothingInsteadOfFailingTheBot) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.BootToLobby());
  auto& items = Core::GameData->Equip.items;
  const auto kept = items;
  items.erase(std::remove_if(items.begin(), items.end(),
                             [](const EquipItemData& i) {
                               return i.id == BotLogicIOTutorial::kArmourId && i.type == PlayerEquipmentItemType::a;
                             }),
              items.end());
  BotLogicIOTutorial brain;
  const StatsContainer stats = brain.GetEquipStats();
  items = kept;
  const WeaponData& w = Core::WeaponsData->GetWeapon(BotLogicIOTutorial::kWeaponId);
  EXPECT_EQ(stats.damage, w.bonusStats.damage);
  EXPECT_EQ(stats.health, 0);
  EXPECT_TRUE(m.log().Contains(eng::LogLevel::Error, "armour 1 is missing"));
  // With the armour: its health and speed.
  const StatsContainer full = BotLogicIOTutorial().GetEquipStats();
  EXPECT_EQ(full.health, Core::GameData->Equip.GetItem(1, PlayerEquipmentItemType::a)->bonusStats.health);
  EXPECT_GT(full.moveSpeed, 0);
}
