/*
 * Checks three ways of sharing one object: a plain class built on first use, a component that
 * GetInstance creates on demand, and a component that registers itself when it wakes. The plain
 * one needs no engine, while the two component kinds run inside an EngineHarness that supplies
 * objects, scenes and frames.
 */
#include <gtest/gtest.h>

#include "bridge/AbManager.h"
#include "bridge/BaseManager.h"
#include "bridge/SingletonAutoMono.h"
#include "bridge/SingletonMono.h"
#include "bridge/XluaManager.h"
#include "harness/GameHarness.h"

namespace bridgetest {

struct Counted : BaseManager<Counted> {
  // Counts constructions for the whole process, so the first expectation below holds only if
  // nothing has asked for Counted earlier in the run.
  static inline int made = 0;
  Counted() { ++made; }
  int value = 0;
};

class AutoThing : public SingletonAutoMono<AutoThing> {};

class Woken : public SingletonMono<Woken> {
 public:
  int awakes = 0;

 protected:
  void Awake() override {
    // An override replaces the base Awake, so it has to be called by hand for the base class to
    // see the wake-up.
    SingletonMono<Woken>::Awake();
    ++awakes;
  }
};

}  // namespace bridgetest

namespace {

using bridgetest::AutoThing;
using bridgetest::Counted;
using bridgetest::Woken;

TEST(BaseManager, MakesOneInstanceOnFirstUse) {
  EXPECT_EQ(Counted::made, 0);
  Counted* a = Counted::GetInstance();
  a->value = 7;
  EXPECT_EQ(Counted::GetInstance(), a);
  EXPECT_EQ(Counted::GetInstance()->value, 7);
  EXPECT_EQ(Counted::made, 1);
}

// One object named after the full type name, kept across scene loads, made again once destroyed.
TEST(SingletonAutoMono, MadeOnDemandAndKeptAcrossScenes) {
  kvtest::EngineHarness h;
  eng::SceneManager::Register("SingletonsNext", [](eng::Scene&) {});
  AutoThing* a = AutoThing::GetInstance();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->gameObject()->name(), "bridgetest::AutoThing");
  EXPECT_EQ(AutoThing::GetInstance(), a);
  EXPECT_EQ(eng::GameObject::FindObjectsOfType<AutoThing>().size(), 1u);

  eng::SceneManager::LoadScene("SingletonsNext");
  h.RunFrames(2);
  EXPECT_EQ(AutoThing::GetInstance(), a);

  // No frame runs between the destroy and the next GetInstance, so a destroyed instance must count
  // as gone at once.
  eng::Object::Destroy(a->gameObject());
  AutoThing* b = AutoThing::GetInstance();
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->alive());
  EXPECT_EQ(eng::GameObject::FindObjectsOfType<AutoThing>().size(), 1u);

  EXPECT_EQ(XluaManager::GetInstance()->gameObject()->name(), "XluaManager");
  EXPECT_EQ(AbManager::GetInstance()->gameObject()->name(), "AbManager");
}

// The instance is the component that woke last, and nothing once it is gone.
TEST(SingletonMono, FollowsTheLastWokenComponent) {
  kvtest::EngineHarness h;
  EXPECT_EQ(Woken::GetInstance(), nullptr);
  auto* inactive = eng::GameObject::Create("Later");
  inactive->SetActive(false);
  Woken* later = inactive->AddComponent<Woken>();
  EXPECT_EQ(Woken::GetInstance(), nullptr);  // not woken while its object is inactive

  Woken* first = eng::GameObject::Create("First")->AddComponent<Woken>();
  EXPECT_EQ(Woken::GetInstance(), first);
  inactive->SetActive(true);
  EXPECT_EQ(Woken::GetInstance(), later);
  EXPECT_EQ(later->awakes, 1);

  eng::Object::Destroy(later->gameObject());
  // The instance does not fall back to the earlier component, although that one is still alive.
  EXPECT_EQ(Woken::GetInstance(), nullptr);
  EXPECT_TRUE(first->alive());
}

}  // namespace
