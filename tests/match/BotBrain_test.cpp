// The universal bot brain: its budget and start values, its target choice, chase, throw and
// flight, the run back into the ring, obstacle turns and its walks over the navigation mesh.
//
// The fixture is World1_Arena0: open floor from -11 to 11, diamond blocks at (-4, 4) and
// (4, -4), round blocks of radius 1 at (-5, -5) and (5, 5), the ring centred on the origin. One
// bot (the subject) thinks; the other bots are puppets parked where a test puts them.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Core.h"
#include "core/Utils.h"
#include "data/GameData.h"
#include "data/GameSettings.h"
#include "data/WeaponsData.h"
#include "harness/MatchFixture.h"
#include "match/BattleRoyaleRing.h"
#include "match/BotLogicUniversal.h"
#include "match/CharWeapon.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "match/MatchPieces.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/Physics.h"

using namespace Kelvane;
using eng::Vector2;
using eng::Vector3;

namespace {

using Slot = BotLogicUniversal::Slot;

// Null when the bot runs another kind of brain; Fixture::Start turns that into a failed assertion
// before a test can use the pointer.
BotLogicUniversal* Brain(Character* c) { return dynamic_cast<BotLogicUniversal*>(c->bot->botLogic.get()); }

void Place(Character* c, float x, float z) { c->PlaceAt({x, 0, z}); }

// The bot's weapon reloaded (and its pause after the last throw over) or just thrown.
void SetReloaded(BotLogicUniversal* brain, bool reloaded) {
  // The throw needs both clocks: 10 lies far past the 0.5 pause the fight tests set, and the
  // slot's counter at 0 means no delay is left. In the other state the pause has just begun and
  // the slot still has 1 to wait.
  brain->timerAfterShoot = reloaded ? 10.0f : 0.0f;
  brain->Steered()->weapon->chosenSlot().shotDelayCounter = reloaded ? 0.0f : 1.0f;
}

// One arena match per instance. The pointers stay null until Start succeeds, so Start comes first,
// inside an ASSERT; Style, Hold and StickTowards use them without a check. They point at
// characters of the match and own nothing.
struct Fixture {
  kvtest::MatchHarness m;
  Character* subject = nullptr;
  BotLogicUniversal* brain = nullptr;
  std::vector<Character*> others;

  ::testing::AssertionResult Start() {
    auto r = m.StartArena(101);
    if (!r) return r;
    std::vector<Character*> bots = m.Bots();
    subject = bots[0];
    brain = Brain(subject);
    if (!brain) return ::testing::AssertionFailure() << "no universal brain";
    // Indexed by i - 1 without a bounds check, so it needs a place for each bot after the subject.
    // The row lies at the north edge, some 17 from the southern spots where most tests stand the
    // subject, which is beyond the default chase distance of 10.
    const Vector3 parking[] = {{-9, 0, 9}, {-6, 0, 9}, {-3, 0, 9}, {0, 0, 9.5f}};
    for (size_t i = 1; i < bots.size(); ++i) {
      m.Puppet(bots[i]);
      bots[i]->PlaceAt(parking[i - 1]);
      others.push_back(bots[i]);
    }
    // The north-east corner is about 19 from (0, -8), so the player is no candidate unless a test
    // moves it closer.
    m.Me()->PlaceAt({9, 0, 9});
    return ::testing::AssertionSuccess();
  }
  // The fight values of a skill, without the random parts.
  void Style(bool attackPlayer, bool prioritizeLocalPlayer, float maxChase = 10) {
    brain->attackPlayer = attackPlayer;
    brain->prioritizeLocalPlayer = prioritizeLocalPlayer;
    brain->maxChaseDistance = maxChase;
    // A target still held would limit the next choice by its distance, so each style starts with
    // none.
    brain->targetPlayer = nullptr;
  }
  // The subject faces `facing` (world) and thinks only of the target it has.
  void Hold(Vector3 facing) {
    subject->transform()->SetRotation(eng::Quaternion::LookRotation(facing));
    // The two timers are pushed far off so that neither a new target choice nor a new aim offset
    // falls due during the test. The collision override is cleared too, which is why a test that
    // wants an override has to call Hold before it makes the contact.
    brain->updateTargetTimer = -1000;
    brain->updateRandomOffsetTimer = 1000;
    brain->aimingRandomOffset = {};
    brain->inputOverrideByCollisionTimer = 0;
  }
  // The stick is read in the frame of the character's forwardDirection, not in world axes, so
  // expected directions are turned into that frame first. World x and z become stick x and y, and
  // the length is dropped: the result compares directions only.
  Vector2 StickTowards(Vector3 world) const {
    const Vector3 l = subject->forwardDirection->InverseTransformDirection(world);
    return Vector2(l.x, l.z).normalized();
  }
};

}  // namespace

// ---- strength ------------------------------------------------------------------------------------

TEST(BotBudget, SkillBuysQualityAndLevelsInAlternatingPasses) {
  struct Case {
    int skill;
    std::array<std::pair<int, int>, 5> slots;  // (quality index, level) of armour, weapon, skin, ring, ring
  };
  // Each row shows where the money ran out. Skill -1 has 180 - 120 = 60, enough for three slots;
  // quality index -1 marks a slot that bought nothing. Skill 3 has 540 and can raise only armour
  // and weapon to level 2. Skill 6 with 900 already fills all five slots at index 4, so the 1500
  // of skill 11 buys nothing more.
  const Case cases[] = {
      {-1, {{{0, 0}, {0, 0}, {0, 0}, {-1, 0}, {-1, 0}}}},
      {0, {{{0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 0}}}},
      {1, {{{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}}},
      {2, {{{2, 0}, {1, 2}, {1, 2}, {1, 2}, {1, 2}}}},
      {3, {{{2, 2}, {2, 2}, {2, 0}, {2, 0}, {2, 0}}}},
      {4, {{{3, 0}, {3, 0}, {3, 0}, {2, 2}, {2, 2}}}},
      {5, {{{3, 2}, {3, 2}, {3, 2}, {3, 2}, {3, 0}}}},
      {6, {{{4, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 0}}}},
      {11, {{{4, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 0}}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BotLogicUniversal::BudgetForSkill(c.skill), 180 + 120 * c.skill);
    const auto slots = BotLogicUniversal::BuySlots(BotLogicUniversal::BudgetForSkill(c.skill));
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(slots[i].quality, c.slots[i].first) << "skill " << c.skill << " slot " << i;
      EXPECT_EQ(slots[i].level, c.slots[i].second) << "skill " << c.skill << " slot " << i;
    }
  }
}

TEST(BotBudget, SkillsOutsideTheTableAreHeldWithALogLine) {
  eng::LogCapture log;
  // A value inside the range passes without a log line; the two outside it below are held at the
  // nearer end and log once each, hence the count of 2.
  EXPECT_EQ(BotLogicUniversal::ClampSkill(5), 5);
  EXPECT_FALSE(log.Contains("Bot skill"));
  EXPECT_EQ(BotLogicUniversal::ClampSkill(12), 11);
  EXPECT_EQ(BotLogicUniversal::ClampSkill(-4), -1);
  EXPECT_EQ(log.Count("Bot skill"), 2);
  // A brain of an out-of-range skill still buys (the top budget) instead of failing.
  BotLogicUniversal brain;
  // No Init here: the brain has no controller to hand its draws to, and buying still has to run
  // through.
  brain.skillLevel = 40;
  (void)brain.GetEquipStats();
  EXPECT_TRUE(log.Contains("Bot skill 40 lies outside -1..11"));
}

TEST(BotBudget, TheEquipmentOfSkillsZeroAndOneFromTheCatalogue) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  BotController* ctl = m.Bots()[0]->bot.get();
  const GameData& data = *Core::GameData;
  {
    // Skill 0: q1 everywhere, levels 2 on armour, weapon, skin and the first ring.
    BotLogicUniversal brain;
    brain.skillLevel = 0;
    // Init ties the brain to the controller. GetEquipStats then leaves the drawn weapon and skin
    // ids there, so the ids may be read only after that call.
    brain.Init(ctl);
    const StatsContainer s = brain.GetEquipStats();
    const WeaponData& w = Core::WeaponsData->GetWeapon(ctl->weaponId);
    EXPECT_EQ(w.quality, Quality::q1);
    EXPECT_EQ(data.GetSkin(ctl->skinId).quality, Quality::q1);
    // The weapon is a random draw, so the expected sums are built from the item whose id the call
    // left behind, raised to level 2 in the same way as the armour.
    StatsContainer armour = data.Equip.defaultArmor.bonusStats;
    armour.ApplyLevel(2, PlayerEquipmentItemType::a);
    StatsContainer weapon = w.bonusStats;
    weapon.ApplyLevel(2, PlayerEquipmentItemType::w);
    // Both rings count with the plain speed of the first q1 ring, although the first ring has
    // level 2: the level adds no speed to it.
    const float ring = data.Equip.itemsByTypeAndQuality.at(PlayerEquipmentItemType::r).at(Quality::q1).front().bonusStats.moveSpeed;
    EXPECT_EQ(s.health, armour.health);
    EXPECT_EQ(s.damage, weapon.damage);
    EXPECT_FLOAT_EQ(s.moveSpeed, armour.moveSpeed + weapon.moveSpeed + 2 * ring);
    // Computed once: asking again draws nothing and gives the same.
    const int weaponId = ctl->weaponId;
    const StatsContainer again = brain.GetEquipStats();
    EXPECT_EQ(again.health, s.health);
    EXPECT_EQ(ctl->weaponId, weaponId);
  }
  {
    // Skill 1: q2 at level 0 everywhere.
    BotLogicUniversal brain;
    brain.skillLevel = 1;
    brain.Init(ctl);
    const StatsContainer s = brain.GetEquipStats();
    EXPECT_EQ(Core::WeaponsData->GetWeapon(ctl->weaponId).quality, Quality::q2);
    EXPECT_EQ(data.GetSkin(ctl->skinId).quality, Quality::q2);
    EXPECT_EQ(s.health, data.Equip.itemsByTypeAndQuality.at(PlayerEquipmentItemType::a).at(Quality::q2).front().bonusStats.health);
  }
}

TEST(BotBudget, AQualityWithoutItemsLeavesItsSlotEmpty) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  BotController* ctl = m.Bots()[0]->bot.get();
  auto& weapons = Core::WeaponsData->itemsByQuality;
  auto& skins = Core::GameData->skinsByQuality;
  // These tables belong to the shared game data, so copies are kept and put back straight after
  // the call, before the checks.
  const auto keptWeapons = weapons.at(Quality::q2);
  const auto keptSkins = skins.at(Quality::q2);
  // Two ways of having no items are covered: the weapon list stays but is empty, while the skin
  // key is gone altogether.
  weapons[Quality::q2].clear();
  skins.erase(Quality::q2);
  // Marker ids that the draw must leave untouched when it finds nothing.
  ctl->weaponId = 777;
  ctl->skinId = 778;
  BotLogicUniversal brain;
  brain.skillLevel = 1;
  brain.Init(ctl);
  const StatsContainer s = brain.GetEquipStats();
  weapons[Quality::q2] = keptWeapons;
  skins[Quality::q2] = keptSkins;
  EXPECT_EQ(ctl->weaponId, 777);
  EXPECT_EQ(ctl->skinId, 778);
  EXPECT_EQ(s.damage, 0);  // no weapon
  EXPECT_GT(s.health, 0);  // the armour is there
  EXPECT_TRUE(m.log().Contains("no weapon of quality q2; the slot stays empty"));
  EXPECT_TRUE(m.log().Contains("no skin of quality q2; the slot stays empty"));
}

TEST(BotStart, LevelsAndHealthByModeAndArena) {
  // IO: a share of the player's level by its band; without a player none.
  {
    kvtest::MatchHarness m;
    ASSERT_TRUE(m.StartMatch(GameMode::IO));
    Character* bot = m.Bots()[0];
    struct Band {
      int level;
      float lo, hi;
    };
    // The bounds are cut to whole levels like the result. For level 3 they are 1.5 and 2.1, so 1
    // to 2; for level 9 they are 6.3 and 8.1, so 6 to 8. Levels 3, 4, 9 and 10 stand on both sides
    // of the two band limits.
    for (const Band& b : {Band{3, 0.5f, 0.7f}, Band{4, 0.7f, 0.9f}, Band{9, 0.7f, 0.9f}, Band{10, 0.9f, 1.2f}}) {
      m.Me()->perksProgress->gameLevel = b.level;
      for (int i = 0; i < 20; ++i) {
        // Back to 0 each round, so that a level left by the round before cannot pass for this
        // one's draw.
        bot->perksProgress->gameLevel = 0;
        BotLogicUniversal brain;
        brain.Init(bot->bot.get());
        brain.onSpawned();
        EXPECT_GE(bot->perksProgress->gameLevel, static_cast<int>(static_cast<float>(b.level) * b.lo)) << b.level;
        EXPECT_LE(bot->perksProgress->gameLevel, static_cast<int>(static_cast<float>(b.level) * b.hi)) << b.level;
      }
    }
    // The reference keeps hold of the character while GameCore::Me is empty, and it goes back
    // before the check so that the match ends with its player in place.
    eng::Ref<Character> me = m.Me();
    GameCore::Me = nullptr;
    bot->perksProgress->gameLevel = 0;
    BotLogicUniversal brain;
    brain.Init(bot->bot.get());
    brain.onSpawned();
    GameCore::Me = me;
    EXPECT_EQ(bot->perksProgress->gameLevel, 0);
  }
  // BattleRoyale: 0 or 1.
  {
    kvtest::MatchHarness m;
    ASSERT_TRUE(m.StartMatch(GameMode::BattleRoyale));
    for (Character* b : m.Bots()) EXPECT_LE(b->perksProgress->gameLevel, 1);
  }
  // Arena: the roster's start level at the first spawn, 0.8 to 1.2 of it later; from the
  // second arena on about half the bots start hurt.
  {
    kvtest::MatchHarness m;
    ASSERT_TRUE(m.StartArena(104));
    const ArenaBot roster = Core::GameSettings->ArenaBots.GetBotForArena(0, 1, 3);
    ASSERT_GT(roster.startLevel, 0);
    Character* bot = m.Bots()[0];
    int hurt = 0;
    for (int i = 0; i < 40; ++i) {
      bot->perksProgress->gameLevel = 0;
      // Health is filled up again each round; otherwise a bot hurt once would count as hurt in the
      // rounds after it.
      bot->perksProgress->health = bot->perksProgress->maxHealth;
      BotLogicUniversal brain;
      // The false says that this is not the first spawn, which selects the 0.8 to 1.2 spread
      // instead of the exact start level. World 1 and index 3 are arena 104, the same entry the
      // roster was read from.
      brain.InitArenaValues(1, 3, false);
      brain.Init(bot->bot.get());
      brain.onSpawned();
      EXPECT_GE(bot->perksProgress->gameLevel, static_cast<int>(static_cast<float>(roster.startLevel) * 0.8f));
      EXPECT_LE(bot->perksProgress->gameLevel, static_cast<int>(static_cast<float>(roster.startLevel) * 1.2f));
      const double share = static_cast<double>(bot->perksProgress->health) / static_cast<double>(bot->perksProgress->maxHealth);
      if (share < 1) {
        ++hurt;
        EXPECT_GE(share, 0.29);
        EXPECT_LE(share, 0.95);
      }
    }
    // With a chance of about one half, 40 rounds give around 20 hurt bots. The limits lie almost
    // four standard deviations away, so chance alone hardly ever breaks them.
    EXPECT_GT(hurt, 8);
    EXPECT_LT(hurt, 32);
  }
  {
    kvtest::MatchHarness m;
    ASSERT_TRUE(m.StartArena(101));
    for (Character* b : m.Bots()) EXPECT_EQ(b->perksProgress->health, b->perksProgress->maxHealth) << "first arena";
  }
}

// ---- targets -------------------------------------------------------------------------------------

TEST(BotTargets, TheFirstAcceptableCandidateOfTheRoomCircle) {
  struct Case {
    const char* name;
    bool attackPlayer, prioritize;
    Vector3 subject, me, first, second;  // first and second: the next bots in room order
    int expect;                           // 0 none, 1 the player, 2 first, 3 second
  };
  // Distances behind some rows: in the second, the first bot is 6.1 away and the other only 2, yet
  // room order wins. At (0, 2.5) a bot is 10.5 away, just past the chase distance of 10. The line
  // to (-7, -3) is 8.6 long, so within range, but passes about 0.46 from the centre of the round
  // block at (-5, -5), whose radius is 1.
  const Case cases[] = {
      {"the player comes last", true, false, {0, 0, -8}, {2, 0, -8}, {-6, 0, -8}, {-9, 0, 9}, 2},
      {"the first acceptable, not the nearest", true, false, {0, 0, -8}, {9, 0, 9}, {6, 0, -9}, {-2, 0, -8}, 2},
      {"skills 3 and 4 look at the player first", true, true, {0, 0, -8}, {6, 0, -8}, {-2, 0, -8}, {-9, 0, 9}, 1},
      {"skill -1 leaves the player alone", false, false, {0, 0, -8}, {2, 0, -8}, {-9, 0, 9}, {-6, 0, 9}, 0},
      {"skill -1 still fights bots", false, false, {0, 0, -8}, {2, 0, -8}, {-3, 0, -8}, {-6, 0, 9}, 2},
      {"only within the chase distance", true, false, {0, 0, -8}, {9, 0, 9}, {0, 0, 2.5f}, {-9, 0, 9}, 0},
      {"not behind an obstacle", true, false, {0, 0, -8}, {9, 0, 9}, {-7, 0, -3}, {-9, 0, 9}, 0},
      // The east rim wall lies 3 behind that bot, within a throw's reach of the subject: it
      // hides nothing.
      {"a wall behind the candidate hides nothing", true, false, {3, 0, -8}, {9, 0, 9}, {9, 0, -8}, {-9, 0, 9}, 2},
  };
  for (const Case& c : cases) {
    // A new match per row, so no target or position carries over from the row before.
    Fixture f;
    ASSERT_TRUE(f.Start());
    f.Style(c.attackPlayer, c.prioritize);
    f.subject->PlaceAt(c.subject);
    f.m.Me()->PlaceAt(c.me);
    f.others[0]->PlaceAt(c.first);
    f.others[1]->PlaceAt(c.second);
    f.brain->chooseTarget();
    Character* want = c.expect == 0 ? nullptr : c.expect == 1 ? f.m.Me() : f.others[static_cast<size_t>(c.expect - 2)];
    EXPECT_EQ(f.brain->targetPlayer.get(), want) << c.name;
  }
}

TEST(BotTargets, ALostTargetsDistanceBoundsTheNextChoice) {
  Fixture f;
  ASSERT_TRUE(f.Start());
  // A chase distance of 12 leaves the bot 9 away within range, so only the lost target's 8.6 can
  // rule it out.
  f.Style(true, false, 12);
  Place(f.subject, 0, -8);
  // The target now stands behind the round block at (-5, -5), 8.6 away.
  Place(f.others[0], -7, -3);
  f.brain->targetPlayer = f.others[0];
  Place(f.others[1], 9, -8);  // 9 away: farther than the lost one
  f.brain->chooseTarget();
  EXPECT_EQ(f.brain->targetPlayer.get(), nullptr);
  Place(f.others[1], 6, -8);  // 6 away: closer
  // The call above ended with no target, and without one there is no bound. The lost target is set
  // again so that this choice is limited by 8.6 as well.
  f.brain->targetPlayer = f.others[0];
  f.brain->chooseTarget();
  EXPECT_EQ(f.brain->targetPlayer.get(), f.others[1]);
  // A dead target is let go, and the dead and those not in play are never taken.
  f.m.Kill(f.others[1], f.m.Me());
  // Only 3 away with nothing in between: being inactive is the one thing that rules it out.
  Place(f.others[2], 3, -8);
  f.others[2]->SetActive(false);
  f.brain->chooseTarget();
  EXPECT_EQ(f.brain->targetPlayer.get(), nullptr);
}

TEST(BotTargets, NoTargetWhileThePlayerWaitsForTheReviveDecision) {
  Fixture f;
  ASSERT_TRUE(f.Start());
  f.Style(true, false);
  Place(f.subject, 0, -8);
  Place(f.others[0], -3, -8);
  f.brain->chooseTarget();
  ASSERT_EQ(f.brain->targetPlayer.get(), f.others[0]);
  // A static flag that outlives the match. The checks up to its reset are EXPECTs, which do not
  // leave the function, so it is cleared even when one of them fails.
  Character::meWaitingForAdsLife = true;
  f.m.RunFrames(1);
  EXPECT_EQ(f.brain->targetPlayer.get(), nullptr);
  f.m.RunSeconds(1);
  EXPECT_EQ(f.brain->targetPlayer.get(), nullptr);
  Character::meWaitingForAdsLife = false;
  f.m.RunSeconds(0.5);
  EXPECT_EQ(f.brain->targetPlayer.get(), f.others[0]);
}

// ---- chase, throw and flight -----------------------------------------------------------------------

TEST(BotFight, ThrowsOnlyReloadedWithinReachAndAim) {
  // 7.65, so the first two rows stand at 7.6 and 7.7, on either side of the limit.
  const float reach = 0.85f * 9;  // of the weapons' travel distance
  struct Case {
    const char* name;
    float distance, degrees;
    bool reloaded, fires;
  };
  const Case cases[] = {
      {"in reach, straight ahead", reach - 0.05f, 0, true, true},
      {"just out of reach", reach + 0.05f, 0, true, false},
      {"within the aim angle", 5, 4, true, true},
      {"outside the aim angle", 5, 6, true, false},
      {"reloading", 5, 0, false, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    ASSERT_TRUE(f.Start());
    // The reach above is worked out from 9, so a weapon with another travel distance has to stop
    // the test here.
    ASSERT_FLOAT_EQ(f.brain->weaponDistance(), 9);
    Place(f.subject, -6, -8);
    // The target is placed on a circle around the subject, turned away from the east that Hold
    // makes it face. The distance stays the same whatever the angle, so each row tests one limit
    // at a time.
    const float a = c.degrees * eng::Mathf::Deg2Rad;
    Place(f.others[0], -6 + c.distance * std::cos(a), -8 + c.distance * std::sin(a));
    f.Hold({1, 0, 0});
    f.brain->aimAngle = 5;
    f.brain->targetPlayer = f.others[0];
    SetReloaded(f.brain, c.reloaded);
    f.brain->pauseTimeAfterShoot = 0.5f;
    // While this timer runs the bot keeps chasing even with an empty weapon; at 0 it would turn
    // and flee, as the next test shows.
    f.brain->shotTimer = c.reloaded ? 0 : 0.2f;  // chasing either way
    // Called by hand for a single think on exactly the state set above, with no match frame in
    // between to move anybody.
    f.brain->update(f.m.dt());
    EXPECT_EQ(f.subject->bot->Fire, c.fires) << c.name;
    const Vector2 toward = f.StickTowards(f.others[0]->transform()->position() - f.subject->transform()->position());
    EXPECT_GT(Vector2::Dot(f.subject->bot->Move, toward), 0.99f) << c.name << ": it chases";
    if (c.fires) {
      // The throw draws a new time of 0.1 to 0.3 to go on chasing and restarts the pause clock
      // from 0.
      EXPECT_GE(f.brain->shotTimer, 0.1f);
      EXPECT_LE(f.brain->shotTimer, 0.3f);
      EXPECT_LT(f.brain->timerAfterShoot, 0.001f);
    }
  }
}

TEST(BotFight, AfterAThrowItRunsFromItsTargetWhileReloading) {
  Fixture f;
  ASSERT_TRUE(f.Start());
  Place(f.subject, -6, -8);
  Place(f.others[0], -2, -8);
  f.Hold({1, 0, 0});
  f.brain->targetPlayer = f.others[0];
  f.brain->pauseTimeAfterShoot = 0.5f;
  // Flight needs all of this together: a weapon not reloaded, the chase time after the throw used
  // up, and a flight direction that is due to be drawn anew.
  SetReloaded(f.brain, false);
  f.brain->shotTimer = 0;
  f.brain->updateRunFromTargetTimer = 0;
  f.brain->update(f.m.dt());
  const Vector2 away = f.StickTowards(f.subject->transform()->position() - f.others[0]->transform()->position());
  const Vector2 move = f.subject->bot->Move;
  // The random part is added to the unit vector away from the target and the sum is not
  // normalized, so the components are compared one by one.
  EXPECT_NEAR(move.x, away.x + f.brain->randomVector2.x, 1e-4f);
  EXPECT_NEAR(move.y, away.y + f.brain->randomVector2.y, 1e-4f);
  EXPECT_GE(f.brain->updateRunFromTargetTimer, 0.5f);
  EXPECT_LE(f.brain->updateRunFromTargetTimer, 1.2f);
  EXPECT_FALSE(f.subject->bot->Fire);
}

TEST(BotFight, AnObstacleContactHoldsTheStickAwayFromItForAMoment) {
  Fixture f;
  ASSERT_TRUE(f.Start());
  Place(f.subject, -6, -8);
  Place(f.others[0], -2, -8);
  f.Hold({1, 0, 0});
  f.brain->targetPlayer = f.others[0];
  SetReloaded(f.brain, true);
  // A real wall collider, because the brain reacts to obstacles; the contact itself is made up.
  // Its normal points north while the target stands east, so turning away and chasing give clearly
  // different sticks.
  eng::Collider* wall = eng::GameObject::Find("Walls")->children().front()->GetComponent<eng::Collider>();
  eng::Collision hit;
  hit.collider = wall;
  hit.gameObject = wall->gameObject();
  hit.contactCount = 1;
  hit.contacts.push_back({f.subject->transform()->position(), Vector3(0, 0, 1), f.subject->col.get(), wall});
  f.brain->CollisionWithObstacle(hit);
  const Vector2 normal = f.StickTowards({0, 0, 1});
  EXPECT_GE(f.brain->inputOverrideByCollisionTimer, 0.1f);
  EXPECT_LE(f.brain->inputOverrideByCollisionTimer, 0.2f);
  f.brain->update(f.m.dt());
  EXPECT_NEAR(Vector2::Dot(f.subject->bot->Move, normal), 1, 1e-4f) << "the chase leaves the stick alone";
  // 0.25 is longer than the longest override of 0.2, so this step uses it up whatever was drawn,
  // and the next one shows the chase.
  f.brain->update(0.25f);
  f.brain->update(f.m.dt());
  const Vector2 toward = f.StickTowards({1, 0, 0});
  EXPECT_GT(Vector2::Dot(f.subject->bot->Move, toward), 0.99f) << "then it chases again";
}

// ---- the ring and the walks ------------------------------------------------------------------------

TEST(BotRing, OutsideTheRingItRunsInsideIgnoringTargetsForAtLeastItsTime) {
  Fixture f;
  ASSERT_TRUE(f.Start());
  BattleRoyaleRing* ring = GameModeArena::ring.get();
  ASSERT_NE(ring, nullptr);
  ring->scale = 40;  // radius 5.2 around the origin
  ring->minScale = 40;
  // 11.3 from the origin, more than twice the ring's radius. The target 2 away and the loaded
  // weapon would otherwise bring a throw, so only the run inside can hold it back.
  Place(f.subject, 8, -8);
  Place(f.others[0], 6, -8);  // a target in reach all the time
  f.brain->targetPlayer = f.others[0];
  SetReloaded(f.brain, true);
  f.m.RunFrames(1);
  EXPECT_TRUE(f.brain->isRunningInside);
  EXPECT_TRUE(f.brain->pathFound);
  ASSERT_FALSE(f.brain->path.corners.empty());
  EXPECT_FALSE(ring->IsOutside(f.brain->path.corners.back()));
  bool fired = false;
  // Fire may last a single frame, so it is gathered on each pass instead of being read at the end.
  // The wait ends only when the bot is inside by the 0.85 margin and the minimum time is over;
  // coming inside early is not enough.
  ASSERT_TRUE(f.m.RunUntil([&] {
    fired = fired || f.subject->bot->Fire;
    return !ring->IsNotCloserThan(f.subject->transform(), 0.85f) && f.brain->runningInsideTimer <= 0;
  }, 8, "back inside"));
  EXPECT_FALSE(fired) << "no throw while it runs inside";
  // Inside again: the path of the run is dropped and the fight goes on.
  f.m.RunFrames(2);
  EXPECT_FALSE(f.brain->isRunningInside);
}

TEST(BotWalk, WanderingItReachesGoalAfterGoalOverTheMesh) {
  Fixture f;
  ASSERT_TRUE(f.Start());
  f.Style(false, false, 0.5f);  // nobody to fight
  Place(f.subject, -8, -8);
  const eng::NavMesh& nav = eng::NavMesh::Current();
  int reached = 0, goals = 0;
  bool had = false;
  Vector3 goal;
  float walked = 0;
  // Adds up the steps instead of measuring from the start, since wandering may lead back to where
  // it began.
  Vector3 last = f.subject->transform()->position();
  ASSERT_TRUE(f.m.RunUntil([&] {
    const Vector2 mv = f.subject->bot->Move;
    EXPECT_TRUE(std::isfinite(mv.x) && std::isfinite(mv.y));
    const Vector3 here = f.subject->transform()->position();
    walked += Utils::GetPlanarDistance(here, last);
    last = here;
    // A goal is judged in hindsight: when the brain names a new one, the old one counts as reached
    // if the bot stands within 0.7 of it. A goal given up on the way raises only the goal count.
    // The first goal has none before it, so three reached take at least four named.
    if (f.brain->pathFound && (!had || f.brain->targetPoint != goal)) {
      if (had && Utils::CheckPlanarDistance(here, goal, 0.7f)) ++reached;
      goal = f.brain->targetPoint;
      had = true;
      ++goals;
      for (const Vector3& c : f.brain->path.corners) EXPECT_TRUE(nav.SamplePosition(c, 0.1f).has_value());
    }
    return reached >= 3;
  }, 30, "three goals reached"));
  EXPECT_GE(goals, 3);
  EXPECT_GT(walked, 4.0f);
}

TEST(BotWalk, AReadyPowerUpWithinItsChaseRangeIsItsNextGoal) {
  Fixture f;
  ASSERT_TRUE(f.Start());
  f.Style(false, false, 0.5f);
  PowerUp* west = nullptr;
  // Empty entries are skipped, and if several stand on the west side the last one is used.
  for (const auto& p : GameCore::Bonuses->powerUps)
    if (p && p->transform()->position().x < 0) west = p.get();
  ASSERT_NE(west, nullptr);
  ASSERT_TRUE(west->isReady());
  // A power-up may hang above the ground, while the bot has to be placed on the floor.
  Vector3 stand = west->transform()->position();
  stand.y = 0;
  f.brain->bonusChaseRange = 3;
  struct Case {
    float offset;
    bool goes;
  };
  // 2.9 and 3.1 lie on either side of the range of 3 set above.
  for (const Case& c : {Case{2.9f, true}, Case{3.1f, false}}) {
    f.subject->PlaceAt(stand + Vector3(0, 0, -c.offset));
    // Both rounds share one match, so the walk of the first is thrown away; with no path the next
    // update has to choose a goal at once.
    f.brain->pathFound = false;
    f.brain->path.corners.clear();
    f.brain->inputOverrideByCollisionTimer = 0;
    f.brain->update(f.m.dt());
    ASSERT_TRUE(f.brain->pathFound) << c.offset;
    EXPECT_EQ(Utils::GetPlanarDistance(f.brain->targetPoint, stand) < 0.01f, c.goes) << c.offset;
  }
}

TEST(BotWalk, WithItsCornersUsedUpAHairOffTheGoalItPicksANewGoal) {
  Fixture f;
  ASSERT_TRUE(f.Start());
  f.Style(false, false, 0.5f);
  // The last corner lies 0.05 short of the goal; the bot stands 0.58 short of the corner, so it
  // is done with the corner but still 0.63 from the goal.
  Place(f.subject, -8, -8);
  f.brain->path.corners = {{-7.42f, 0, -8}};
  f.brain->path.status = eng::NavPathStatus::Complete;
  f.brain->currentPathPoint = 0;
  f.brain->pathFound = true;
  f.brain->targetPoint = {-7.37f, 0, -8};
  f.brain->inputOverrideByCollisionTimer = 0;
  // The first update only ticks off the corner, which leaves the index at 1, past the end of the
  // one-corner path. The second meets that state and has to choose again; otherwise the bot would
  // stand 0.63 short of its goal for good.
  f.brain->update(f.m.dt());
  EXPECT_EQ(f.brain->currentPathPoint, 1);
  f.brain->update(f.m.dt());
  EXPECT_TRUE(f.brain->pathFound);
  EXPECT_GT(Utils::GetPlanarDistance(f.brain->targetPoint, {-7.37f, 0, -8}), 0.01f) << "a new goal, not standing";
  const Vector3 from = f.subject->transform()->position();
  f.m.RunSeconds(1);
  // A new goal alone is not enough: the bot has to walk towards it, more than 1 within the second.
  EXPECT_GT(Utils::GetPlanarDistance(f.subject->transform()->position(), from), 1.0f);
}
