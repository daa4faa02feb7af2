// Two characters of a real arena match, driven by scripted input only (the player through
// InputManager's axes and the fire button, a bot through its controller's fields, as a brain
// writes them), walk at each other and fight until one dies; the log and the match statistics
// tell the story. The weapons are not built yet: a stand-in below turns a held fire button into
// one ApplyHit a second on a foe within reach, which is the call a thrown weapon will make.
#include <gtest/gtest.h>

#include <map>

#include "core/Utils.h"
#include "harness/MatchFixture.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameModes.h"

using namespace Kelvane;
using eng::Vector3;

namespace {

// One hit a second while fire is held and the foe is alive and within reach.
struct StandInWeapon {
  Character* owner;
  Character* foe;
  float reload = 0;
  static constexpr float kReach = 4;
  static constexpr int64_t kDamage = 40;

  void frame(float dt) {
    reload -= dt;
    if (owner->isDead() || foe->isDead() || !owner->input->Fire || reload > 0) return;
    if (!Utils::CheckPlanarDistance(owner->transform()->position(), foe->transform()->position(), kReach)) return;
    owner->ApplyHit(foe->viewID(), kDamage, false, false, false);
    reload = 1.0f / owner->charConfigs->shotsPerSecond;
  }
};

}  // namespace

TEST(FightFlow, TwoCharactersDrivenByScriptedInputFightToADeath) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Character* me = m.Me();
  std::vector<Character*> bots = m.Bots();
  Character* bot = bots[0];
  // The others wait on the west rim; the two stand at the ends of the open east strip.
  for (size_t i = 1; i < bots.size(); ++i) bots[i]->PlaceAt({-9.5f, 0, -8.0f + 3.5f * static_cast<float>(i)});
  me->PlaceAt({9, 0, -8});
  bot->PlaceAt({9, 0, 8});
  // Facing each other, so that both walk straight (their spawn facings are random draws).
  me->transform()->SetRotation(eng::Quaternion::LookRotation({0, 0, 1}));
  bot->transform()->SetRotation(eng::Quaternion::LookRotation({0, 0, -1}));
  ASSERT_EQ(me->perksProgress->health, 100);
  ASSERT_EQ(bot->perksProgress->health, 100);

  // The script: both walk towards each other for 1.6 s and stop; the player holds fire at once,
  // the bot from 2 s on.
  struct Step {
    double at;
    eng::Vector2 meMove, botMove;
    bool meFire, botFire;
  };
  const Step script[] = {
      {0, {0, 1}, {0, -1}, false, false}, {1.6, {0, 0}, {0, 0}, true, false}, {2.0, {0, 0}, {0, 0}, true, true}};
  StandInWeapon meWeapon{me, bot}, botWeapon{bot, me};
  const double start = eng::Time::timeAsDouble();
  size_t next = 0;
  auto frame = [&] {
    const double t = eng::Time::timeAsDouble() - start;
    while (next < std::size(script) && script[next].at <= t) {
      m.Move(script[next].meMove);
      m.Fire(script[next].meFire);
      bot->input->Move = script[next].botMove;
      bot->input->Fire = script[next].botFire;
      ++next;
    }
    meWeapon.frame(m.dt());
    botWeapon.frame(m.dt());
    return me->isDead() || bot->isDead();
  };
  ASSERT_TRUE(m.RunUntil(frame, 10, "a death"));

  // The player hit first each second: three hits of 40 take the bot's 100; it hit back twice.
  ASSERT_TRUE(bot->isDead());
  EXPECT_FALSE(me->isDead());
  // (The player's own perks may lower weapon damage.)
  const int64_t taken = eng::TruncateToward0(static_cast<float>(StandInWeapon::kDamage) * me->weaponDamageReductionFactor);
  EXPECT_EQ(me->perksProgress->health, 100 - 2 * taken);
  EXPECT_EQ(me->Kills, 0);
  m.RunFrames(2);  // the kill is credited a moment after the death
  // Its experience made the player's first match level: more maximum health, the same share.
  EXPECT_EQ(me->perksProgress->gameLevel, 1);
  EXPECT_EQ(GameCore::MinePlayerStats->Level, 1);
  EXPECT_EQ(me->perksProgress->maxHealth, 110);
  EXPECT_EQ(me->perksProgress->health, (100 - 2 * taken) * 110 / 100);
  EXPECT_TRUE(m.log().Contains("Death: " + bot->playerName + " (Weapon, by " + me->playerName + ")"));
  EXPECT_TRUE(m.log().Contains("Kill: " + me->playerName + " killed " + bot->playerName));
  const CharacterStats& mine = *GameCore::MinePlayerStats;
  const CharacterStats& its = *GameCore::StatsOf(bot->viewID());
  EXPECT_EQ(mine.Kills, 1);
  EXPECT_EQ(mine.Hits, 3);
  EXPECT_EQ(mine.Damage, 3 * StandInWeapon::kDamage);
  EXPECT_EQ(its.Deaths, 1);
  EXPECT_EQ(its.Hits, 2);
  EXPECT_EQ(its.Damage, 2 * taken);
  EXPECT_EQ(me->Kills, 1);
  EXPECT_EQ(bot->Deaths, 1);
  // Both walked 1.6 s at 4 units a second (the placings before were jumps, not walking).
  EXPECT_NEAR(mine.MetersRun, 1.6f * me->moveSpeed, 0.2f);
  EXPECT_NEAR(its.MetersRun, 1.6f * bot->moveSpeed, 0.2f);
  EXPECT_EQ(dynamic_cast<GameModeArena*>(m.Mode())->Kills, 1);
  EXPECT_GE(mine.GameTime, 2);
}
