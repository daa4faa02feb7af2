// The character's contacts in real arena scenes: gems, health items, power-ups, poison, the ring
// poison, traps, body collisions, the orbiting weapons, the island's bonus points and the
// next-arena teleport.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "data/GameSettings.h"
#include "match/BattleRoyaleRing.h"
#include "match/CharSkin.h"
#include "match/CharacterRotatingWeapon.h"
#include "match/WeaponEffectPivot.h"
#include "match/GameModes.h"
#include "match/MatchUI.h"
#include "match/PUNConnection.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"
#include "tests/match/PickupsSupport.h"

using namespace Kelvane;
using namespace pickups_test;
using eng::Vector2;
using eng::Vector3;

namespace {

// Records the damage numbers the match shows, by the position they were shown at.
struct DamageLog {
  // The hook captures this object's address, so a log has to stay where it was built: a copy would
  // leave the hook filling the first one's list, and its destructor would unhook both. While it
  // lives it takes the place of whatever handler was set.
  DamageLog() {
    MatchUI::ShowDamage = [this](int64_t damage, bool, Vector3 at) { hits.push_back({damage, at}); };
  }
  // The tests build a log after the harness, so it is destroyed before it. Unhooking here keeps a
  // number shown during the harness's own teardown from being written into a dead vector.
  ~DamageLog() { MatchUI::ShowDamage = nullptr; }
  struct Hit {
    int64_t damage;
    Vector3 at;
  };
  // The hits shown on `c` (within 0.1 of it).
  std::vector<int64_t> On(const Character* c) const {
    // Compares with where the character is now, not where it was when hit. Call it before the
    // character is moved, or its earlier hits no longer match.
    std::vector<int64_t> out;
    for (const Hit& h : hits)
      if (Utils::GetPlanarDistance(h.at, c->transform()->position()) < 0.1f) out.push_back(h.damage);
    return out;
  }
  // Grows until a test clears it. The numbers of all characters land in the one list, so a test
  // either filters with On or makes sure that just one character can be hurt.
  std::vector<Hit> hits;
};

// Bots parked out of the way and no gems (a gem's experience could level the player up, and a
// level changes its maximum health).
void Quiet(kvtest::MatchHarness& m) {
  ParkBots(m);
  ClearGems(GameCore::Bonuses.get());
}

// Puts a character at `p` facing along +x (so that a move to +x goes straight).
void StandFacingEast(Character* c, Vector3 p) {
  // A character walks along its facing while it is still turning, so without the rotation the
  // first frames of a move to +x would bend off the line.
  c->PlaceAt(p);
  c->transform()->SetRotation(eng::Quaternion::LookRotation({1, 0, 0}));
}

// Truncates instead of rounding: 25 at a factor of 0.9 is 22.5 and gives 22. The product is cast
// to float before it is cut, so that extra precision cannot push a value across a whole number.
int64_t Reduced(int64_t damage, float factor) { return eng::TruncateToward0(static_cast<float>(static_cast<float>(damage) * factor)); }

// Gives null when nothing in the scene has that path, instead of dereferencing the missing object.
eng::Transform* Find(const char* path) {
  eng::GameObject* g = eng::GameObject::Find(path);
  return g ? g->transform() : nullptr;
}

// Wins World1_Arena0 and waits until the player stands on the end island.
::testing::AssertionResult WinToTheIsland(kvtest::MatchHarness& m) {
  // The kills are credited to the local player, which gives it five of them in this arena. The win
  // shows as the current arena moving on from 101 to 102.
  for (Character* b : m.Bots()) m.Kill(b, m.Me());
  return m.RunUntil([] { return GameCore::CurrentArenaData->id == 102; }, 4, "the end island");
}

}  // namespace

// ---- gems --------------------------------------------------------------------------------------

TEST(GemPickup, TheNearestEvenCellOnEitherSideOfZeroIsClaimed) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  ParkBots(m);
  Character* me = m.Me();
  BonusesSpawner* b = GameCore::Bonuses.get();
  struct Case {
    float x;
    int cell;
  };
  // The values sit on both sides of the odd borders, where the nearest even cell changes: 0.9 / 2
  // = 0.45 rounds to 0, while 1.1 / 2 = 0.55 rounds to 1 and so to cell 2. The negative half
  // catches a truncating conversion, which would put -1.1 in cell 0 instead of -2. The ties at
  // exactly 1 and -1 are left out.
  const Case cases[] = {{0.9f, 0}, {1.1f, 2}, {1.9f, 2}, {2.1f, 2}, {-0.9f, 0}, {-1.1f, -2}, {-1.9f, -2}, {-2.1f, -2}};
  for (const Case& c : cases) {
    ClearGems(b);
    // Gems lie in all three candidate cells, so a wrong choice shows as a wrong gem missing and
    // not merely as nothing taken.
    for (int x : {-2, 0, 2}) ASSERT_NE(PutGem(b, x, -8), nullptr);
    me->PlaceAt({c.x, 0, -8});
    // Starting from zero lets the gain be compared as an absolute number and keeps the experience
    // of earlier cases from adding up to a level; the level check below confirms that none was
    // gained.
    me->perksProgress->gameExp = 0;
    const int level = me->perksProgress->gameLevel;
    const int bottles = GameCore::MinePlayerStats->TakenBottles;
    m.RunFrames(3);  // the search runs every second physics step
    for (int x : {-2, 0, 2}) EXPECT_EQ(b->HasPoint(x, -8), x != c.cell) << c.x << ": cell " << x;
    EXPECT_EQ(GameCore::MinePlayerStats->TakenBottles, bottles + 1) << c.x;
    EXPECT_EQ(me->perksProgress->gameLevel, level);
    // A gem is worth 5 times the perk's value, cut to a whole number: a value of 1.25 would give
    // 6.25 and so 6.
    EXPECT_EQ(me->perksProgress->gameExp,
              eng::TruncateToInt(me->perksProgress->GetPerkValue(PerkType::BonusInGameExp) * 5.0f))
        << c.x;
  }
}

// ---- health ------------------------------------------------------------------------------------

TEST(HealthPickup, TouchingAnItemHealsAHundredOnceAndItGoesAway) {
  struct Case {
    int64_t missing;
    int64_t healed;
  };
  // With 150 missing the full 100 is healed and 50 stay missing; with 30 missing the heal stops at
  // the maximum.
  for (const Case& c : {Case{150, 100}, Case{30, 30}}) {
    kvtest::MatchHarness m;
    ASSERT_TRUE(m.StartArena(101));
    Quiet(m);
    Character* me = m.Me();
    me->PlaceAt({-6, 0, -8});  // out of the hop's way
    me->perksProgress->health = me->perksProgress->maxHealth - c.missing;
    GameCore::Healths->SpawnHealthItem({7, 0, -8}, 1);
    HealthItem* item = OnlyItem();
    ASSERT_NE(item, nullptr);
    // The item hops when it is thrown. Its position is read once for the approach below, so it has
    // to lie still first.
    ASSERT_TRUE(m.RunUntil([&] { return item->landed() && item->rb->velocity().magnitude() < 0.05f; }, 3, "at rest"));
    const Vector3 at = item->transform()->position();
    StandFacingEast(me, at - Vector3(1.2f, 0, 0));
    m.Move({1, 0});
    ASSERT_TRUE(m.RunUntil([&] { return item->taken(); }, 2, "the take"));
    m.Move({0, 0});
    EXPECT_EQ(me->perksProgress->health, me->perksProgress->maxHealth - c.missing + c.healed);
    EXPECT_EQ(GameCore::MinePlayerStats->TakenHealthItems, 1);
    // The take hides the graphics at once, while the object itself stays listed. The checks below
    // place its removal between 1.0 and 1.6 s after the take.
    EXPECT_FALSE(item->graphics->activeSelf());
    EXPECT_EQ(OnlyItem(), item);  // still listed until its removal
    m.RunSeconds(1.0);
    EXPECT_EQ(OnlyItem(), item);
    m.RunSeconds(0.6);
    EXPECT_TRUE(GameCore::Healths->healthOnBoard.empty());
    EXPECT_FALSE(item->gameObject()->activeSelf());
    // The player has stood where the item lay all this time, so this also shows that lasting
    // contact does not count a second take.
    EXPECT_EQ(GameCore::MinePlayerStats->TakenHealthItems, 1);
  }
}

// The removal scheduled by a take must belong to that take and not to the item object, because the
// pool hands the same object out again.
TEST(HealthPickup, TheDelayedRemovalLeavesAFreshThrowOfTheSameItemAlone) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Quiet(m);
  Character* me = m.Me();
  StandFacingEast(me, {5, 0, -8});
  GameCore::Healths->SpawnHealthItem({6.2f, 0, -8}, 1);
  HealthItem* item = OnlyItem();
  ASSERT_NE(item, nullptr);
  m.Move({1, 0});
  ASSERT_TRUE(m.RunUntil([&] { return item->taken(); }, 2, "the take"));
  m.Move({0, 0});
  // Before its removal is due the item is swept back to its pool, and a death throws it again.
  GameCore::Healths->RemoveItem(item);
  // Thrown far from the player, so that it cannot be taken again while the old removal falls due.
  GameCore::Healths->SpawnHealthItem({-6, 1, -8}, 1);
  // A precondition of the test: had the pool given out another object, the old removal could not
  // hit the new throw and the rest would prove nothing.
  ASSERT_EQ(OnlyItem(), item);
  // Longer than the 1.6 s by which a taken item is gone, so the old removal has had its chance to
  // fire.
  m.RunSeconds(2);
  EXPECT_EQ(OnlyItem(), item);
  EXPECT_TRUE(item->gameObject()->activeSelf());
  EXPECT_FALSE(item->taken());
}

TEST(Healing, HealOverTimeEverySecondAndNeverAboveTheMaximum) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Quiet(m);
  Character* me = m.Me();
  Sturdy(me);
  Upgrade(me, PerkType::HealOverTime, 1);
  const int per = eng::TruncateToInt(me->perksProgress->GetPerkValue(PerkType::HealOverTime));
  ASSERT_GT(per, 0);
  // Well below the maximum that Sturdy sets, so that the cap cannot hide any of the healing.
  me->perksProgress->health = 5000;
  m.RunSeconds(3.05);
  // Two or three heals are accepted: at 10 a heal the health ends between 5020 and 5030.
  EXPECT_GE(me->perksProgress->health, 5000 + 2 * per);
  EXPECT_LE(me->perksProgress->health, 5000 + 3 * per);
  // One below the maximum, so a heal of 100 may add just 1.
  me->perksProgress->health = me->perksProgress->maxHealth - 1;
  me->addHealth(100);
  EXPECT_EQ(me->perksProgress->health, me->perksProgress->maxHealth);
}

// ---- power-ups ---------------------------------------------------------------------------------

namespace {
// The first stand on the west side, or null if there is none. Empty entries in the list are
// skipped.
PowerUp* WestStand() {
  for (const auto& p : GameCore::Bonuses->powerUps)
    if (p && p->transform()->position().x < 0) return p.get();
  return nullptr;
}
}  // namespace

TEST(PowerUps, EachEffectRunsForItsDurationAndARetakeRestartsIt) {
  // A new match for every type, so no effect or flag of the one before can be mistaken for this
  // one's.
  for (PowerUpType type : {PowerUpType::QuadDamage, PowerUpType::Regenerate, PowerUpType::Haste}) {
    kvtest::MatchHarness m;
    ASSERT_TRUE(m.StartArena(101));
    Quiet(m);
    Character* me = m.Me();
    Sturdy(me);
    me->perksProgress->health = 5000;
    PowerUp* stand = WestStand();
    ASSERT_NE(stand, nullptr);
    // All the configs are overwritten, so whichever one the stand picks gives the wanted type for
    // 1.5 s.
    for (PowerUpConfig& c : stand->configs) {
      c.type = type;
      c.duration = 1.5f;
    }
    me->PlaceAt(stand->transform()->position());
    ASSERT_TRUE(m.RunUntil([&] { return me->IsPowerUpActive(type); }, 0.5, "the take"));
    EXPECT_FALSE(stand->isReady());
    // The time left is a share of the duration, not seconds: 1 right after the take, and 1/3 after
    // 1.0 of the 1.5 s.
    EXPECT_NEAR(me->GetPowerUpTimeLeft(type), 1.0f, 0.05f);
    const int64_t health = me->perksProgress->health;
    m.RunSeconds(1.0);
    EXPECT_NEAR(me->GetPowerUpTimeLeft(type), 1.0f / 3.0f, 0.05f);
    EXPECT_EQ(me->isQuadDamagePowerUpActive, type == PowerUpType::QuadDamage);
    EXPECT_EQ(me->isRegenPowerUpActive, type == PowerUpType::Regenerate);
    EXPECT_EQ(me->isHastePowerUpActive, type == PowerUpType::Haste);
    // The weapon in hand glows while quad damage runs.
    const auto glows = [me] {
      const WeaponEffectPivot* pivot = me->skin ? me->skin->weaponEffectPivot.get() : nullptr;
      return pivot && pivot->spawnedQuadPowerUpEffect && pivot->spawnedQuadPowerUpEffect->activeSelf();
    };
    EXPECT_EQ(glows(), type == PowerUpType::QuadDamage);
    const int64_t gained = me->perksProgress->health - health;
    if (type == PowerUpType::Regenerate) {
      // One second holds three or four steps of 0.3 s, hence 15 to 20 health.
      EXPECT_GE(gained, 15);  // +5 every 0.3 s
      EXPECT_LE(gained, 20);
      EXPECT_EQ(gained % 5, 0);
    } else {
      EXPECT_EQ(gained, 0);
    }
    if (type == PowerUpType::Haste) {
      m.Move({0, 1});
      m.RunFrames(2);
      EXPECT_NEAR(me->velocity.magnitude(), me->moveSpeed + 1.5f, 1e-3f);
      m.Move({0, 0});
      // The haste check walked the player off the stand; it has to be back on it for the retake.
      me->PlaceAt(stand->transform()->position());
    }
    // Taken again while it runs: the full time again, one entry.
    stand->restoreTimer = 0.001f;
    // The tiny restore time makes the stand ready almost at once. A stand that is spent again
    // together with a nearly full timer proves a second take, since the first one's timer was
    // already down to about a third.
    ASSERT_TRUE(m.RunUntil([&] { return !stand->isReady() && me->GetPowerUpTimeLeft(type) > 0.95f; }, 0.5, "the retake"));
    EXPECT_EQ(me->activePowerUps.size(), 1u);
    // It runs out after its duration.
    m.RunSeconds(1.2);
    // The first take would have run out about half a second after the retake, so being active 1.2
    // s later means the timer really started over.
    EXPECT_TRUE(me->IsPowerUpActive(type));
    ASSERT_TRUE(m.RunUntil([&] { return !me->IsPowerUpActive(type); }, 0.5, "the end of the power-up"));
    // The flags are read one frame after the entry has ended, to give them time to follow it.
    m.RunFrames(1);
    EXPECT_FALSE(me->isQuadDamagePowerUpActive || me->isRegenPowerUpActive || me->isHastePowerUpActive);
    EXPECT_EQ(me->GetPowerUpTimeLeft(type), 0);
    EXPECT_FALSE(glows());
  }
}

// ---- poison ------------------------------------------------------------------------------------

TEST(Poison, TheFirstPoisoningTicksAtOnceForNothingALaterOneDealsEveryTick) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Quiet(m);
  Character* me = m.Me();
  Character* bot = m.Bots()[0];
  Sturdy(me);
  Upgrade(bot, PerkType::BulletPoison, 1);
  const int strength = eng::TruncateToInt(bot->perksProgress->GetPerkValue(PerkType::BulletPoison));
  // A tick is a quarter of the strength in whole numbers, so anything below 4 would make every
  // tick zero: 50 / 4 gives 12 before the reduction, 3 / 4 gives 0.
  ASSERT_GE(strength, 4);
  const int64_t tick = Reduced(strength / 4, me->poisonDamageReductionFactor);
  ASSERT_GT(tick, 0);
  DamageLog log;
  // Takes the numbers of all characters and empties the log, so each call covers the time since
  // the last clearing. This works because the bots stand apart and the player alone is being hurt.
  auto poisonTicks = [&] {
    std::vector<int64_t> ticks;
    for (const auto& h : log.hits) ticks.push_back(h.damage);
    log.hits.clear();
    return ticks;
  };
  // A hit of 0 damage, so that the poison it carries is the sole source of damage afterwards.
  me->ApplyDamage(0, bot, false, true, false, Character::DamageSource::Weapon);
  EXPECT_EQ(me->poisonTimer, 2.0f);
  EXPECT_EQ(me->poisonDamage, strength);
  EXPECT_EQ(me->poisonAttacker.get(), bot);
  log.hits.clear();
  // A little longer than the 2 s of poison, so its eight ticks, 0.25 s apart, all fall inside.
  m.RunSeconds(2.2);
  const std::vector<int64_t> first = poisonTicks();
  // Eight ticks in 2 s; the first (at once) dealt nothing.
  EXPECT_EQ(first.size(), 7u);
  for (int64_t d : first) EXPECT_EQ(d, tick);
  // The same hit again: this time no tick is lost, so at least eight are shown where the first
  // poisoning showed seven.
  me->ApplyDamage(0, bot, false, true, false, Character::DamageSource::Weapon);
  log.hits.clear();
  m.RunSeconds(2.2);
  const std::vector<int64_t> second = poisonTicks();
  EXPECT_GE(second.size(), 8u);
  for (int64_t d : second) EXPECT_EQ(d, tick);
  // Candy poison: the strength + 50, an eighth per tick.
  me->ApplyDamage(0, bot, false, false, true, Character::DamageSource::Weapon);
  // Candy poison keeps its strength in a field of its own. The bullet poison before it has not
  // used up its first tick, so seven numbers are expected here again.
  EXPECT_EQ(me->candyPoisonDamage, strength + 50);
  log.hits.clear();
  m.RunSeconds(2.2);
  const std::vector<int64_t> candy = poisonTicks();
  EXPECT_EQ(candy.size(), 7u);
  for (int64_t d : candy) EXPECT_EQ(d, Reduced((strength + 50) / 8, me->poisonDamageReductionFactor));
}

TEST(Poison, TheRingPoisonsOnlyOutsideItsRadiusAndCreditsNoKill) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Quiet(m);
  Character* me = m.Me();
  Sturdy(me, 1000);
  BattleRoyaleRing* ring = GameModeArena::ring.get();
  ASSERT_NE(ring, nullptr);
  ring->randomCenter = {6, 0, -8};
  // Setting the smallest scale to the same value keeps the ring from shrinking during the test.
  // The player then stands 2.0 from the centre, inside the 2.6, and later at 2.7, just outside.
  ring->scale = ring->minScale = 20;  // radius 2.6
  me->PlaceAt({6, 0, -6});            // 2 inside
  m.RunSeconds(2.5);
  EXPECT_EQ(me->poisonTimer, 0);
  EXPECT_EQ(me->perksProgress->health, 1000);
  me->PlaceAt({6, 0, -5.3f});  // 2.7 outside
  ASSERT_TRUE(m.RunUntil([&] { return me->poisonTimer > 0; }, 1.1, "the ring poison"));
  EXPECT_EQ(me->poisonDamage, 300);  // 0.3 x the maximum
  EXPECT_EQ(me->poisonAttacker.get(), nullptr);
  m.RunSeconds(1.8);
  EXPECT_LT(me->perksProgress->health, 1000);
  // It is armed again once it has run out; the deaths it causes credit nobody.
  ASSERT_TRUE(m.RunUntil([&] { return me->poisonTimer <= 0; }, 0.5, "its end"));
  ASSERT_TRUE(m.RunUntil([&] { return me->poisonTimer > 0; }, 1.1, "armed again"));
  // Low enough for the poison that has just been armed to kill.
  me->perksProgress->health = 10;
  const int kills = GameCore::MinePlayerStats->Kills;
  ASSERT_TRUE(m.RunUntil([&] { return me->isDead(); }, 2.5, "a death by the ring"));
  m.RunFrames(3);
  // With no attacker stored, neither the bots nor the player may gain a kill from this death.
  for (const auto& [id, stats] : GameCore::PlayersStats)
    if (id != me->viewID()) {
      EXPECT_EQ(stats->Kills, 0);
    }
  EXPECT_EQ(GameCore::MinePlayerStats->Kills, kills);
}

// ---- traps -------------------------------------------------------------------------------------

TEST(Traps, EveryTrapStoodInHurtsEverySecondFromTheFirstStepInside) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Quiet(m);
  Character* me = m.Me();
  // 10 % and 25 % of 10005, rounded halves to even: 1000.5 -> 1000 and 2501.25 -> 2501.
  Sturdy(me, 10005);
  const float f = me->trapsDamageReductionFactor;
  const int64_t ten = Reduced(1000, f), quarter = Reduced(2501, f);
  // A second trap over the arena's trap at the origin.
  eng::GameObject* extra = eng::GameObject::Create("ExtraTrap");
  extra->SetLayer(eng::Layers::NameToLayer("Trap"));
  extra->SetTag("Trap");
  extra->transform()->SetPosition({0, 0, 0});
  auto* box = extra->AddComponent<eng::BoxCollider>();
  box->SetSize({2, 1, 2});
  box->SetTrigger(true);
  // The damage is a percentage of the victim's maximum health, not a number of points.
  extra->AddComponent<Trap>()->damage = 25;
  DamageLog log;
  me->PlaceAt({0, 0, 0});
  m.RunFrames(2);  // the enter comes after a step, the damage on the next step
  auto hitsNow = [&] {
    std::vector<int64_t> h = log.On(me);
    log.hits.clear();
    // The order in which two traps hurt in the same step does not matter here; sorting puts the
    // smaller number first, as in the expected lists.
    std::sort(h.begin(), h.end());
    return h;
  };
  EXPECT_EQ(hitsNow(), (std::vector<int64_t>{ten, quarter}));
  // Stops short of the full second, and the next 0.2 s crosses it, so the pair of calls pins the
  // interval to about one second.
  m.RunSeconds(0.9);
  EXPECT_TRUE(hitsNow().empty());
  m.RunSeconds(0.2);
  EXPECT_EQ(hitsNow(), (std::vector<int64_t>{ten, quarter}));
  // Leaving one trap stops only that one.
  extra->transform()->SetPosition({-30, 0, 30});
  m.RunSeconds(1.0);
  EXPECT_EQ(hitsNow(), std::vector<int64_t>{ten});
  // Stepping out and in again restarts the timer: the damage comes at once.
  m.RunSeconds(0.3);
  EXPECT_TRUE(hitsNow().empty());
  me->PlaceAt({6, 0, -8});
  m.RunFrames(2);
  EXPECT_TRUE(me->activeTraps.empty());
  me->PlaceAt({0, 0, 0});
  m.RunFrames(2);
  // Less than a second has passed since the last damage, so a timer that had kept running would
  // show nothing yet.
  EXPECT_EQ(hitsNow(), std::vector<int64_t>{ten});
}

// ---- body collisions ---------------------------------------------------------------------------

TEST(Collisions, TwoBodiesArePushedApartAndEachPuncherHits) {
  struct Case {
    int mePunch, botPunch;
  };
  // Nobody punches, one side does, then both. The levels are 0 or 1, so they also serve below as
  // flags and as the expected number of hits.
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{1, 1}}) {
    kvtest::MatchHarness m;
    ASSERT_TRUE(m.StartArena(101));
    Quiet(m);
    Character* me = m.Me();
    Character* bot = m.Bots()[0];
    Sturdy(me);
    Sturdy(bot);
    Upgrade(me, PerkType::Punch, c.mePunch);
    Upgrade(bot, PerkType::Punch, c.botPunch);
    StandFacingEast(me, {4, 0, -8});
    // The centres are 1.3 apart and the bodies 0.45 in radius, which leaves a gap of 0.4 to walk
    // before they touch.
    bot->PlaceAt({5.3f, 0, -8});
    const int hits = GameCore::MinePlayerStats->Hits;
    m.Move({1, 0});
    // Stops on the first frame with a push. It starts at 10 and decays quickly, so a later reading
    // would fall below the 9 expected here.
    ASSERT_TRUE(m.RunUntil([&] { return me->collisionVelocity.magnitude() > 0; }, 1, "the collision"));
    m.Move({0, 0});
    // Apart from the midpoint, at the push speed less what has decayed since.
    EXPECT_LT(me->collisionVelocity.x, 0);
    EXPECT_GT(bot->collisionVelocity.x, 0);
    EXPECT_NEAR(me->collisionVelocity.z, 0, 0.05f);
    EXPECT_GT(me->collisionVelocity.magnitude(), 9.0f);
    EXPECT_LE(me->collisionVelocity.magnitude(), 10.0f);
    EXPECT_GT(bot->collisionVelocity.magnitude(), 9.0f);
    // A punch is a weapon hit (reduced by the weapon perk), counted as a hit.
    const int64_t punch = Reduced(40, bot->weaponDamageReductionFactor);
    EXPECT_EQ(bot->perksProgress->health, 10000 - (c.mePunch ? punch : 0));
    EXPECT_EQ(me->perksProgress->health, 10000 - (c.botPunch ? Reduced(40, me->weaponDamageReductionFactor) : 0));
    // The bot's punch must not add to the player's own count, so just the player's level is added.
    EXPECT_EQ(GameCore::MinePlayerStats->Hits, hits + c.mePunch);
    // The push decays to nothing.
    m.RunSeconds(0.5);
    // Compared exactly: the push has to end at zero and not just become small.
    EXPECT_EQ(me->collisionVelocity, Vector3());
  }
}

// ---- orbiting weapons --------------------------------------------------------------------------

TEST(OrbitingWeapons, TheyFollowThePerkHitOthersOncePerEntryAndNeverTheOwner) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Quiet(m);
  Character* me = m.Me();
  Character* bot = m.Bots()[0];
  Sturdy(me);
  Sturdy(bot);
  CharacterRotatingWeapon* rw = me->rotatingWeapon.get();
  ASSERT_NE(rw, nullptr);
  EXPECT_EQ(rw->WeaponAt(0), nullptr);
  Upgrade(me, PerkType::RotatingWeapon1, 1);
  ASSERT_NE(rw->WeaponAt(0), nullptr);
  EXPECT_EQ(rw->WeaponAt(1), nullptr);
  EXPECT_EQ(rw->GetDamage(), 50);
  // Answers whether a character may be hurt by these weapons: not the owner, but others.
  EXPECT_FALSE(rw->IsDamageApplyed(me));
  EXPECT_TRUE(rw->IsDamageApplyed(bot));
  me->PlaceAt({4, 0, -8});
  // At 1.2 from the owner the bodies, 0.45 in radius each, stay 0.3 apart, while the orbit of
  // radius 1 passes through the bot.
  bot->PlaceAt({5.2f, 0, -8});  // in the orbit's path, clear of the owner's body
  DamageLog log;
  const int hits = GameCore::MinePlayerStats->Hits;
  m.RunSeconds(2.5);
  const std::vector<int64_t> onBot = log.On(bot);
  // Once a turn (a turn a second), each time the weapon comes round again.
  ASSERT_GE(onBot.size(), 2u);
  // In 2.5 s at a turn a second the weapon comes by two or three times, depending on the angle it
  // starts from. Damage dealt on every step of contact would give far more.
  ASSERT_LE(onBot.size(), 3u);
  for (int64_t d : onBot) EXPECT_EQ(d, Reduced(50, bot->weaponDamageReductionFactor));
  EXPECT_TRUE(log.On(me).empty());
  EXPECT_EQ(me->perksProgress->health, 10000);
  EXPECT_EQ(GameCore::MinePlayerStats->Hits, hits);  // no hit count for the owner

  // Above the number of points: five shown, spaced for seven, the damage still growing.
  Upgrade(me, PerkType::RotatingWeapon1, 6);
  m.RunFrames(1);
  for (int i = 0; i < 5; ++i) EXPECT_NE(rw->WeaponAt(i), nullptr) << i;
  // At level 7 the damage is 50 + 6 x 10 = 110, although just five weapons are shown.
  EXPECT_EQ(rw->GetDamage(), 110);
  auto worldAngle = [&](int i) {
    const Vector3 d = rw->points[static_cast<size_t>(i)]->position() - me->transform()->position();
    return std::atan2(d.z, d.x);
  };
  // Brings a difference of angles into -pi to pi. Without it a pair on both sides of the seam,
  // such as 3.1 and -3.1, would seem 6.2 apart instead of about 0.08.
  auto wrap = [](float a) { return std::remainder(a, 2.0f * eng::Mathf::PI); };
  // A seventh of a turn, about 51 degrees; spacing by the five weapons shown would give 72.
  EXPECT_NEAR(wrap(worldAngle(1) - worldAngle(0)), 2.0f * eng::Mathf::PI / 7.0f, 1e-3f);
  EXPECT_NEAR(Utils::GetPlanarDistance(rw->points[0]->position(), me->transform()->position()), 1.0f, 1e-3f);
  // The orbit keeps its pace in the world while the owner turns.
  const float before = worldAngle(0);
  me->transform()->SetRotation(me->transform()->rotation() * eng::Quaternion::Euler(0, 90, 0));
  m.RunFrames(1);
  const float turned = std::fabs(wrap(worldAngle(0) - before));
  // One frame of orbit at a turn a second. Had the weapons been carried along by the owner's turn,
  // the difference would be about a quarter turn more.
  EXPECT_NEAR(turned, 2.0f * eng::Mathf::PI * m.dt(), 0.02f);

  // A death takes them all back.
  m.Kill(me, bot);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rw->WeaponAt(i), nullptr);
}

TEST(OrbitingWeapons, AHolderDestroyedGivesThemBack) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Character* bot = m.Bots()[0];
  Upgrade(bot, PerkType::RotatingWeapon1, 3);
  ASSERT_NE(bot->rotatingWeapon->WeaponAt(2), nullptr);
  // The bot is destroyed alive, so the weapons cannot come back through the handling of a death;
  // the holder's own destruction has to return them.
  eng::Object::Destroy(bot->gameObject());
  m.RunFrames(1);
  EXPECT_TRUE(AllBack(Core::GameSettings->Prefabs.rotatingWeapon));
}

// ---- the island --------------------------------------------------------------------------------

TEST(Island, BonusPointsOfferTheirBonusOnceAndOnlyToTheLocalPlayer) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Quiet(m);
  Character* me = m.Me();
  Character* bot = m.Bots()[0];
  Sturdy(me);  // the island lies outside the ring
  std::vector<std::pair<MatchUI::GameBonusType, std::function<void()>>> offers;
  // The success callback is stored instead of called, so the test decides when the ad counts as
  // watched. The second callback is not used.
  MatchUI::ShowGameBonusAds = [&](std::function<void()> success, std::function<void()>, MatchUI::GameBonusType t) {
    offers.push_back({t, std::move(success)});
  };
  struct Case {
    const char* point;
    MatchUI::GameBonusType type;
  };
  const Case cases[] = {{"Island/HealPoint", MatchUI::GameBonusType::Heal},
                        {"Island/PerkPoint", MatchUI::GameBonusType::Perk},
                        {"Island/DamagePoint", MatchUI::GameBonusType::Damage},
                        {"Island/MaxHealthPoint", MatchUI::GameBonusType::MaxHealth}};
  const Vector3 away{0, 0, -8};
  for (const Case& c : cases) {
    eng::Transform* point = Find(c.point);
    ASSERT_NE(point, nullptr) << c.point;
    // A bot on it: nothing.
    bot->PlaceAt(point->position());
    m.RunFrames(3);
    bot->PlaceAt({-9.5f, 0, -9});
    EXPECT_TRUE(offers.empty()) << c.point;
    me->PlaceAt(point->position());
    m.RunFrames(3);
    ASSERT_EQ(offers.size(), 1u) << c.point;
    EXPECT_EQ(offers[0].first, c.type);
    // Almost no health left, so that the heal to the maximum shows.
    if (c.type == MatchUI::GameBonusType::Heal) me->perksProgress->health = 1;
    const int damage = me->perksProgress->GetPerkLevel(PerkType::Damage);
    const int maxHealth = me->perksProgress->GetPerkLevel(PerkType::MaxHealth);
    // Drops the calls made so far, so the counts below cover just what the grant itself does.
    m.uiCalls.clear();
    offers[0].second();  // the ad was watched
    switch (c.type) {
      case MatchUI::GameBonusType::Heal:
        EXPECT_TRUE(me->islandBonusHealTaken);
        EXPECT_EQ(me->perksProgress->health, me->perksProgress->maxHealth);
        break;
      case MatchUI::GameBonusType::Perk:
        EXPECT_TRUE(me->islandBonusPerkTaken);
        EXPECT_EQ(m.UiCount("ShowPerkChoice"), 1);
        break;
      case MatchUI::GameBonusType::Damage:
        EXPECT_TRUE(me->islandBonusDamageTaken);
        EXPECT_EQ(me->perksProgress->GetPerkLevel(PerkType::Damage), damage + 1);
        // The space after the number ends it, so that type 1 is not also found in a call for type
        // 12.
        EXPECT_EQ(m.UiCount("ShowPerkAnimation " + std::to_string(static_cast<int>(PerkType::Damage)) + " "), 1);
        break;
      case MatchUI::GameBonusType::MaxHealth:
        EXPECT_TRUE(me->islandBonusMaxHealthTaken);
        EXPECT_EQ(me->perksProgress->GetPerkLevel(PerkType::MaxHealth), maxHealth + 1);
        EXPECT_EQ(m.UiCount("ShowPerkAnimation " + std::to_string(static_cast<int>(PerkType::MaxHealth)) + " "), 1);
        break;
    }
    // Taken: touching it again offers nothing.
    offers.clear();
    // The player has to leave the point and come back, so that what follows is a new touch.
    me->PlaceAt(away);
    m.RunFrames(3);
    me->PlaceAt(point->position());
    m.RunFrames(3);
    EXPECT_TRUE(offers.empty()) << c.point;
    me->PlaceAt(away);
    m.RunFrames(3);
  }
}

TEST(Island, AGrantAfterDeathGivesNothing) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Character* me = m.Me();
  std::function<void()> grant;
  MatchUI::ShowGameBonusAds = [&](std::function<void()> success, std::function<void()>, MatchUI::GameBonusType) {
    grant = std::move(success);
  };
  me->PlaceAt(Find("Island/HealPoint")->position());
  m.RunFrames(3);
  // Makes sure the offer was made; calling an empty std::function would throw.
  ASSERT_TRUE(grant);
  m.Kill(me);
  // The player was alive when the offer was made, so the check for death has to happen when the
  // bonus is granted.
  grant();
  EXPECT_TRUE(me->isDead());
  EXPECT_FALSE(me->islandBonusHealTaken);
}

TEST(Island, TheTeleportStartsTheNextArenaWithTheRunOnlyFromTheEndIsland) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Character* me = m.Me();
  const Vector3 teleport = Find("Island/NextArenaTeleport")->position();
  // During the match the island is the start island: the teleport does nothing.
  me->PlaceAt(teleport);
  m.RunSeconds(0.5);
  EXPECT_FALSE(me->teleportTaken);
  EXPECT_EQ(GameCore::CurrentArenaData->id, 101);
  // Steps off the teleport, so that standing on it after the win is a new contact.
  me->PlaceAt({0, 0, -8});
  m.RunFrames(2);

  Upgrade(me, PerkType::Damage, 2);
  ASSERT_TRUE(WinToTheIsland(m));
  m.RunFrames(2);
  // Read after the kills, so that a level gained on the way to the island is part of what must
  // carry over.
  const int level = me->perksProgress->GetPerkLevel(PerkType::Damage);
  me->PlaceAt(teleport);
  ASSERT_TRUE(m.RunUntil([&] { return me->teleportTaken; }, 0.5, "the teleport"));
  EXPECT_TRUE(m.log().Contains("The next arena's teleport: on to arena 102"));
  // The next arena has its own character, so from here on GameCore::Me is used instead of the old
  // pointer. It is tested for null before Spawned is read, as it may not exist yet during the
  // change.
  ASSERT_TRUE(m.RunUntil([&] { return m.ActiveScene() == "World1_Arena1" && GameCore::IsHere() && GameCore::Me &&
                                      GameCore::Me->Spawned; },
                         5, "the next arena"));
  // The five kills were made in the first arena, so the statistics go on with the run instead of
  // starting again.
  EXPECT_EQ(GameCore::MinePlayerStats->Kills, 5);
  EXPECT_EQ(GameCore::Me->perksProgress->GetPerkLevel(PerkType::Damage), level);
  EXPECT_FALSE(GameCore::Me->teleportTaken);
}

// ---- a whole match -----------------------------------------------------------------------------

// The player, steered to the nearest gem and then to a dropped health item, collects both: the
// match's statistics show them.
TEST(ArenaMatch, APlayerWalkingTheArenaCollectsGemsAndHealth) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  ParkBots(m);
  Character* me = m.Me();
  BonusesSpawner* b = GameCore::Bonuses.get();
  auto steerTo = [&](Vector3 goal) {
    Vector3 d = goal - me->transform()->position();
    d.y = 0;
    // Drops the height and gives a direction of length 1. Within 0.01 of the goal the stick is
    // released, which also avoids normalizing a vector of almost no length.
    m.Move(d.magnitude() > 0.01f ? Vector2(d.x, d.z).normalized() : Vector2());
  };
  // Searches anew at every call, since gems vanish as they are taken. With none left it gives the
  // origin, and the player walks there.
  auto nearestGem = [&] {
    Vector3 best;
    float bestDistance = 1e9f;
    for (const auto& [key, gem] : b->points) {
      if (!gem) continue;
      const float d = Utils::GetPlanarDistance(gem->transform()->position(), me->transform()->position());
      if (d < bestDistance) {
        bestDistance = d;
        best = gem->transform()->position();
      }
    }
    return best;
  };
  for (int f = 0; f < 4 * 60; ++f) {
    steerTo(nearestGem());
    m.RunFrames(1);
  }
  EXPECT_GE(GameCore::MinePlayerStats->TakenBottles, 5);
  // A bot's death drops a health item; the wounded player goes for it.
  GameCore::CurrentArenaData->healDropChance = 1;
  Character* bot = m.Bots()[0];
  // Three away, so the two bodies do not touch and the player has to walk to the dropped item.
  bot->PlaceAt(me->transform()->position() + Vector3(0, 0, 3));
  m.RunFrames(2);
  m.Kill(bot, me);
  HealthItem* item = OnlyItem();
  ASSERT_NE(item, nullptr);
  // Wounded, so there is health for the item to restore.
  me->perksProgress->health = me->perksProgress->maxHealth / 2;
  // Steers on every check, because the item still moves after it is thrown and its first position
  // would soon be out of date.
  ASSERT_TRUE(m.RunUntil([&] {
    steerTo(item->transform()->position());
    return item->taken();
  }, 5, "the health item"));
  m.Move({0, 0});
  EXPECT_EQ(GameCore::MinePlayerStats->TakenHealthItems, 1);
  EXPECT_GT(GameCore::MinePlayerStats->Score(), 0);
}
