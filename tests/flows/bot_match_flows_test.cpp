// Whole matches played by the brains: the autopilot drives the local player as an unattended
// run does, the bots think for themselves, and every throw is a real thrown weapon, so the
// matches end as played.
#include <gtest/gtest.h>

#include <sstream>

#include "core/Core.h"
#include "core/Utils.h"
#include "data/GameData.h"
#include "harness/MatchFixture.h"
#include "match/Autopilot.h"
#include "match/Character.h"
#include "match/GameCore.h"
#include "match/GameModes.h"
#include "match/GameStates.h"
#include "match/MatchPieces.h"
#include "match/PUNConnection.h"
#include "profile/PlayerData.h"

using namespace Kelvane;

namespace {

// The autopilot for one test.
struct AutopilotOn {
  AutopilotOn() { Autopilot::SetEnabled(true); }
  ~AutopilotOn() { Autopilot::SetEnabled(false); }
};

}  // namespace

TEST(BotMatchFlow, AFirstStartPlaysTheTutorialToItsEndWithTheAutopilot) {
  kvtest::MatchHarness m;
  AutopilotOn pilot;
  ASSERT_TRUE(m.StartTutorial());
  ASSERT_TRUE(m.RunUntil([&] { return !Core::FirstLaunch; }, 90, "the tutorial's end"));
  EXPECT_GE(m.Me()->Kills, 2);
  EXPECT_EQ(m.log().Count("Kill: " + m.Me()->playerName + " killed Bot"), m.Me()->Kills);
  ASSERT_TRUE(m.RunUntil([&] { return m.ActiveScene() == "World1_Arena0" && GameCore::IsHere(); }, 3, "the first arena"));
}

TEST(BotMatchFlow, AnArenaPlaysToItsEndByTheRule) {
  kvtest::MatchHarness m;
  m.answers.revive = kvtest::MatchHarness::Revive::Refuse;
  AutopilotOn pilot;
  ASSERT_TRUE(m.StartArena(101));
  // Won when the player is the last one standing, lost at its death (the revive refused).
  ASSERT_TRUE(m.RunUntil([&] { return PUNConnection::GameEnded; }, 180, "the end"));
  EXPECT_GE(m.log().Count("Kill: "), 1);
  EXPECT_GT(GameCore::MinePlayerStats->Hits, 0) << "the autopilot's throws hit";
  if (m.Me()->isDead()) {
    EXPECT_EQ(m.UiCount("ShowLifeForAds"), 1) << "the revive was offered (and refused)";
  } else {
    ASSERT_NE(m.RingMode(), nullptr);
    EXPECT_TRUE(m.RingMode()->gameFinished);
  }
}

TEST(BotMatchFlow, AWonArenaEndsByTheRuleAndTheAutopilotWalksIntoTheGate) {
  kvtest::MatchHarness m;
  AutopilotOn pilot;
  ASSERT_TRUE(m.StartArena(101));
  Character* me = m.Me();
  // A player no throw can kill: the bots fall one by one to it and to each other.
  ASSERT_TRUE(m.RunUntil([&] {
    me->perksProgress->health = me->perksProgress->maxHealth;
    return m.RingMode()->gameFinished;
  }, 180, "the end"));
  int alive = 0;
  for (const eng::Ref<Character>& c : GameCore::PlayersInRoom) alive += c && !c->isDead();
  EXPECT_EQ(alive, 1);
  EXPECT_FALSE(me->isDead());
  // Every bot died once at least (by a throw, a trap or the ring).
  EXPECT_GE(m.log().Count("Death: "), static_cast<int>(m.Bots().size()));
  EXPECT_GE(m.log().Count("Kill: " + me->playerName + " killed "), 1);
  // On the island the autopilot walks into the gate to the next arena.
  ASSERT_TRUE(m.RunUntil([&] { return m.UiCount("ShowNextArenaAlert") == 1; }, 3, "the island"));
  eng::Transform* gate = eng::GameObject::FindObjectOfType<NextArenaTeleport>()->transform();
  EXPECT_TRUE(m.RunUntil([&] { return Utils::CheckPlanarDistance(me->transform()->position(), gate->position(), 1); },
                         10, "the gate"));
}

namespace {

// Everything a seeded arena match leaves: each character's statistics in creation order, the
// frame of the end and the player record the match wrote.
std::string PlayArena(uint32_t seed) {
  kvtest::HarnessOptions opt;
  opt.seed = seed;
  kvtest::MatchHarness m(opt);
  m.answers.revive = kvtest::MatchHarness::Revive::Refuse;
  AutopilotOn pilot;
  if (!m.StartArena(101)) return "no match";
  int frames = 0;
  if (!m.RunUntil([&] {
        ++frames;
        return PUNConnection::GameEnded;
      }, 180, "the end"))
    return "no end";
  std::ostringstream out;
  out << "end after " << frames << " frames\n";
  for (const eng::Ref<Character>& c : GameCore::PlayersInRoom) {
    const CharacterStats* s = GameCore::StatsOf(c->viewID());
    out << c->playerName << " kills " << s->Kills << " deaths " << s->Deaths << " hits " << s->Hits << " damage "
        << s->Damage << " level " << s->Level << " metres " << s->MetersRun << " at " << c->transform()->position().x
        << "," << c->transform()->position().z << "\n";
  }
  m.RunSeconds(3);
  const auto record = Core::Player.GetDict();
  if (record)
    for (const auto& [key, value] : *record) out << key << " = " << value << "\n";
  return out.str();
}

}  // namespace

TEST(BotMatchFlow, TheSameSeedPlaysTheSameMatch) {
  const std::string first = PlayArena(7);
  const std::string second = PlayArena(7);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, PlayArena(8));
}
