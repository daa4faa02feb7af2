/*
 * Checks the particle system and the trail renderer by their counts and stored points, without
 * drawing anything. Most tests move time by hand, with Simulate(dt) for particles and Sample(now)
 * for trails, so births and deaths fall at known moments. The others run the harness's frame loop
 * or switch the object on, to show that the components do the same work on their own. Particle
 * settings are made before Play or Emit, since both can create particles at once.
 */
#include "platform/render/WorldEffects.h"

#include <gtest/gtest.h>

#include "harness/GameHarness.h"
#include "platform/engine/Time.h"

using namespace eng;

namespace {

class ParticlesTest : public ::testing::Test {
 protected:
  ParticleSystem* Make(Vector3 at = {}) {
    GameObject* go = GameObject::Create("Fx");
    go->transform()->SetPosition(at);
    return go->AddComponent<ParticleSystem>();
  }
  kvtest::EngineHarness h;
};

TEST_F(ParticlesTest, EmitCountsCarryStartValuesAndStopAtTheMaximum) {
  ParticleSystem* ps = Make({3, 0, -2});
  ps->startSize = 0.4f;
  ps->startRotation = 30;
  ps->maxParticles = 10;
  EXPECT_FALSE(ps->isPlaying()) << "Emit works without Play";
  ps->Emit(4);
  ASSERT_EQ(ps->particleCount(), 4);
  for (const auto& p : ps->particles()) {
    EXPECT_FLOAT_EQ(p.size, 0.4f);
    EXPECT_FLOAT_EQ(p.rotation, 30);
    EXPECT_EQ(p.position, Vector3(3, 0, -2)) << "born at the system";
  }
  // These values replace the system's own for this call. The position is taken as it stands, not
  // added to the system's (3, 0, -2).
  ParticleSystem::EmitParams one;
  one.startSize = 1.5f;
  one.startRotation = -45;
  one.position = Vector3{0, 1, 0};
  ps->Emit(one, 2);
  EXPECT_EQ(ps->particleCount(), 6);
  EXPECT_FLOAT_EQ(ps->particles().back().size, 1.5f);
  EXPECT_FLOAT_EQ(ps->particles().back().rotation, -45);
  EXPECT_EQ(ps->particles().back().position, Vector3(0, 1, 0));
  // Six are alive, so only four of the hundred fit. The total counts particles really born, 10,
  // not the 106 asked for.
  ps->Emit(100);
  EXPECT_EQ(ps->particleCount(), 10) << "never more than maxParticles";
  EXPECT_EQ(ps->emittedTotal(), 10);
}

TEST_F(ParticlesTest, ParticlesAgeShrinkFadeAndDieAtTheirLifetime) {
  ParticleSystem* ps = Make();
  ps->startLifetime = 1.0f;
  ps->startSize = 1.0f;
  ps->endSizeFactor = 0.5f;
  ps->Emit(3);
  // Half of the lifetime is halfway from size 1 to 0.5, which is 0.75, with alpha halfway to zero.
  // The next two steps bring the age to 0.99, still alive, and then 1.01, dead.
  ps->Simulate(0.5f);
  ASSERT_EQ(ps->particleCount(), 3);
  EXPECT_NEAR(ps->particles()[0].size, 0.75f, 1e-5f);
  EXPECT_NEAR(ps->particles()[0].color.a, 0.5f, 1e-5f);
  EXPECT_GT(ps->particles()[0].position.magnitude(), 0.1f) << "particles fly out";
  ps->Simulate(0.49f);
  EXPECT_EQ(ps->particleCount(), 3);
  ps->Simulate(0.02f);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticlesTest, PlayBurstsThenEmitsAtItsRateAndAOneShotStopsPlayingWhenDone) {
  ParticleSystem* ps = Make();
  ps->burstCount = 5;
  ps->rateOverTime = 4;  // one per quarter second
  ps->duration = 1.0f;
  // Longer than the cycle, so no particle dies while the births are counted: 5 from the burst,
  // then one for each quarter second, up to 9.
  ps->startLifetime = 10;
  ps->Play();
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 5);
  for (int i = 0; i < 3; ++i) ps->Simulate(0.25f);
  EXPECT_EQ(ps->particleCount(), 8);
  ps->Simulate(0.25f);  // the cycle ends
  EXPECT_EQ(ps->particleCount(), 9);
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying()) << "still playing while its particles live";
  ps->Simulate(1.0f);
  EXPECT_EQ(ps->particleCount(), 9) << "no emission after a one-shot cycle";
  // This is 12 s after Play, and the last particle was born by 1 s, so all are past their 10 s.
  // Only now does the one-shot stop counting as playing.
  ps->Simulate(10.0f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  // Play again restarts it.
  ps->Play();
  EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(ParticlesTest, ALoopBurstsEveryCycleAndStopLetsParticlesLiveOut) {
  ParticleSystem* ps = Make();
  ps->loop = true;
  ps->duration = 0.5f;
  ps->burstCount = 2;
  // Bursts come at 0, 0.5 and 1.0 s. The first dies at 0.75, so at 1.0 six have been born and four
  // live.
  ps->startLifetime = 0.75f;
  ps->Play();
  ps->Simulate(0.5f);  // second cycle begins
  EXPECT_EQ(ps->emittedTotal(), 4);
  ps->Simulate(0.5f);  // third; the first burst is past its lifetime
  EXPECT_EQ(ps->emittedTotal(), 6);
  EXPECT_EQ(ps->particleCount(), 4);
  // Unlike a one-shot that runs out, a stopped system is not playing even while particles remain.
  // Simulate still ages them.
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 4) << "Stop keeps the living particles";
  ps->Simulate(2.0f);
  EXPECT_EQ(ps->emittedTotal(), 6);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Play();
  ps->Stop(true);
  EXPECT_EQ(ps->particleCount(), 0) << "Stop with clear";
}

TEST_F(ParticlesTest, RunsHeadlessInTheFrameLoopAndDrawsFromTheCosmeticStream) {
  ParticleSystem* ps = Make();
  ps->loop = true;
  ps->duration = 1;
  ps->burstCount = 0;
  ps->rateOverTime = 30;
  ps->startLifetime = 100;
  ps->Play();
  // Taken after Play, so the comparison covers the particles born in the frame loop: about thirty
  // births must leave all four words of the state as they were.
  const Rng::State before = Random::Main().state();
  ASSERT_TRUE(h.RunSeconds(1.0));
  EXPECT_NEAR(ps->particleCount(), 30, 1) << "Update advances the system with the frame time";
  const Rng::State after = Random::Main().state();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(before.s[i], after.s[i]) << "effects must not draw from the match's stream";
  // Game time drives it: a paused game freezes the effect.
  Time::SetTimeScale(0);
  const int count = ps->particleCount();
  ASSERT_TRUE(h.RunSeconds(0.5));
  EXPECT_EQ(ps->particleCount(), count);
  Time::SetTimeScale(1);
}

TEST_F(ParticlesTest, PlayOnAwakeStartsWhenTheObjectIsShown) {
  GameObject* go = GameObject::Create("Puff");
  // Hidden before the component is added, so playOnAwake and the burst are set before the object
  // first wakes.
  go->SetActive(false);
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->playOnAwake = true;
  ps->burstCount = 3;
  EXPECT_EQ(ps->particleCount(), 0);
  go->SetActive(true);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 3);
}

class TrailTest : public ::testing::Test {
 protected:
  kvtest::EngineHarness h;
};

TEST_F(TrailTest, PointsFollowTheObjectSpacedAndExpireByAge) {
  GameObject* go = GameObject::Create("Knife");
  auto* tr = go->AddComponent<TrailRenderer>();
  tr->time = 1.0f;
  tr->minVertexDistance = 1.0f;
  float now = 0;
  // Samples are 0.1 s apart. Distance is measured from the last kept point, not the last sample:
  // 1.5 is 1.1 past the sample at 0.4 but only 0.5 past the point at 1.0, so it is skipped.
  const float xs[] = {0, 0.4f, 1.0f, 1.5f, 2.2f, 2.3f, 3.4f};
  for (float x : xs) {
    go->transform()->SetPosition({x, 0, 0});
    tr->Sample(now);
    now += 0.1f;
  }
  // Points at 0, 1.0, 2.2, 3.4 (each at least a unit from the previous one).
  ASSERT_EQ(tr->positionCount(), 4);
  EXPECT_FLOAT_EQ(tr->GetPosition(1).x, 1.0f);
  EXPECT_FLOAT_EQ(tr->GetPosition(3).x, 3.4f);
  // At t = 1.25 the points older than a second (born at 0 and 0.2) are gone.
  tr->Sample(1.25f);
  ASSERT_EQ(tr->positionCount(), 2);
  EXPECT_FLOAT_EQ(tr->GetPosition(0).x, 2.2f);
  // Not emitting: no new points, old ones still expire.
  tr->emitting = false;
  go->transform()->SetPosition({10, 0, 0});
  tr->Sample(1.3f);
  EXPECT_EQ(tr->positionCount(), 2);
  tr->Sample(3.0f);
  EXPECT_EQ(tr->positionCount(), 0);
  tr->emitting = true;
  tr->Sample(3.1f);
  tr->Clear();
  EXPECT_EQ(tr->positionCount(), 0);
}

TEST_F(TrailTest, APooledObjectShownAgainStartsAFreshTrail) {
  GameObject* go = GameObject::Create("Knife");
  auto* tr = go->AddComponent<TrailRenderer>();
  // Long enough that no point expires here; each move of one unit also clears the 0.1 spacing, so
  // each frame adds a point.
  tr->time = 5;
  tr->minVertexDistance = 0.1f;
  for (int i = 0; i < 5; ++i) {
    go->transform()->SetPosition({static_cast<float>(i), 0, 0});
    ASSERT_TRUE(h.RunFrames(1));
  }
  EXPECT_EQ(tr->positionCount(), 5) << "LateUpdate samples every frame";
  go->SetActive(false);
  // Moved while hidden. If the old points survived, the trail would run from (4, 0, 0) straight to
  // here.
  go->transform()->SetPosition({-20, 0, 7});
  go->SetActive(true);
  ASSERT_TRUE(h.RunFrames(1));
  ASSERT_EQ(tr->positionCount(), 1) << "no streak from where it was last seen";
  EXPECT_EQ(tr->GetPosition(0), Vector3(-20, 0, 7));
}

}  // namespace
