// The character's damage by source, death, kill credit with streaks and experience, the
// revive offer and its answers, and the suicide, in real arena scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/Core.h"
#include "data/GameData.h"
#include "harness/MatchFixture.h"
#include "platform/render/WorldEffects.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "match/MatchUI.h"
#include "match/PUNConnection.h"
#include "services/ApplovinManager.h"
#include "ui/UICore.h"

using namespace Kelvane;
using Source = Character::DamageSource;
using eng::Vector3;

namespace {

// Lots of health, so that a test's hits do not kill.
void Sturdy(Character* c, int64_t health = 10000) {
  // The maximum goes up together with the current value, so the character stands at full health,
  // and a test can read the loss straight from the starting number.
  c->perksProgress->maxHealth = c->perksProgress->health = health;
}

// Levels are added on top of those the character already has, one Upgrade call for each; a count
// of zero changes nothing.
void Upgrade(Character* c, PerkType perk, int levels) {
  for (int i = 0; i < levels; ++i) c->perksProgress->Upgrade(perk);
}

// Counts the interface states the match set while a test ran.
struct StateLog {
  // The handler keeps a plain pointer to this object, so a log must stay where it was built for as
  // long as it is subscribed.
  explicit StateLog(UICore* ui) : ui_(ui) {
    token_ = ui->onStateChanged.Add([this](UIState s) { states.push_back(s); });
  }
  // Without the removal the interface would go on calling into a destroyed log. The tests declare
  // the log after the harness, so it is destroyed first, while the harness still stands.
  ~StateLog() {
    if (ui_) ui_->onStateChanged.Remove(token_);
  }
  // Repeats are kept in the list, so a state that was set twice counts as 2. The tests rely on
  // this to show that the rewards screen opens exactly once.
  int count(UIState s) const { return static_cast<int>(std::count(states.begin(), states.end(), s)); }
  std::vector<UIState> states;

 private:
  eng::Ref<UICore> ui_;
  eng::HandlerToken token_;
};

}  // namespace

// ---- damage ------------------------------------------------------------------------------------

TEST(Damage, EachSourceIsReducedByItsOwnPerkAndTruncated) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Character* me = m.Me();
  Character* target = m.Bots()[0];
  // The hits in the table take 398 together, so from 10000 the target stays alive and no loss is
  // cut short by running out of health.
  Sturdy(target);
  // Weapon 0.85, traps 0.72, poison 0.61, punches 0.85.
  Upgrade(target, PerkType::LowerDamageFromWeapons, 1);
  // Traps and poison get different numbers of levels and so different factors: a hit reduced by
  // the wrong one of the two would not give the expected 71 or 60.
  Upgrade(target, PerkType::LowerDamageFromTraps, 2);
  Upgrade(target, PerkType::LowerDamageFromPoison, 3);
  Upgrade(target, PerkType::LowerDamageFromPunches, 1);
  struct Case {
    Source source;
    int64_t damage, taken;
  };
  // The last row tells truncation from rounding: 1 * 0.85 = 0.85 becomes 0, where rounding would
  // give 1.
  const Case cases[] = {
      {Source::Weapon, 99, 84},  // 84.15
      {Source::Trap, 99, 71},    // 71.28
      {Source::Poison, 99, 60},  // 60.39
      {Source::Punch, 99, 84},
      {Source::Suicide, 99, 99},  // never reduced
      {Source::Weapon, 1, 0},     // 0.85
  };
  for (const Case& c : cases) {
    // The cases share one target and one attacker, whose numbers carry over from hit to hit, so
    // both are read again before each hit and only the difference is compared.
    const int64_t health = target->perksProgress->health;
    const int64_t dealt = GameCore::MinePlayerStats->Damage;
    target->ApplyDamage(c.damage, me, false, false, false, c.source);
    EXPECT_EQ(health - target->perksProgress->health, c.taken) << DamageSourceName(c.source) << " " << c.damage;
    // The attacker is credited with what the target really lost, not with what was thrown: 84 for
    // a weapon hit of 99.
    EXPECT_EQ(GameCore::MinePlayerStats->Damage - dealt, c.taken) << DamageSourceName(c.source);
  }
  // Damage from oneself or from nobody is dealt by nobody.
  const int64_t dealt = GameCore::StatsOf(target->viewID())->Damage;
  // The first call has the target as its own attacker and would raise the target's dealt damage if
  // it were credited. The second has no attacker at all, which ApplyDamage must accept.
  target->ApplyDamage(50, target, false, false, false, Source::Trap);
  target->ApplyDamage(50, nullptr, false, false, false, Source::Trap);
  EXPECT_EQ(GameCore::StatsOf(target->viewID())->Damage, dealt);
}

// Every hit taken throws up five dust particles around the character.
TEST(Damage, AHitThrowsUpDust) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Character* target = m.Bots()[0];
  eng::Transform* dustAt = target->transform()->Find("DustParticles");
  ASSERT_NE(dustAt, nullptr);
  const auto* dust = dustAt->gameObject()->GetComponent<eng::ParticleSystem>();
  ASSERT_NE(dust, nullptr);
  // The emitter's total keeps growing, so only the difference belongs to this hit. No frame runs
  // between the two readings, so nothing emitted over time can slip in.
  const int64_t before = dust->emittedTotal();
  target->ApplyDamage(10, m.Me(), false, false, false, Character::DamageSource::Weapon);
  EXPECT_EQ(dust->emittedTotal() - before, 5);
}

// Every case has a character of its own, so the state that protects one cannot explain the result
// of another.
TEST(Damage, WhoTakesNoDamage) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Character* me = m.Me();
  std::vector<Character*> bots = m.Bots();
  // Dead: nothing more.
  m.Kill(bots[0], me);
  // The handler is added after the kill, so it counts only a death that runs a second time.
  int deaths = 0;
  bots[0]->onDead.Add([&](Character*) { ++deaths; });
  bots[0]->ApplyDamage(500, me, false, false, false, Source::Weapon);
  // Health rests at exactly zero; a further hit must not push it below.
  EXPECT_EQ(bots[0]->perksProgress->health, 0);
  EXPECT_EQ(deaths, 0);
  // On an island.
  bots[1]->isCharOnIsland = true;
  const int64_t h1 = bots[1]->perksProgress->health;
  bots[1]->ApplyDamage(50, me, false, false, false, Source::Weapon);
  EXPECT_EQ(bots[1]->perksProgress->health, h1);
  // A negative amount heals nobody.
  const int64_t h2 = bots[2]->perksProgress->health;
  bots[2]->ApplyDamage(-50, me, false, false, false, Source::Weapon);
  EXPECT_EQ(bots[2]->perksProgress->health, h2);
  // Not in play yet (created hidden at the origin): neither hits nor damage reach it.
  eng::GameObject* g = eng::Templates::Instantiate(Core::GameSettings->Prefabs.BotPrefab);
  // The instance has its components but has not been spawned. The assertion below makes sure of
  // that, since a spawned character would test something else.
  Character* hidden = g->GetComponent<Character>();
  ASSERT_FALSE(hidden->Spawned);
  const int64_t h3 = hidden->perksProgress->health;
  const int hits = GameCore::MinePlayerStats->Hits;
  // Both ways in are tried: the hit by view id, which the attacker starts, and the damage applied
  // directly. The hit is not even counted here, unlike a hit on a dead character that was in play.
  me->ApplyHit(hidden->viewID(), 5000, false, false, false);
  hidden->ApplyDamage(5000, me, false, false, false, Source::Weapon);
  EXPECT_EQ(hidden->perksProgress->health, h3);
  EXPECT_FALSE(hidden->isDead());
  EXPECT_EQ(GameCore::MinePlayerStats->Hits, hits);
}

TEST(Damage, DeathComesAtExactlyZeroHealth) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Character* bot = m.Bots()[0];
  int deaths = 0;
  // Adding the comparison counts the event only when it carries the character that died.
  bot->onDead.Add([&](Character* c) { deaths += c == bot; });
  const int64_t health = bot->perksProgress->health;
  // Suicide damage is not reduced by any perk, so health - 1 leaves exactly 1, and the next single
  // point brings it to exactly 0. No attacker is needed for a death.
  bot->ApplyDamage(health - 1, nullptr, false, false, false, Source::Suicide);
  EXPECT_EQ(bot->perksProgress->health, 1);
  EXPECT_FALSE(bot->isDead());
  EXPECT_EQ(deaths, 0);
  bot->ApplyDamage(1, nullptr, false, false, false, Source::Suicide);
  EXPECT_TRUE(bot->isDead());
  EXPECT_EQ(deaths, 1);  // at once, in the same call
  EXPECT_TRUE(m.log().Contains("Death: " + bot->playerName + " (Suicide)"));
}

// The player names their character: a name with escape codes reaches the log as harmless text.
TEST(Damage, ANameWithEscapeCodesIsLoggedHarmless) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Character* me = m.Me();
  // The name holds two escape sequences for colour and a line break, which would otherwise colour
  // a terminal and start a log line of its own.
  me->playerName = "\x1b[31mred\x1b[0m\nforged line";
  m.Kill(me, m.Bots()[0]);
  m.RunFrames(3);  // the killer's credit
  // The control characters are written out as visible text: the escape byte as a backslash
  // followed by x1b, the line break as a backslash followed by x0a. The doubled backslashes in the
  // expected string stand for single ones in the log.
  EXPECT_TRUE(m.log().Contains("Death: \\x1b[31mred\\x1b[0m\\x0aforged line")) << m.log().Text();
  EXPECT_TRUE(m.log().Contains("killed \\x1b[31mred")) << m.log().Text();
  // The two checks above cover the lines known to quote the name; this loop covers any other line
  // that does, by searching for the part of the name that needs no escaping.
  for (const eng::LogLine& line : m.log().Lines()) {
    if (line.text.find("red") == std::string::npos) continue;
    EXPECT_EQ(line.text.find('\x1b'), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
  }
}

TEST(Damage, HitsCountEvenOnTheDeadAndAnUnknownTargetIsAnError) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Character* me = m.Me();
  Character* bot = m.Bots()[0];
  Sturdy(bot);
  me->ApplyHit(bot->viewID(), 100, false, false, false);
  // Without a reduction perk the whole 100 comes off, and the same 100 is added to the attacker's
  // statistics.
  EXPECT_EQ(bot->perksProgress->health, 10000 - 100);
  EXPECT_EQ(GameCore::MinePlayerStats->Hits, 1);
  EXPECT_EQ(GameCore::MinePlayerStats->Damage, 100);
  // Health is set by hand, so this line runs no death and starts no kill credit; the next hit
  // simply meets a character without health.
  bot->perksProgress->health = 0;
  me->ApplyHit(bot->viewID(), 100, false, false, false);
  EXPECT_EQ(GameCore::MinePlayerStats->Hits, 2);
  // Walking up from 7 until no player is found gives an id that is surely unused, whatever ids the
  // match handed out.
  int unknown = 7;
  while (GameCore::GetPlayer(unknown)) ++unknown;
  me->ApplyHit(unknown, 100, false, false, false);
  EXPECT_TRUE(m.log().Contains(eng::LogLevel::Error, "RpcApplyHit view not found " + std::to_string(unknown)));
  // The lookup fails before anything is counted, so the total stays at the two hits that found a
  // target.
  EXPECT_EQ(GameCore::MinePlayerStats->Hits, 2);
}

TEST(Damage, PoisonStartsOnlyOnALivingTarget) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Character* me = m.Me();
  Upgrade(me, PerkType::BulletPoison, 1);
  // The expected damage is read from the attacker's perk and truncated to a whole number, so the
  // test holds when the perk's value is tuned.
  const int poison = eng::TruncateToInt(me->perksProgress->GetPerkValue(PerkType::BulletPoison));
  std::vector<Character*> bots = m.Bots();
  Sturdy(bots[0]);
  // The two true flags start both poisons with one hit. They run side by side, each with its own
  // timer and damage, and the second deals 50 more than the perk's value.
  bots[0]->ApplyDamage(10, me, false, true, true, Source::Weapon);
  EXPECT_FLOAT_EQ(bots[0]->poisonTimer, 2);
  EXPECT_EQ(bots[0]->poisonDamage, poison);
  EXPECT_EQ(bots[0]->poisonAttacker.get(), me);
  EXPECT_FLOAT_EQ(bots[0]->candyPoisonTimer, 2);
  EXPECT_EQ(bots[0]->candyPoisonDamage, poison + 50);
  // The attack that kills poisons nobody.
  bots[1]->ApplyDamage(bots[1]->perksProgress->health, me, false, true, true, Source::Suicide);
  EXPECT_TRUE(bots[1]->isDead());
  EXPECT_EQ(bots[1]->poisonTimer, 0);
  EXPECT_EQ(bots[1]->candyPoisonTimer, 0);
}

TEST(Damage, ABullseyeIsTheLocalPlayersHitFromSevenUnitsOrMore) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Character* me = m.Me();
  std::vector<Character*> bots = m.Bots();
  Character* target = bots[0];
  Sturdy(target);
  // The target stands at x = -8 and the attackers are placed to its right on the same axis, so the
  // offset is the distance: 7 puts the attacker at -1, and 9 at 1.
  target->PlaceAt({-8, 0, 0});
  struct Case {
    Character* from;
    float distance;
    Source source;
    bool bullseye;
  };
  // Seven itself counts and 6.99 does not. At 9 units a trap still earns the effect, but poison
  // does not, and neither does a bot's weapon.
  const Case cases[] = {
      {me, 7, Source::Weapon, true},   {me, 6.99f, Source::Weapon, false}, {me, 9, Source::Trap, true},
      {me, 9, Source::Poison, false},  {bots[1], 9, Source::Weapon, false},
  };
  for (const Case& c : cases) {
    c.from->PlaceAt({-8 + c.distance, 0, 0});
    // The recorded calls pile up through the match, so they are cleared to leave only those of the
    // next hit.
    m.uiCalls.clear();
    target->ApplyDamage(10, c.from, false, false, false, c.source);
    EXPECT_EQ(m.UiCount("ShowEffect 3"), c.bullseye ? 1 : 0) << c.distance << " " << DamageSourceName(c.source);
  }
}

// ---- kills, streaks and experience -------------------------------------------------------------

TEST(Kills, TheVictimDiesAtOnceAndTheKillerIsCreditedAMomentLater) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Character* me = m.Me();
  Character* bot = m.Bots()[0];
  m.uiCalls.clear();
  m.Kill(bot, me);
  EXPECT_TRUE(bot->isDead());
  // The death has already run inside Kill, but the credit is still waiting, so the character's own
  // count and the statistics both read 0 until the next frame.
  EXPECT_EQ(me->Kills, 0);
  EXPECT_EQ(GameCore::MinePlayerStats->Kills, 0);
  m.RunFrames(1);  // 0.01 s later
  EXPECT_EQ(me->Kills, 1);
  EXPECT_EQ(bot->Deaths, 1);
  // Kills are kept in two places, on the character and in the statistics. Here they move together;
  // with a killer who has died they part, as the next test shows.
  EXPECT_EQ(GameCore::MinePlayerStats->Kills, 1);
  EXPECT_EQ(GameCore::StatsOf(bot->viewID())->Deaths, 1);
  EXPECT_EQ(m.UiCount("KillVignette"), 1);
  EXPECT_EQ(m.UiCount("EmitLevelProgress 10"), 1);
  EXPECT_EQ(m.UiCount("ShowStreak"), 0);  // a first kill is never a streak
  EXPECT_TRUE(m.log().Contains("Kill: " + me->playerName + " killed " + bot->playerName));
}

TEST(Kills, ADeadKillerGainsNoKillButTheStatisticsAndExperienceCount) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  std::vector<Character*> bots = m.Bots();
  Character* killer = bots[1];
  Character* victim = bots[0];
  victim->ApplyDamage(victim->perksProgress->health, killer, false, false, false, Source::Weapon);
  // The order matters: the killer has to be alive when its hit lands and dead before the next
  // frame, when the credit is given.
  m.Kill(killer, m.Me());  // the thrower dies before its kill is credited
  m.RunFrames(2);
  EXPECT_EQ(killer->Kills, 0);
  EXPECT_EQ(GameCore::StatsOf(killer->viewID())->Kills, 1);
  EXPECT_EQ(victim->Deaths, 1);
  // Experience that fills a level is used up by it, so gameExp alone could read 0 after a
  // level-up. The sum with the level shows the gain either way.
  EXPECT_GT(killer->perksProgress->gameExp + killer->perksProgress->gameLevel, 0);
}

TEST(Kills, StreakWindowsAndTheirEffects) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  struct Case {
    int counterBefore;
    float secondsSinceLastKill;
    int counterAfter;
    int effect;  // EffectType, -1 for none
  };
  // The window closes between 5.9 and 6.1 seconds. Inside it the counter goes up and picks the
  // effect: 1 is a double kill, 2 a triple, 3 a mega kill, 4 and 8 both Butcher. Outside it the
  // counter falls to 0 however high it was, and nothing is shown.
  const Case cases[] = {
      {0, 5.9f, 1, static_cast<int>(EffectType::DoubleKill)},
      {0, 6.1f, 0, -1},
      {1, 1, 2, static_cast<int>(EffectType::TripleKill)},
      {2, 1, 3, static_cast<int>(EffectType::MegaKill)},
      {3, 1, 4, static_cast<int>(EffectType::Butcher)},
      {7, 1, 8, static_cast<int>(EffectType::Butcher)},
      {3, 6.5f, 0, -1},
  };
  // The same cases run for the local player and for a bot: the streak is announced for both, the
  // banner only for the first.
  for (Character* c : {m.Me(), m.Bots()[0]}) {
    // A fresh character has no last kill: its first is never a double kill, even early on.
    EXPECT_TRUE(std::isinf(c->lastKillTime) && c->lastKillTime < 0);
    for (const Case& k : cases) {
      // Counter and time are both set by hand, so a case does not depend on the one before it.
      c->killStreakCounter = k.counterBefore;
      c->lastKillTime = eng::Time::time() - k.secondsSinceLastKill;
      m.uiCalls.clear();
      c->addKill(true);
      EXPECT_EQ(c->killStreakCounter, k.counterAfter) << k.counterBefore << " " << k.secondsSinceLastKill;
      // The time moves on even when the streak was broken, so the next window is measured from
      // this kill.
      EXPECT_FLOAT_EQ(c->lastKillTime, eng::Time::time());
      const std::string streak = "ShowStreak " + c->playerName + " " + std::to_string(k.effect);
      EXPECT_EQ(m.UiCount("ShowStreak"), k.effect < 0 ? 0 : 1);
      if (k.effect >= 0) {
        EXPECT_EQ(m.UiCount(streak), 1) << streak;
      }
      // The banner of the effect only for the local player.
      EXPECT_EQ(m.UiCount("ShowEffect"), k.effect >= 0 && c->isMine() ? 1 : 0) << k.counterBefore;
    }
  }
}

TEST(Kills, ExperiencePerKillFollowsTheLevels) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Character* killer = m.Bots()[0];
  struct Case {
    int killerLevel, victimLevel, exp;
  };
  // Equal levels give 100, whether both are 0 or both 2. A killer three levels above its victim
  // gets half, and one three levels below gets double.
  const Case cases[] = {{0, 0, 100}, {3, 0, 50}, {0, 3, 200}, {1, 0, 71}, {2, 2, 100}};
  // targetExp answers for the current level, so the level is swapped for the question and then put
  // back. The progress is looked up through the killer on each call, because the loop below
  // replaces it.
  auto targetAt = [&](int level) {
    PerksProgress& p = *killer->perksProgress;
    const int keep = p.gameLevel;
    p.gameLevel = level;
    const int t = p.targetExp();
    p.gameLevel = keep;
    return t;
  };
  for (const Case& c : cases) {
    // A fresh progress each time: no perk of an earlier level-up (a bot takes random ones).
    killer->perksProgress = std::make_shared<PerksProgress>(killer->charConfigs);
    // Taken after the replacement; a reference from before it could point to a progress that no
    // longer exists.
    PerksProgress& p = *killer->perksProgress;
    p.gameLevel = c.killerLevel;
    killer->AddKillExp(c.victimLevel, false);
    // What it got: the levels it crossed and what is left toward the next.
    int got = p.gameExp;
    // If the first level took 60, a gain of 100 would show as level 1 with 40 left; the loop adds
    // the 60 back to reach 100 again.
    for (int l = c.killerLevel; l < p.gameLevel; ++l) got += targetAt(l);
    EXPECT_EQ(got, c.exp) << c.killerLevel << " " << c.victimLevel;
  }
}

TEST(Kills, TwoLevelsAtOnceOpenTwoPerkChoices) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Character* me = m.Me();
  PerksProgress& p = *me->perksProgress;
  // The needs of levels 0 and 1 are read by setting the level by hand, and it must be back at 0
  // before the experience is given. Their sum then crosses both levels in a single call.
  const int first = p.targetExp();
  p.gameLevel = 1;
  const int second = p.targetExp();
  p.gameLevel = 0;
  const int64_t maxBefore = p.maxHealth;
  int levelUps = 0;
  me->onLevelUp.Add([&] { ++levelUps; });
  m.uiCalls.clear();
  me->AddExp(first + second);
  EXPECT_EQ(p.gameLevel, 2);
  EXPECT_EQ(m.UiCount("ShowPerkChoice"), 2);
  // The event is raised once for the whole gain, while a perk choice is opened for each level
  // crossed. A listener must therefore not count levels by counting events.
  EXPECT_EQ(levelUps, 1);
  EXPECT_EQ(GameCore::MinePlayerStats->Level, 2);
  EXPECT_GT(p.maxHealth, maxBefore);
}

TEST(Kills, TheBrainsStartValues) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  Character* bot = m.Bots()[0];
  bot->SetGameLevel(3);
  EXPECT_EQ(bot->perksProgress->gameLevel, 3);
  EXPECT_EQ(GameCore::StatsOf(bot->viewID())->Level, 3);
  bot->SetHealthPercent(0.5f);
  // The half is taken from the maximum as it stands after the level was set, and drops any
  // fraction.
  EXPECT_EQ(bot->perksProgress->health, bot->perksProgress->maxHealth / 2);
  bot->AddFakeKill();  // only in IO
  EXPECT_EQ(bot->Kills, 0);
}

TEST(Kills, AFakeKillCountsInIOWithoutAStreak) {
  kvtest::MatchHarness io;
  ASSERT_TRUE(io.StartMatch(GameMode::IO));
  Character* tutor = io.Bots()[0];
  // No frame passes between the two calls, so real kills this close together would make a double
  // kill; the missing announcement shows that fake ones stay out of streaks.
  tutor->AddFakeKill();
  tutor->AddFakeKill();
  EXPECT_EQ(tutor->Kills, 2);
  EXPECT_EQ(io.UiCount("ShowStreak"), 0);
}

// ---- the revive offer --------------------------------------------------------------------------

TEST(ReviveOffer, AnAdOnlyWhileManyAreLeftAndNoReviveSucceededElseHardMoney) {
  struct Case {
    const char* name;
    int leftPlayers;
    bool reviveTaken;
    bool noAdService;
    bool ad;
  };
  // IO offers an ad even with 0 players left, while the other two modes need at least 5. A revive
  // already taken, or no ad service, turns the offer to hard money.
  const std::vector<std::pair<GameMode, std::vector<Case>>> modes{
      {GameMode::IO,
       {{"IO, any count", 0, false, false, true},
        {"IO, a revive taken", 0, true, false, false},
        {"IO, no ad service", 0, false, true, false}}},
      {GameMode::Arena,
       {{"Arena, 5 left", 5, false, false, true},
        {"Arena, 4 left", 4, false, false, false},
        {"Arena, 5 left, a revive taken", 5, true, false, false}}},
      {GameMode::BattleRoyale,
       {{"BattleRoyale, 5 left", 5, false, false, true}, {"BattleRoyale, 4 left", 4, false, false, false}}},
  };
  for (const auto& [mode, cases] : modes) {
    kvtest::MatchHarness m;
    ASSERT_TRUE(m.StartMatch(mode));
    Character* me = m.Me();
    int hardOffers = 0;
    // The cases of a mode share one match, so the count of hard-money offers runs on. In IO the
    // offers read Ads 0, HardMoney 0 and HardMoney 1, and the count ends at 2.
    for (const Case& c : cases) {
      m.Mode()->LeftPlayers = c.leftPlayers;
      me->perksProgress->adsRespawnTaken = c.reviveTaken;
      eng::Ref<ApplovinManager> ads = Core::Ads;
      // The kind of offer is chosen inside Kill, so the service needs to be absent for that call
      // alone and is put back before the revive.
      if (c.noAdService) Core::Ads = nullptr;
      m.uiCalls.clear();
      m.Kill(me, m.Bots()[0]);
      Core::Ads = ads;
      EXPECT_TRUE(Character::meWaitingForAdsLife) << c.name;
      EXPECT_EQ(m.UiCount(std::string("ShowLifeForAds ") + (c.ad ? "Ads" : "HardMoney") + " " +
                          std::to_string(me->perksProgress->hardRespawnsTaken)),
                1)
          << c.name;
      // Revived for the next case (a hard-money offer is counted whatever its answer).
      hardOffers += c.ad ? 0 : 1;
      // The offer is answered directly, without playing an ad. The player has to be alive again,
      // or the next Kill would open no new offer.
      me->AdsForLife(true);
      EXPECT_EQ(me->perksProgress->hardRespawnsTaken, hardOffers) << c.name;
      ASSERT_FALSE(me->isDead()) << c.name;
    }
  }
}

TEST(ReviveOffer, ARevivingAdBringsThePlayerBackWithItsRun) {
  kvtest::MatchHarness m;
  m.answers.revive = kvtest::MatchHarness::Revive::Take;
  ASSERT_TRUE(m.StartArena(101));
  Character* me = m.Me();
  auto* arena = dynamic_cast<GameModeArena*>(m.Mode());
  me->perksProgress->gameLevel = 2;
  // The level was set by hand, so the maximum health has to be brought up to date before it is
  // compared after the revive.
  me->updateMaxHealth();
  const float meters = GameCore::MinePlayerStats->MetersRun;
  m.Kill(me, m.Bots()[0]);
  // The mode counts the player's death at once, while the offer is still open; the revive has to
  // take it back, or the same death would stay on the count.
  EXPECT_EQ(arena->Kills, 1);
  EXPECT_EQ(m.UiCount("ShowLifeForAds Ads 0"), 1);
  // The rewarded ad plays (the simulated SDK pays after a moment), then the player is back.
  ASSERT_TRUE(m.RunUntil([&] { return !me->isDead(); }, 4, "the revive"));
  EXPECT_FALSE(Character::meWaitingForAdsLife);
  EXPECT_TRUE(me->Spawned);
  EXPECT_EQ(me->perksProgress->health, me->perksProgress->maxHealth);
  EXPECT_EQ(me->perksProgress->gameLevel, 2);
  EXPECT_TRUE(me->perksProgress->adsRespawnTaken);
  EXPECT_EQ(me->perksProgress->hardRespawnsTaken, 0);
  EXPECT_EQ(arena->Kills, 0);  // the death undone
  EXPECT_FALSE(PUNConnection::GameEnded);
  EXPECT_TRUE(me->undead);
  // The protection after a revive lasts about two seconds: it is still on when the player returns
  // and is gone after 2.05.
  m.RunSeconds(2.05);
  EXPECT_FALSE(me->undead);
  EXPECT_NEAR(GameCore::MinePlayerStats->MetersRun, meters, 0.001f);  // the jump is not walking
  EXPECT_EQ(m.UiCount("ResetPerkOrder"), 1);
}

TEST(ReviveOffer, RefusedTheMatchEndsAsADeathAndALateAdRevivesNobody) {
  kvtest::MatchHarness m;
  m.answers.revive = kvtest::MatchHarness::Revive::Refuse;
  ASSERT_TRUE(m.StartArena(101));
  StateLog states(Core::UI.get());
  Character* me = m.Me();
  // Four left is one below the five an ad needs in the arena.
  m.Mode()->LeftPlayers = 4;  // a hard-money offer
  // Put in place so that its removal at the end of the match can be seen; a pointer that was empty
  // from the start would prove nothing.
  GameCore::WorldStats = std::make_shared<CharacterStats>();
  m.Kill(me, m.Bots()[0]);
  EXPECT_EQ(m.UiCount("ShowLifeForAds HardMoney 0"), 1);
  m.RunFrames(2);
  EXPECT_TRUE(PUNConnection::GameEnded);
  EXPECT_EQ(me->perksProgress->hardRespawnsTaken, 1);  // counted though refused
  // The ad of the closed offer pays late: nothing happens.
  me->AdsForLife(true);
  EXPECT_TRUE(me->isDead());
  EXPECT_TRUE(m.log().Contains(eng::LogLevel::Warning, "without an open offer is ignored"));
  EXPECT_EQ(me->perksProgress->hardRespawnsTaken, 1);
  // Read while the match's mode is still there; the place in the statistics is compared with it
  // once the lobby is up.
  const int left = m.Mode()->LeftPlayers;
  ASSERT_TRUE(m.RunUntil([&] { return m.ActiveScene() == "Lobby"; }, 2, "the lobby"));
  // Time for a second rewards screen to turn up, if the end of the match were to run twice.
  m.RunSeconds(2);
  EXPECT_EQ(states.count(UIState::GameRewards), 1);
  EXPECT_EQ(GameCore::MinePlayerStats->BattleRoyalePlace, left);
  EXPECT_EQ(GameCore::WorldStats, nullptr);
  EXPECT_EQ(GameCore::WorldProgress, nullptr);
}

TEST(ReviveOffer, WithoutARevivePopupTheOfferIsDeclined) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  // With no popup nobody could give an answer, so the death has to decline the offer itself, or
  // the match would wait for one without end.
  MatchUI::ShowLifeForAds = nullptr;
  m.Kill(m.Me(), m.Bots()[0]);
  m.RunFrames(2);
  EXPECT_TRUE(m.log().Contains("No revive offer on screen"));
  EXPECT_FALSE(Character::meWaitingForAdsLife);
  EXPECT_TRUE(PUNConnection::GameEnded);
  ASSERT_TRUE(m.RunUntil([&] { return m.ActiveScene() == "Lobby"; }, 2, "the lobby"));
}

// ---- the suicide -------------------------------------------------------------------------------

TEST(Suicide, LeavingAlivelyEndsTheMatchAsADeathWithoutAnOffer) {
  kvtest::MatchHarness m;
  ASSERT_TRUE(m.StartArena(101));
  StateLog states(Core::UI.get());
  Character* me = m.Me();
  // The shared progress is filled in first, so the check for null below shows that leaving clears
  // it.
  GameCore::WorldProgress = me->perksProgress;
  me->Suicide();
  EXPECT_TRUE(me->isDead());
  EXPECT_TRUE(me->suicied);
  EXPECT_EQ(m.UiCount("ShowLifeForAds"), 0);
  EXPECT_TRUE(PUNConnection::GameEnded);
  EXPECT_EQ(GameCore::WorldProgress, nullptr);
  m.RunFrames(2);
  // Deaths go up with the kill credit, and a suicide has no killer to be credited, so the count is
  // still 0 after the moment in which a credit would arrive.
  EXPECT_EQ(me->Deaths, 0);  // nobody's kill
  ASSERT_TRUE(m.RunUntil([&] { return m.ActiveScene() == "Lobby"; }, 1.5, "the lobby"));
  m.RunSeconds(1.5);
  EXPECT_EQ(states.count(UIState::GameRewards), 1);
}

TEST(Suicide, LeavingWhileDeadClosesTheOfferAndEndsTheMatchOnce) {
  kvtest::MatchHarness m;  // the offer stays open until the player leaves
  ASSERT_TRUE(m.StartArena(101));
  StateLog states(Core::UI.get());
  Character* me = m.Me();
  auto* arena = dynamic_cast<GameModeArena*>(m.Mode());
  int deaths = 0;
  // Added before the kill, so it sees the real death as well as any repeat that leaving might
  // cause.
  me->onDead.Add([&](Character*) { ++deaths; });
  m.Kill(me, m.Bots()[0]);
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(Character::meWaitingForAdsLife);
  me->Suicide();
  me->Suicide();  // pressed twice
  EXPECT_EQ(deaths, 1);  // the death does not run again
  // The mode's count stays at 1 too: leaving neither adds a second death nor takes the first one
  // back, as a revive would.
  EXPECT_EQ(arena->Kills, 1);
  EXPECT_EQ(m.log().Count("Death: " + me->playerName), 1);
  // The first press closes the popup and ends the match; the second finds no open offer and must
  // not hide it again.
  EXPECT_EQ(m.UiCount("HideLifeForAds"), 1);
  EXPECT_FALSE(Character::meWaitingForAdsLife);
  EXPECT_TRUE(PUNConnection::GameEnded);
  ASSERT_TRUE(m.RunUntil([&] { return m.ActiveScene() == "Lobby"; }, 1.5, "the lobby"));
  m.RunSeconds(2);
  EXPECT_EQ(states.count(UIState::GameRewards), 1);
}
