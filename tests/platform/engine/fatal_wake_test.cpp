// A fatal error raised while new objects wake (a scene's first objects, a template) stops the
// engine in order instead of escaping a destructor and ending the process.
#include <gtest/gtest.h>

#include "harness/GameHarness.h"
#include "platform/engine/Scene.h"

using namespace eng;

namespace {

class FailsOnWake : public Behaviour {
 public:
  void Awake() override { Log::Fatal("content is broken"); }
};

class RecordsUpdates : public Behaviour {
 public:
  static inline int updates = 0;
  void Update() override { ++updates; }
};

TEST(FatalOnWake, InASceneBeingBuiltStopsTheEngine) {
  kvtest::EngineHarness h;
  SceneManager::Register("Broken", [](Scene&) {
    GameObject::Create("Fine")->AddComponent<RecordsUpdates>();
    GameObject::Create("Bad")->AddComponent<FailsOnWake>();
  });
  RecordsUpdates::updates = 0;
  SceneManager::LoadScene("Broken");
  EXPECT_FALSE(h.engine().Step(1.0f / 60));
  EXPECT_TRUE(h.engine().stopped());
  EXPECT_EQ(h.engine().fatalMessage(), "content is broken");
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "FATAL: content is broken"));
  EXPECT_FALSE(h.engine().Step(1.0f / 60));
  EXPECT_EQ(RecordsUpdates::updates, 0);
  SceneManager::ClearRegistry();
}

TEST(FatalOnWake, InATemplateStopsTheEngineFromTheHookThatMadeIt) {
  kvtest::EngineHarness h;
  Templates::Register("BadTemplate", [](GameObject& go) { go.AddComponent<FailsOnWake>(); });
  class Spawner : public Behaviour {
   public:
    void Update() override { Templates::Instantiate("BadTemplate"); }
  };
  GameObject::Create("Spawner")->AddComponent<Spawner>();
  EXPECT_FALSE(h.engine().Step(1.0f / 60));  // the first Update makes the template
  EXPECT_TRUE(h.engine().stopped());
  EXPECT_EQ(h.engine().fatalMessage(), "content is broken");
  Templates::Unregister("BadTemplate");
}

}  // namespace
