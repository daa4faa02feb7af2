/*
 * Drives a CharacterAnimator through its states and checks which state it reports and when its
 * foot events fire. The fixture's two handlers append each event to steps, stamped with clock.
 * Most tests move time through Run, which advances clock and animator together; the speed test
 * lets the harness's frame loop do it and so looks at how many steps came, not at their times.
 * Bools hold until changed, while a trigger stays pending until a state change spends it or
 * ResetTrigger drops it.
 */
#include "platform/render/CharacterAnimator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/GameHarness.h"
#include "platform/engine/Time.h"

using namespace eng;

namespace {

class CharacterAnimatorTest : public ::testing::Test {
 protected:
  CharacterAnimatorTest() {
    anim = GameObject::Create("Skin")->AddComponent<CharacterAnimator>();
    anim->onStepLeft.Add([this] { steps.push_back({"L", clock}); });
    anim->onStepRight.Add([this] { steps.push_back({"R", clock}); });
  }
  // Advances by hand in steps of dt, keeping the clock the events are stamped with.
  void Run(float seconds, float dt = 0.01f) {
    // The small margin keeps a rounding shortfall in t from adding a step: 0.5 s at 0.01 is 50
    // steps. The clock moves before Advance, so an event carries the time at the end of its step.
    for (float t = 0; t < seconds - 1e-6f; t += dt) {
      clock += dt;
      anim->Advance(dt);
    }
  }
  struct Step {
    std::string foot;
    float at;
  };
  kvtest::EngineHarness h;
  CharacterAnimator* anim = nullptr;
  std::vector<Step> steps;
  float clock = 0;
};

TEST_F(CharacterAnimatorTest, FootstepsFireAtTheirTimesInEachRunCycle) {
  anim->Advance(0);
  EXPECT_EQ(anim->currentState(), "Idle");
  Run(0.5f);
  EXPECT_TRUE(steps.empty()) << "no footsteps while standing";
  anim->SetBool(CharacterAnimator::kRun, true);
  const float start = clock;
  // Two loops end at 1.2 s and the third's left foot would come at 1.35, so 1.3 s holds exactly
  // four steps.
  Run(1.3f);
  // Run cycle 0.6 s: left at 0.15, right at 0.45 of each loop.
  const std::vector<std::pair<std::string, float>> want{{"L", 0.15f}, {"R", 0.45f}, {"L", 0.75f}, {"R", 1.05f}};
  ASSERT_EQ(steps.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(steps[i].foot, want[i].first) << i;
    // One and a half steps of slack, because stamps are rounded up to the end of a 0.01 s step.
    EXPECT_NEAR(steps[i].at - start, want[i].second, 0.0151f) << i;
  }
  // Stopping ends the footsteps.
  anim->SetBool(CharacterAnimator::kRun, false);
  steps.clear();
  Run(1.0f);
  EXPECT_EQ(anim->currentState(), "Idle");
  EXPECT_TRUE(steps.empty());
}

TEST_F(CharacterAnimatorTest, SpeedFactorScalesTheCycleInTheFrameLoop) {
  struct Case {
    float factor;
    size_t stepsIn1200ms;
  };
  // At factor 2 the 0.6 s cycle takes 0.3 s, so 1.2 s holds four cycles of two steps, 8 in all; at
  // 0.5 it holds one cycle. A negative factor gives no steps.
  for (Case c : {Case{1.0f, 4}, Case{2.0f, 8}, Case{0.5f, 2}, Case{-1.0f, 0}}) {
    steps.clear();
    anim->SetFloat(CharacterAnimator::kSpeedFactor, 1);
    anim->SetBool(CharacterAnimator::kRun, false);
    anim->Play("Idle");
    ASSERT_TRUE(h.RunFrames(1));
    // The factor is set before Run is entered, so the whole cycle plays at it.
    anim->SetFloat(CharacterAnimator::kSpeedFactor, c.factor);
    anim->SetBool(CharacterAnimator::kRun, true);
    ASSERT_TRUE(h.RunFrames(1));  // enters Run
    steps.clear();
    ASSERT_TRUE(h.RunSeconds(1.2));
    EXPECT_EQ(steps.size(), c.stepsIn1200ms) << "speed factor " << c.factor;
  }
}

TEST_F(CharacterAnimatorTest, ThrowPlaysOnceAndReturnsButNotWhenDead) {
  anim->Advance(0);
  anim->SetTrigger(CharacterAnimator::kThrow);
  anim->Advance(0.01f);
  EXPECT_EQ(anim->currentState(), "Throw");
  Run(0.2f);
  EXPECT_EQ(anim->currentState(), "Throw");
  Run(0.3f);
  EXPECT_EQ(anim->currentState(), "Idle") << "back once the throw's clip ended";
  // Running while throwing goes back to the run.
  anim->SetBool(CharacterAnimator::kRun, true);
  Run(0.1f);
  anim->SetTrigger(CharacterAnimator::kThrow);
  Run(0.5f);
  EXPECT_EQ(anim->currentState(), "Run");
  // Dead: the throw waits (the trigger is not spent) and death holds.
  anim->SetBool(CharacterAnimator::kDead, true);
  Run(0.05f);
  EXPECT_EQ(anim->currentState(), "Dead");
  anim->SetTrigger(CharacterAnimator::kThrow);
  Run(2.0f);
  EXPECT_EQ(anim->currentState(), "Dead");
  // The waiting trigger has to go before the fighter revives, or it would start a throw instead of
  // Idle.
  anim->ResetTrigger(CharacterAnimator::kThrow);
  anim->SetBool(CharacterAnimator::kDead, false);
  anim->SetBool(CharacterAnimator::kRun, false);
  Run(0.05f);
  EXPECT_EQ(anim->currentState(), "Idle");
}

TEST_F(CharacterAnimatorTest, VictoryHoldsUntilTheFighterRunsAgainAndLobbyPoseWins) {
  anim->Advance(0);
  anim->SetTrigger(CharacterAnimator::kVictory);
  Run(3.0f);
  EXPECT_EQ(anim->currentState(), "Victory");
  anim->SetBool(CharacterAnimator::kRun, true);
  Run(0.05f);
  EXPECT_EQ(anim->currentState(), "Run");
  anim->SetBool(CharacterAnimator::kLobby, true);
  Run(0.05f);
  EXPECT_EQ(anim->currentState(), "Lobby");
  anim->SetTrigger(CharacterAnimator::kThrow);
  Run(0.05f);
  EXPECT_EQ(anim->currentState(), "Lobby") << "the lobby pose outranks a throw";
  anim->SetBool(CharacterAnimator::kLobby, false);
  anim->ResetTrigger(CharacterAnimator::kThrow);
  Run(0.05f);
  EXPECT_NE(anim->currentState(), "Lobby");
}

}  // namespace
