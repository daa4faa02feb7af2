// Events, scene loads and templates.
#include <gtest/gtest.h>

#include "harness/GameHarness.h"

using namespace eng;

namespace {
// Shared by all handlers here, since a free function has no object to write through. The fixture
// clears it before each test.
std::vector<std::string> gOut;

class Listener : public Behaviour {
 public:
  std::string tag;
  void OnValue(int v) { gOut.push_back(tag + std::to_string(v)); }
};

// Unlike Listener, this is no engine object, so an event cannot learn of its end. It must outlive
// any raise that may still call it.
struct Plain {
  std::string tag;
  void OnValue(int v) { gOut.push_back(tag + std::to_string(v)); }
};

void FreeHandler(int v) { gOut.push_back("f" + std::to_string(v)); }

class EventTest : public ::testing::Test {
 protected:
  void SetUp() override { gOut.clear(); }
  // As a member, the harness is built before SetUp and torn down after TearDown, so each test gets
  // a fresh one.
  kvtest::EngineHarness h;
};
}  // namespace

TEST_F(EventTest, MulticastSemantics) {
  Event<int> ev;
  Plain a{"a"}, b{"b"};
  ev.Add(&a, &Plain::OnValue);
  ev.Add(&b, &Plain::OnValue);
  ev.Add(&a, &Plain::OnValue);  // twice: runs twice
  ev.Add(&FreeHandler);
  ev.Invoke(1);
  EXPECT_EQ(gOut, (std::vector<std::string>{"a1", "b1", "a1", "f1"}));

  gOut.clear();
  // The list goes from a, b, a, f to a, b, a. Removing the first match instead would make the next
  // raise give b2 before a2.
  ev.Remove(&a, &Plain::OnValue);  // removes the last one added
  ev.Remove(&FreeHandler);
  Plain c{"c"};
  // The method matches but the object does not, and a handler is found only by both together.
  ev.Remove(&c, &Plain::OnValue);  // absent: nothing
  ev.Invoke(2);
  EXPECT_EQ(gOut, (std::vector<std::string>{"a2", "b2"}));
}

TEST_F(EventTest, RaiseWalksASnapshot) {
  Event<int> ev;
  Plain late{"late"};
  HandlerToken selfToken;
  Plain b{"b"};
  selfToken = ev.Add([&](int v) {
    gOut.push_back("first" + std::to_string(v));
    ev.Add(&late, &Plain::OnValue);  // runs from the next raise
    ev.Remove(&b, &Plain::OnValue);  // still runs in this raise
  });
  ev.Add(&b, &Plain::OnValue);
  ev.Invoke(1);
  EXPECT_EQ(gOut, (std::vector<std::string>{"first1", "b1"}));
  // A lambda has nothing to compare it by, so it is removed through its token. After that only the
  // single late handler is left, since b was removed during the first raise.
  ev.Remove(selfToken);
  gOut.clear();
  ev.Invoke(2);
  EXPECT_EQ(gOut, (std::vector<std::string>{"late2"}));
}

TEST_F(EventTest, HandlersOfDestroyedObjectsAreDropped) {
  static Event<int> staticEv;  // usable before any host exists
  // The static event survives the test, so a repeated run in the same process would otherwise
  // start with old handlers.
  staticEv.Clear();
  auto* l = GameObject::Create("L")->AddComponent<Listener>();
  l->tag = "l";
  auto* owner = GameObject::Create("Owner");
  staticEv.Add(l, &Listener::OnValue);
  // A lambda has no object of its own for the event to watch, so the owner passed here sets its
  // lifetime.
  staticEv.Add([](int v) { gOut.push_back("owned" + std::to_string(v)); }, owner);
  staticEv.Invoke(1);
  Object::Destroy(l->gameObject());
  Object::Destroy(owner);
  // No frame runs between the destruction and this raise, so the handlers have to be dropped
  // without waiting for one.
  staticEv.Invoke(2);
  EXPECT_EQ(gOut, (std::vector<std::string>{"l1", "owned1"}));
  // Dead handlers are taken out of the list and not merely skipped.
  EXPECT_EQ(staticEv.Count(), 0u);
}

namespace {
class Waker : public Behaviour {
 public:
  // A test must set this before it creates a Waker, because the hooks write through it without a
  // null check. It is static since Awake can run before the creator has a chance to fill in a
  // member.
  static inline std::vector<std::string>* log = nullptr;
  void Awake() override { log->push_back("Awake " + gameObject()->name()); }
  void Start() override { log->push_back("Start " + gameObject()->name()); }
  void Update() override {
    // Only the first update is logged, so running more frames does not lengthen the log.
    if (!updated) log->push_back("Update " + gameObject()->name());
    updated = true;
  }
  bool updated = false;
};
class Loader : public Behaviour {};

// The scene name is taken by value, so it lives in the coroutine frame across the suspension. The
// two pointers are not copied that way, and their targets must outlive the coroutine.
Routine LoadAndReport(std::string scene, std::vector<std::string>* log, bool* failed) {
  auto op = SceneManager::LoadSceneAsync(scene);
  co_await op;
  *failed = op->failed;
  // Looking up Thing after the wait shows whether the new scene's objects were already there when
  // the coroutine resumed.
  log->push_back("loaded " + scene + (GameObject::Find("Thing") ? " thing-present" : ""));
}
}  // namespace

TEST_F(EventTest, SceneLoadWakesNewObjectsBeforeTheWaiterAndStartsThemBeforeUpdate) {
  std::vector<std::string> log;
  Waker::log = &log;
  SceneManager::Register("Next", [](Scene&) {
    GameObject* t = GameObject::Create("Thing");
    t->AddComponent<Waker>();
    GameObject::Create("Child", t->transform())->AddComponent<Waker>();
  });
  GameObject* oldObj = GameObject::Create("Old");
  // The reference turns false once its object is destroyed, which a raw pointer could not show.
  Ref<GameObject> oldRef = oldObj;
  auto* loader = GameObject::Create("Loader")->AddComponent<Loader>();
  // The load destroys ordinary objects of the old scene. The loader must survive it, or the
  // coroutine waiting on the load would go with it.
  GameObject::DontDestroyOnLoad(loader->gameObject());
  // Starting from true means that a later false can only have been written by the coroutine.
  bool failed = true;
  loader->StartCoroutine(LoadAndReport("Next", &log, &failed));
  // Starting the coroutine only requests the load, and the scene is built during the next frame.
  EXPECT_TRUE(log.empty());
  h.RunFrames(1);
  EXPECT_FALSE(oldRef);
  EXPECT_FALSE(failed);
  EXPECT_EQ(log, (std::vector<std::string>{"Awake Thing", "Awake Child", "loaded Next thing-present"}));
  h.RunFrames(1);
  // The three earlier entries are followed by two Start and two Update lines. Both objects start
  // before either one updates.
  EXPECT_EQ(log.size(), 7u);
  EXPECT_EQ(log[3], "Start Thing");
  EXPECT_EQ(log[4], "Start Child");
  EXPECT_EQ(log[5], "Update Thing");
}

TEST_F(EventTest, UnknownSceneFailsTheOperationWithAnError) {
  std::vector<std::string> log;
  auto* loader = GameObject::Create("Loader")->AddComponent<Loader>();
  GameObject::DontDestroyOnLoad(loader->gameObject());
  bool failed = false;
  loader->StartCoroutine(LoadAndReport("Nowhere", &log, &failed));
  h.RunFrames(1);
  EXPECT_TRUE(failed);
  // A failed load still resumes the waiter, which has to look at the failed flag itself.
  EXPECT_EQ(log, (std::vector<std::string>{"loaded Nowhere"}));
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "Nowhere"));
  EXPECT_FALSE(SceneManager::IsSceneInBuild("Nowhere"));
}

TEST_F(EventTest, TemplatesBuildTheWholeTreeBeforeWaking) {
  std::vector<std::string> log;
  Waker::log = &log;
  struct Probe : Behaviour {
    std::vector<std::string>* log;
    void Awake() override {
      // The child made after this component was added already exists when Awake runs.
      log->push_back(transform()->Find("Part") ? "awake sees part" : "awake misses part");
    }
  };
  Templates::Register("Crate", [&log](GameObject& root) {
    // The log pointer is assigned after the component is added, which works only because Awake is
    // held back until the builder returns.
    root.AddComponent<Probe>()->log = &log;
    GameObject::Create("Part", root.transform());
    // The template name is applied after the builder has run and replaces this one.
    root.SetName("renamed by builder");
  });
  GameObject* parent = GameObject::Create("Parent");
  GameObject* c = Templates::Instantiate("Crate", {1, 2, 3}, Quaternion::identity(), parent->transform());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->name(), "Crate");
  EXPECT_EQ(c->templateName(), "Crate");
  EXPECT_EQ(c->transform()->position(), (Vector3{1, 2, 3}));
  EXPECT_EQ(log, (std::vector<std::string>{"awake sees part"}));
  EXPECT_EQ(Templates::Instantiate("Missing"), nullptr);
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "Missing"));
  // The builder captured the local log by reference, so it must be unregistered before that
  // variable goes away.
  Templates::Unregister("Crate");
}

TEST_F(EventTest, FindByTagSeesActiveObjectsInSceneAndTreeOrder) {
  GameObject* a = GameObject::Create("A");
  GameObject* a1 = GameObject::Create("A1", a->transform());
  GameObject* b = GameObject::Create("B");
  GameObject* off = GameObject::Create("Off");
  for (GameObject* g : {a1, b, off}) g->SetTag("ForwardDirection");
  off->SetActive(false);
  EXPECT_EQ(GameObject::FindWithTag("ForwardDirection"), a1);
  // A1 precedes B because the whole tree under A is walked before the next root. Off is left out
  // as inactive.
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("ForwardDirection"), (std::vector<GameObject*>{a1, b}));
  EXPECT_EQ(GameObject::FindWithTag("Nothing"), nullptr);
  Object::Destroy(a1);
  // The destroyed object is no longer found even though no frame has run since.
  EXPECT_EQ(GameObject::FindWithTag("ForwardDirection"), b);
  // A persistent object is found too.
  GameObject* kept = GameObject::Create("Kept");
  kept->SetTag("Kept");
  GameObject::DontDestroyOnLoad(kept);
  EXPECT_EQ(GameObject::FindWithTag("Kept"), kept);
}

namespace {
// Phases walk their lists in place: what a hook or behaviour adds joins from the next walk,
// what it removes is not called after that point, and nothing is lost or run twice.
class Spawner : public eng::Behaviour {
 public:
  std::vector<std::string>* log = nullptr;
  std::string name;
  bool spawn = false;
  void Update() override {
    log->push_back(name);
    if (spawn) {
      // Cleared before the child is made, so one request creates one child.
      spawn = false;
      auto* child = eng::GameObject::Create("Late")->AddComponent<Spawner>();
      child->log = log;
      child->name = name + "+";
    }
  }
};
}  // namespace

TEST(EngineWalks, HooksAndUpdatesAddedOrRemovedDuringAWalk) {
  kvtest::EngineHarness h;
  std::vector<std::string> log;
  int second = 0, added = 0;
  int first = h.engine().AddHook(eng::EnginePhase::Render, [&] {
    log.push_back("first");
    // The hook reads second by reference when it runs, so it sees the id that is assigned only
    // after this lambda is registered.
    h.engine().RemoveHook(second);  // removed before its turn: not called in this walk
    added = h.engine().AddHook(eng::EnginePhase::Render, [&] { log.push_back("added"); });
  });
  second = h.engine().AddHook(eng::EnginePhase::Render, [&] { log.push_back("second"); });
  h.RunFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  h.engine().RemoveHook(first);
  log.clear();
  h.RunFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"added"}));
  h.engine().RemoveHook(added);
  h.engine().RemoveHook(first);  // an unknown id does nothing
  // A behaviour enabled during Update runs from the next frame on (after its Start).
  log.clear();
  auto* s = eng::GameObject::Create("S")->AddComponent<Spawner>();
  s->log = &log;
  s->name = "s";
  s->spawn = true;
  h.RunFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"s"}));
  h.RunFrames(1);
  // The child joins the second frame behind its creator, which adds "s" and "s+" to the "s" of the
  // first frame.
  EXPECT_EQ(log, (std::vector<std::string>{"s", "s", "s+"}));
}

TEST(EngineWalks, EventRaisedFromItsOwnHandlerAndDestroyedByOne) {
  eng::Event<int> ev;
  std::vector<int> seen;
  ev.Add([&](int v) {
    seen.push_back(v);
    if (v == 1) ev.Invoke(2);  // a nested raise walks its own snapshot
  });
  ev.Add([&](int v) { seen.push_back(10 + v); });
  ev.Invoke(1);
  // The outer raise logs 1, then the nested one runs both handlers and logs 2 and 12. Only then
  // does the outer raise reach its second handler and log 11.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 12, 11}));
  // Repeated raises keep working with the kept storage.
  seen.clear();
  for (int i = 0; i < 3; ++i) ev.Invoke(5);
  // Three raises with two handlers each make six entries.
  EXPECT_EQ(seen.size(), 6u);
  // An event destroyed by its own handler stops there, without touching freed memory.
  auto owned = std::make_unique<eng::Event<>>();
  int after = 0;
  // The reset destroys the event together with its stored handlers while one of them is running,
  // so the raise must keep what it needs alive and notice that the event is gone.
  owned->Add([&] { owned.reset(); });
  owned->Add([&] { ++after; });
  owned->Invoke();
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(after, 0);
}

TEST(EngineWalks, FillAndVisitFormsMatchTheListForms) {
  kvtest::EngineHarness h;
  auto* root = eng::GameObject::Create("Root");
  auto* a = eng::GameObject::Create("A", root->transform());
  eng::GameObject::Create("B", a->transform())->AddComponent<Spawner>();
  auto* off = eng::GameObject::Create("Off", root->transform());
  off->AddComponent<Spawner>();
  off->SetActive(false);
  root->AddComponent<Spawner>();
  std::vector<Spawner*> filled{nullptr, nullptr, nullptr, nullptr};  // replaced, not appended to
  for (bool inactive : {false, true}) {
    root->GetComponentsInChildren<Spawner>(filled, inactive);
    EXPECT_EQ(filled, root->GetComponentsInChildren<Spawner>(inactive));
    std::vector<Spawner*> visited;
    root->ForEachComponentInChildren<Spawner>([&](Spawner* s) { visited.push_back(s); }, inactive);
    EXPECT_EQ(visited, filled);
    eng::GameObject::FindObjectsOfType<Spawner>(filled, inactive);
    EXPECT_EQ(filled, eng::GameObject::FindObjectsOfType<Spawner>(inactive));
    // The active ones are on Root itself and on B, and Off adds the third when inactive objects
    // are included.
    EXPECT_EQ(filled.size(), inactive ? 3u : 2u);
  }
  std::vector<eng::GameObject*> roots;
  eng::AllRootObjects(roots);
  EXPECT_EQ(roots, eng::AllRootObjects());
}
