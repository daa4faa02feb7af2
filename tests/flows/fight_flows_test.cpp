// Two characters of a real arena match, driven by scripted input only (the player through
// InputManager's axes and the fire button, a bot through its controller's fields, as a brain
// writes them), walk at each other and throw their weapons until one dies; the log and the
// match statistics tell the story.
#include <gtest/gtest.h>

#include <algorithm>

#include "harness/MatchFixture.h"
#include "match/CharSkin.h"
#include "match/CharWeapon.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "match/MatchUI.h"

using namespace Kelvane;
using eng::Vector3;

TEST(FightFlow, TwoCharactersDrivenByScriptedInputFightToADeath) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Character* me = m.Me();
  std::vector<Character*> bots = m.Bots();
  Character* bot = bots[0];
  for (Character* b : bots) m.Puppet(b);
  // The others wait on the west rim; the two stand at the ends of the open east strip. The bot
  // carries the hatchet as its roster would give it.
  for (size_t i = 1; i < bots.size(); ++i) bots[i]->PlaceAt({-9.5f, 0, -8.0f + 3.5f * static_cast<float>(i)});
  me->PlaceAt({9, 0, -8});
  bot->PlaceAt({9, 0, 8});
  // Facing each other, so that both walk straight (their spawn facings are random draws).
  me->transform()->SetRotation(eng::Quaternion::LookRotation({0, 0, 1}));
  bot->transform()->SetRotation(eng::Quaternion::LookRotation({0, 0, -1}));
  ASSERT_EQ(me->perksProgress->health, 100);
  ASSERT_EQ(bot->perksProgress->health, 100);
  // A fight rather than one blow: the bot is a tougher one (more health, weapon damage taken
  // x 0.61) with a weaker arm (20 a hit, so that at least four of its hits are needed); it carries the hatchet, as its roster would give it.
  for (int i = 0; i < 3; ++i) {
    bot->perksProgress->Upgrade(PerkType::MaxHealth);
    bot->perksProgress->Upgrade(PerkType::LowerDamageFromWeapons);
  }
  const int64_t botHealth = bot->perksProgress->health;
  ASSERT_GT(botHealth, 190);
  bot->charConfigs->baseDamage = 20;
  bot->bot->weaponId = 1;
  bot->SetCharWeapons(1);
  // Every hit's number, by the side of the strip it landed on (the player's half is south).
  std::vector<int64_t> onMe, onBot;
  MatchUI::ShowDamage = [&](int64_t damage, bool, Vector3 at) { (at.z < 0 ? onMe : onBot).push_back(damage); };

  // The script: both walk towards each other for 1.6 s and stop; the player holds fire at once,
  // the bot from 2 s on.
  struct Step {
    double at;
    eng::Vector2 meMove, botMove;
    bool meFire, botFire;
  };
  const Step script[] = {
      {0, {0, 1}, {0, -1}, false, false}, {1.6, {0, 0}, {0, 0}, true, false}, {2.0, {0, 0}, {0, 0}, true, true}};
  const double start = eng::Time::timeAsDouble();
  size_t next = 0;
  size_t mostInFlight = 0;
  auto frame = [&] {
    const double t = eng::Time::timeAsDouble() - start;
    while (next < std::size(script) && script[next].at <= t) {
      m.Move(script[next].meMove);
      m.Fire(script[next].meFire);
      bot->input->Move = script[next].botMove;
      bot->input->Fire = script[next].botFire;
      ++next;
    }
    mostInFlight = std::max(mostInFlight, me->skin->spawnedBullets.size() + bot->skin->spawnedBullets.size());
    return me->isDead() || bot->isDead();
  };
  ASSERT_TRUE(m.RunUntil(frame, 10, "a death"));

  // The player threw first and every hit reloaded it at once: the bot fell first, after it hit
  // back (20 a hit, 30 when critical).
  ASSERT_TRUE(bot->isDead());
  EXPECT_FALSE(me->isDead());
  EXPECT_GE(mostInFlight, 2u);
  ASSERT_GE(onBot.size(), 3u);
  ASSERT_GE(onMe.size(), 1u);
  int64_t dealt = 0, taken = 0;
  for (int64_t d : onBot) dealt += d;
  for (int64_t d : onMe) {
    EXPECT_TRUE(d == 20 || d == 30) << d;
    taken += d;
  }
  EXPECT_GE(dealt, botHealth);
  EXPECT_EQ(me->perksProgress->health, 100 - taken);
  EXPECT_EQ(me->Kills, 0);
  m.RunFrames(2);  // the kill is credited a moment after the death
  // Its experience made the player's first match level: more maximum health, the same share.
  EXPECT_EQ(me->perksProgress->gameLevel, 1);
  EXPECT_EQ(GameCore::MinePlayerStats->Level, 1);
  EXPECT_EQ(me->perksProgress->maxHealth, 110);
  EXPECT_EQ(me->perksProgress->health, (100 - taken) * 110 / 100);
  EXPECT_TRUE(m.log().Contains("Death: " + bot->playerName + " (Weapon, by " + me->playerName + ")"));
  EXPECT_TRUE(m.log().Contains("Kill: " + me->playerName + " killed " + bot->playerName));
  const CharacterStats& mine = *GameCore::MinePlayerStats;
  const CharacterStats& its = *GameCore::StatsOf(bot->viewID());
  EXPECT_EQ(mine.Kills, 1);
  EXPECT_EQ(mine.Hits, static_cast<int>(onBot.size()));
  EXPECT_EQ(mine.Damage, dealt);
  EXPECT_EQ(its.Deaths, 1);
  EXPECT_EQ(its.Hits, static_cast<int>(onMe.size()));
  EXPECT_EQ(its.Damage, taken);
  EXPECT_EQ(me->Kills, 1);
  EXPECT_EQ(bot->Deaths, 1);
  // The dead thrower's projectiles ended with it.
  EXPECT_TRUE(bot->skin->spawnedBullets.empty());
  // Both walked 1.6 s at 4 units a second (the placings before were jumps, not walking).
  EXPECT_NEAR(mine.MetersRun, 1.6f * me->moveSpeed, 0.2f);
  EXPECT_NEAR(its.MetersRun, 1.6f * bot->moveSpeed, 0.2f);
  EXPECT_EQ(dynamic_cast<GameModeArena*>(m.Mode())->Kills, 1);
  EXPECT_GE(mine.GameTime, 2);
}
