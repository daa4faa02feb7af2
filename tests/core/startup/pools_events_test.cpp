// Object pools and the frame-event hub.
#include <gtest/gtest.h>

#include "core/Core.h"
#include "core/GlobalEvents.h"
#include "core/PoolController.h"
#include "harness/GameHarness.h"

using namespace Kelvane;

namespace {
// Exercises lending and giving back pooled objects through Core, and the spacing of the hub's
// one-second event. The fixture creates Core and registers the "Orb" template, which has to exist
// before CreatePool because the pool builds its instances from it. Tests then borrow and return
// through Core's static calls and compare the result with the pool's two parallel lists, instanses
// and isFree. The cadence test stands apart and builds its own engine for each frame length.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core = eng::GameObject::Create("Core")->AddComponent<Core>();
    eng::Templates::Register("Orb", [](eng::GameObject& g) { eng::GameObject::Create("Glow", g.transform()); });
  }
  void TearDown() override { eng::Templates::Unregister("Orb"); }
  kvtest::GameHarness h;
  Core* core = nullptr;
  PoolController* pool() { return Core::Instance->pools["Orb"].get(); }
};
}  // namespace

TEST_F(PoolTest, LendsTheHighestFreeSlotAndGrowsByOne) {
  Core::CreatePool("Orb", 3);
  ASSERT_NE(pool(), nullptr);
  EXPECT_EQ(pool()->gameObject()->name(), "pool___Orb");
  ASSERT_EQ(pool()->instanses.size(), 3u);
  for (auto& i : pool()->instanses) {
    EXPECT_EQ(i->name(), "Orb");
    EXPECT_FALSE(i->activeSelf());
  }
  // With slots 0 to 2 free, a gets slot 2, b slot 1 and c slot 0. A lent object has no parent, so
  // only its own flag decides whether it is active.
  eng::GameObject* a = Core::GetFromPool("Orb");
  EXPECT_EQ(a, pool()->instanses[2].get());
  EXPECT_TRUE(a->activeInHierarchy());
  EXPECT_EQ(a->transform()->parent(), nullptr);
  eng::GameObject* b = Core::GetFromPool("Orb");
  eng::GameObject* c = Core::GetFromPool("Orb");
  EXPECT_EQ(c, pool()->instanses[0].get());
  eng::GameObject* d = Core::GetFromPool("Orb");  // all lent: a fourth is made
  EXPECT_EQ(pool()->objectsNumber, 4);
  EXPECT_EQ(d, pool()->instanses[3].get());
  // With slots 0 and 2 free, the lend takes slot 2.
  Core::ReturnToPool(c);
  Core::ReturnToPool(a);
  // a came from slot 2 and c from slot 0; b and d are still lent.
  EXPECT_EQ(Core::GetFromPool("Orb"), a);
  // Giving back twice: no error, still free.
  Core::ReturnToPool(b);
  Core::ReturnToPool(b);
  EXPECT_FALSE(h.log().Contains(eng::LogLevel::Error, "pool"));
  // Every slot needs exactly one flag, so neither growing nor a double return may leave the lists
  // with different lengths.
  EXPECT_EQ(pool()->instanses.size(), pool()->isFree.size());
}

TEST_F(PoolTest, FirstPoolOfANameStaysAndUnknownNamesLog) {
  Core::CreatePool("Orb", 2);
  // The second call is ignored whole: the pool stays at 2 and does not grow to 5.
  Core::CreatePool("Orb", 5);
  EXPECT_EQ(pool()->objectsNumber, 2);
  EXPECT_EQ(Core::GetFromPool("Nope"), nullptr);
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "there is no pool with the name Nope"));
  // The pool is found by the object's own name, so an object called Stray belongs to none; it is
  // logged and left active.
  eng::GameObject* stray = eng::GameObject::Create("Stray");
  Core::ReturnToPool(stray);
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "there is no pool with the name Stray"));
  EXPECT_TRUE(stray->activeSelf());
}

TEST_F(PoolTest, DestroyedInstancesAreNeverLentAndAMissingTemplateLendsNothing) {
  Core::CreatePool("Orb", 2);
  // Slot 1 is the one that would be lent first, so the lend has to pass over it to reach slot 0.
  eng::Object::Destroy(pool()->instanses[1].get());
  h.RunFrames(1);
  eng::GameObject* got = Core::GetFromPool("Orb");
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got, pool()->instanses[0].get());

  Core::CreatePool("Ghost", 3);  // no such template
  // An empty pool tries to grow when asked, and without a template that fails too. The failed
  // attempt must add neither an instance nor a flag.
  EXPECT_EQ(Core::GetFromPool("Ghost"), nullptr);
  PoolController* ghost = Core::Instance->pools["Ghost"].get();
  EXPECT_EQ(ghost->objectsNumber, 0);
  EXPECT_EQ(ghost->instanses.size(), ghost->isFree.size());
}

TEST_F(PoolTest, ReturnToPoolComponentGivesBackAfterItsDelay) {
  eng::Templates::Register("Puff", [](eng::GameObject& g) { g.AddComponent<ReturnToPool>()->delay = 0.5f; });
  Core::CreatePool("Puff", 1);
  eng::GameObject* p = Core::GetFromPool("Puff");
  ASSERT_NE(p, nullptr);
  auto* r = p->GetComponent<ReturnToPool>();
  // 29 frames of 1/60 s make about 0.483 s, still under the delay. Frame 30 lands on about 0.5,
  // where rounding decides whether the sum exceeds it, so the return is awaited rather than tied
  // to one frame.
  h.RunFrames(29);
  EXPECT_TRUE(p->activeSelf());
  // Given back in the first frame whose summed enabled time exceeds 0.5 s.
  ASSERT_TRUE(h.RunUntil([&] { return !p->activeSelf(); }, 0.1, "the return"));
  EXPECT_GT(r->delayCounter, 0.5f);
  // One and a half frames of slack allow a single frame of overshoot (about 0.517 s) but not two
  // (about 0.533 s).
  EXPECT_LT(r->delayCounter, 0.5f + 1.5f / 60);
  eng::Templates::Unregister("Puff");
}

TEST_F(PoolTest, ReturnFromUnderAnInactiveParentRunsNoEnableHook) {
  struct Counter : eng::Behaviour {
    int enables = 0, disables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
  };
  eng::Templates::Register("Counted", [](eng::GameObject& g) { g.AddComponent<Counter>(); });
  Core::CreatePool("Counted", 1);
  eng::GameObject* holder = eng::GameObject::Create("Holder");
  eng::GameObject* obj = Core::Instance->pools["Counted"]->Get(holder->transform());
  ASSERT_NE(obj, nullptr);
  auto* c = obj->GetComponent<Counter>();
  // Creating and lending may already have run the hooks, so the counts are compared with this
  // point and not with zero.
  const int enables = c->enables, disables = c->disables;
  holder->SetActive(false);  // the object is now off with its parent, though active itself
  EXPECT_EQ(c->disables, disables + 1);
  Core::ReturnToPool(obj);
  // Taking the object out from under the inactive holder while its own flag is still on could
  // enable it for a moment. Unchanged counts show that neither hook ran during the return.
  EXPECT_EQ(c->enables, enables);
  EXPECT_EQ(c->disables, disables + 1);
  EXPECT_FALSE(obj->activeSelf());
  EXPECT_EQ(obj->transform()->parent(), Core::Instance->pools["Counted"]->transform());
  eng::Templates::Unregister("Counted");
}

TEST(GlobalEventsHub, SecondUpdateCadence) {
  struct Case {
    float dt;
    std::set<int> gaps;
  };
  // A second is 60 frames of 1/60 s or 10 of 1/10 s; one frame more is accepted because the summed
  // float time can fall just short.
  for (Case c : {Case{1.0f / 60, {60, 61}}, Case{1.0f / 10, {10, 11}}}) {
    kvtest::HarnessOptions o;
    o.dt = c.dt;
    kvtest::EngineHarness h(o);
    eng::GameObject::Create("Hub")->AddComponent<GlobalEvents>();
    std::vector<int64_t> frames;
    eng::GameObject* owner = eng::GameObject::Create("Owner");
    GlobalEvents::onSecondUpdate.Add([&] { frames.push_back(eng::Time::frameCount()); }, owner);
    int updates = 0;
    GlobalEvents::onUpdateDelta.Add([&](float) { ++updates; }, owner);
    // 5.5 s leaves room for about five events, and four already give three gaps to measure.
    h.RunFrames(static_cast<int>(5.5f / c.dt));
    ASSERT_GE(frames.size(), 4u);
    // Only distances between events are checked, so the time of the first one is left open.
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_TRUE(c.gaps.count(static_cast<int>(frames[i] - frames[i - 1])));
    EXPECT_GT(updates, 0);
  }
}
