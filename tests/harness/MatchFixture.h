#pragma once
// A real match for tests: the whole game boots headless to the lobby (a returning player), then
// Core::StartGame loads a real arena scene (its GameCore, pools, templates and static data as in
// play) and the match runs until its clock reaches Game. The local input is scripted through
// InputManager's axes; the match's interface hooks record what they were asked, so later match
// work can test against real scenes.
//
//   kvtest::MatchHarness m;
//   ASSERT_TRUE(m.StartArena(101));   // World1_Arena0
//   m.Kill(m.Bots()[0], m.Me());
//   ASSERT_TRUE(m.RunUntil([&] { return m.Mode()->gameFinished; }, 3, "the end"));
#include <string>
#include <vector>

#include "harness/GameHarness.h"
#include "match/GameMode.h"
#include "platform/math/Vector.h"

namespace Kelvane {
class Character;
class GameModeBase;
class GameModeWithRing;
}  // namespace Kelvane

namespace kvtest {

class MatchHarness : public GameHarness {
 public:
  // What the in-match popups answer once they ask (the perk choice takes the offer at this
  // index; the revive offer is left open, taken (by the rewarded ad for an ad offer, else paid)
  // or refused, one frame after it opened).
  enum class Revive { Leave, Take, Refuse };
  struct Answers {
    int perkChoice = 0;
    Revive revive = Revive::Leave;
  };

  explicit MatchHarness(HarnessOptions opt = {});
  ~MatchHarness() override;

  // Boot to the lobby (once, as a returning player) and start a match through Core::StartGame:
  // the arena with `arenaId`, or a match of `mode` in the scene the game picks for it (a random
  // level; for Arena the first arena of the campaign). Every earlier match's context is gone.
  // They run until the match clock is in Game and one frame of Game has run.
  ::testing::AssertionResult StartArena(int arenaId);
  ::testing::AssertionResult StartMatch(Kelvane::GameMode mode);
  // Boots to the lobby (a returning player: no start panels, no tutorial).
  ::testing::AssertionResult BootToLobby();
  // As StartArena, but only until the room is joined: the player exists, the clock is in None.
  ::testing::AssertionResult JoinArena(int arenaId);
  // A first start: the start panels answered as a new player would, until the tutorial match
  // is in Game.
  ::testing::AssertionResult StartTutorial();

  Kelvane::Character* Me() const;
  std::vector<Kelvane::Character*> Bots() const;
  Kelvane::GameModeBase* Mode() const;
  Kelvane::GameModeWithRing* RingMode() const;
  // `victim` dies at once (more than its health as weapon damage, whatever its reductions),
  // `killer` gets the kill a moment later (run a frame or two for the credit).
  void Kill(Kelvane::Character* victim, Kelvane::Character* killer = nullptr);

  // The bot's brain gives way to an idle one until its next spawn: the test writes the bot's
  // Move and Fire itself.
  void Puppet(Kelvane::Character* bot);
  // The first match lets its bots in once the player has thrown once (the weapon marks the
  // input tutorial's fire step): marks it as that throw would, and runs a frame for the spawns.
  void FireStepDone();

  // Scripted local input (the player's controller reads it next frame).
  void Move(eng::Vector2 direction);
  void Fire(bool down);

  Answers answers;
  // The interface hooks' calls in order, e.g. "UpdateBattleRoyaleNumbers 5 1" (the plates'
  // and the damage numbers' hooks are not recorded).
  std::vector<std::string> uiCalls;
  int UiCount(const std::string& prefix) const;

 private:
  ::testing::AssertionResult runToGame();
  void installHooks();
  bool booted_ = false;
};

}  // namespace kvtest
