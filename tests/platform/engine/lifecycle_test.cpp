// Lifecycle order, handles, destroy and persistence.
#include <gtest/gtest.h>

#include "harness/GameHarness.h"

using namespace eng;

namespace {
// One recorded hook call. Equality covers all three fields, so a test can compare a whole run with
// an expected table, and the stream operator below lets gtest print the rows when the two differ.
struct Row {
  std::string obj, hook;
  int64_t frame;
  bool operator==(const Row& o) const { return obj == o.obj && hook == o.hook && frame == o.frame; }
};
std::ostream& operator<<(std::ostream& os, const Row& r) { return os << "{" << r.obj << "," << r.hook << "," << r.frame << "}"; }

// Shared by all recorders, so rows from different objects land in one list in true call order.
// Tests that only care about later events clear it again after their set-up.
std::vector<Row> gRows;
// Off by default because the number of fixed steps in a frame varies (64 steps fall in 60 frames),
// which would clutter the exact tables.
bool gRecordFixed = false;

class Recorder : public Behaviour {
 public:
  // Both callbacks run after the hook's own row is written, so whatever they cause shows up below
  // that row.
  std::function<void(Recorder&)> onUpdate;
  std::function<void(Recorder&)> onDestroy;
  void rec(const char* h) { gRows.push_back({gameObject()->name(), h, Time::frameCount()}); }
  void Awake() override { rec("Awake"); }
  void OnEnable() override { rec("OnEnable"); }
  void Start() override { rec("Start"); }
  void Update() override {
    rec("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { rec("LateUpdate"); }
  void FixedUpdate() override {
    if (gRecordFixed) rec("FixedUpdate");
  }
  void OnDisable() override { rec("OnDisable"); }
  void OnDestroy() override {
    rec("OnDestroy");
    if (onDestroy) onDestroy(*this);
  }
};

class LifecycleTest : public ::testing::Test {
 protected:
  // Clearing here, not at the end of a test, also drops any rows written while the previous
  // fixture was torn down.
  void SetUp() override {
    gRows.clear();
    gRecordFixed = false;
  }
  // gtest builds a new fixture for each test, so each one gets its own harness and its hooks
  // before the first RunFrames are recorded as frame 0.
  kvtest::EngineHarness h;
};
}  // namespace

TEST_F(LifecycleTest, OrderTableAcrossFrames) {
  GameObject* a = GameObject::Create("A");
  auto* ra = a->AddComponent<Recorder>();
  GameObject* b = GameObject::Create("B");
  b->SetActive(false);
  b->AddComponent<Recorder>();
  // A handle, not a raw pointer, because the callback outlives B: it still runs in frame 4, after
  // B was destroyed in frame 3.
  Ref<GameObject> bref = b;
  // In frame 2, A activates B during its Update; in frame 3 it destroys B.
  ra->onUpdate = [bref](Recorder&) {
    // B wakes inside this call, which puts its Awake and OnEnable between A's Update and
    // LateUpdate of frame 2. Its Start waits for frame 3.
    if (Time::frameCount() == 2) bref->SetActive(true);
    // B has started by now, but A updates first, so B is destroyed before it ever gets an Update
    // or LateUpdate row.
    if (Time::frameCount() == 3) Object::Destroy(bref.get());
  };
  h.RunFrames(4);
  std::vector<Row> expected = {
      {"A", "Awake", 0},      {"A", "OnEnable", 0},   {"A", "Start", 1},     {"A", "Update", 1},
      {"A", "LateUpdate", 1}, {"A", "Update", 2},     {"B", "Awake", 2},     {"B", "OnEnable", 2},
      {"A", "LateUpdate", 2},  // B has not started: no LateUpdate before its Start
      {"B", "Start", 3},      {"A", "Update", 3},     {"B", "OnDisable", 3}, {"B", "OnDestroy", 3},
      {"A", "LateUpdate", 3}, {"A", "Update", 4},     {"A", "LateUpdate", 4},
  };
  EXPECT_EQ(gRows, expected);
}

TEST_F(LifecycleTest, FixedStepsRunBeforeStartOnlyOnStartedComponents) {
  gRecordFixed = true;
  GameObject::Create("A")->AddComponent<Recorder>();
  h.RunFrames(1);  // 1/60 s >= one 1/64 s step, but A has not started yet
  int fixedFrame1 = 0;
  for (auto& r : gRows)
    if (r.hook == "FixedUpdate") ++fixedFrame1;
  EXPECT_EQ(fixedFrame1, 0);
  gRows.clear();
  // A frame lasts 0.01667 s and a step 0.015625 s. The remainder of about 0.00104 s carries over,
  // so after 15 frames (0.25 s) 16 steps have run, and one of those frames held two.
  h.RunFrames(59);
  int fixed = 0;
  for (auto& r : gRows)
    if (r.hook == "FixedUpdate") ++fixed;
  // 60 frames of 1/60 s hold 64 steps of 1/64 s; the first frame's step ran before Start.
  EXPECT_EQ(fixed, 63);
}

TEST_F(LifecycleTest, DisableIsChildrenFirstEnableParentFirst) {
  GameObject* p = GameObject::Create("P");
  GameObject* c = GameObject::Create("C", p->transform());
  GameObject* g = GameObject::Create("G", c->transform());
  for (auto* o : {p, c, g}) o->AddComponent<Recorder>();
  // Drops the Awake and OnEnable rows of the set-up, leaving only what the two SetActive calls
  // cause.
  gRows.clear();
  p->SetActive(false);
  EXPECT_FALSE(g->activeInHierarchy());
  // Switching off P leaves G's own flag alone, which is why G comes back when P does.
  EXPECT_TRUE(g->activeSelf());
  p->SetActive(true);
  // All rows carry frame 0: the hooks run within SetActive, with no frame in between.
  std::vector<Row> expected = {{"G", "OnDisable", 0}, {"C", "OnDisable", 0}, {"P", "OnDisable", 0},
                               {"P", "OnEnable", 0},  {"C", "OnEnable", 0},  {"G", "OnEnable", 0}};
  EXPECT_EQ(gRows, expected);
}

TEST_F(LifecycleTest, AddComponentOnInactiveObjectWaitsForActivation) {
  GameObject* o = GameObject::Create("O");
  o->SetActive(false);
  auto* r = o->AddComponent<Recorder>();
  EXPECT_TRUE(gRows.empty());
  // Disabling before activation separates the two hooks, which would otherwise arrive together.
  r->SetEnabled(false);
  o->SetActive(true);
  // Awake runs on activation even for a disabled behaviour; OnEnable waits for enabling.
  EXPECT_EQ(gRows, (std::vector<Row>{{"O", "Awake", 0}}));
  r->SetEnabled(true);
  EXPECT_EQ(gRows.back(), (Row{"O", "OnEnable", 0}));
}

TEST_F(LifecycleTest, DestroyIsImmediateForHandlesAndDeferredForMemory) {
  GameObject* o = GameObject::Create("O");
  auto* r = o->AddComponent<Recorder>();
  Ref<GameObject> ref = o;
  Ref<Recorder> rref = r;
  bool sawThisValid = false;
  r->onUpdate = [&](Recorder& self) {
    Object::Destroy(self.gameObject());
    // Absent at once for handles, but `self` is still usable inside this callback.
    sawThisValid = !Ref<Recorder>(&self) && self.gameObject()->name() == "O";
  };
  // The second frame matters: a destroyed object that was still being updated would bring the
  // count below to 2.
  h.RunFrames(2);
  EXPECT_TRUE(sawThisValid);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(rref);
  EXPECT_EQ(GameObject::Find("O"), nullptr);
  int updates = 0;
  for (auto& row : gRows)
    if (row.hook == "Update") ++updates;
  EXPECT_EQ(updates, 1);
}

TEST_F(LifecycleTest, DestroyHookCanSaveAChildUnderAPersistentObject) {
  GameObject* keeper = GameObject::Create("Keeper");
  GameObject::DontDestroyOnLoad(keeper);
  SceneManager::Register("Empty", [](Scene&) {});
  GameObject* parent = GameObject::Create("Parent");
  GameObject* child = GameObject::Create("Child", parent->transform());
  child->AddComponent<Recorder>();
  GameObject* doomed = GameObject::Create("Doomed", parent->transform());
  // Handles, since the load may free these objects. Doomed is the control: a sibling of Child that
  // nobody rescues.
  Ref<GameObject> keeperRef = keeper, childRef = child, doomedRef = doomed;
  auto* pr = parent->AddComponent<Recorder>();
  // Runs while Parent is being torn down, so the child leaves the hierarchy in the middle of its
  // destruction and must also move to the keeper's scene.
  pr->onDestroy = [keeperRef, childRef](Recorder&) { childRef->transform()->SetParent(keeperRef->transform()); };
  SceneManager::LoadScene("Empty");
  h.RunFrames(1);
  ASSERT_TRUE(childRef);
  EXPECT_FALSE(doomedRef);
  EXPECT_EQ(childRef->transform()->parent(), keeper->transform());
  EXPECT_TRUE(childRef->activeInHierarchy());
  EXPECT_EQ(childRef->scene(), SceneManager::PersistentScene());
}

TEST_F(LifecycleTest, PersistenceAcrossLoads) {
  SceneManager::Register("S1", [](Scene&) { GameObject::Create("InS1"); });
  SceneManager::Register("S2", [](Scene&) { GameObject::Create("InS2"); });
  GameObject* keep = GameObject::Create("Keep");
  GameObject* kid = GameObject::Create("Kid", keep->transform());
  // Only the root is marked. Kid persists through its parent, which is what the later un-parenting
  // puts to the test.
  GameObject::DontDestroyOnLoad(keep);
  SceneManager::LoadScene("S1");
  h.RunFrames(1);
  Ref<GameObject> s1obj = GameObject::Find("InS1");
  ASSERT_TRUE(s1obj);
  // Un-parented from a persistent hierarchy to the root: still persistent.
  kid->transform()->SetParent(nullptr);
  SceneManager::LoadScene("S2");
  h.RunFrames(1);
  EXPECT_FALSE(s1obj);
  EXPECT_NE(GameObject::Find("InS2"), nullptr);
  EXPECT_NE(GameObject::Find("Keep"), nullptr);
  EXPECT_NE(GameObject::Find("Kid"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "S2");
}

TEST_F(LifecycleTest, FindObjectOfTypeAndDestroyAllExcept) {
  GameObject* a = GameObject::Create("A");
  a->AddComponent<Recorder>();
  GameObject* b = GameObject::Create("B");
  b->SetActive(false);
  b->AddComponent<Recorder>();
  GameObject::DontDestroyOnLoad(b);
  // The flag decides whether inactive objects count: false finds A alone, true adds the inactive
  // B.
  EXPECT_EQ(GameObject::FindObjectsOfType<Recorder>(false).size(), 1u);
  EXPECT_EQ(GameObject::FindObjectsOfType<Recorder>(true).size(), 2u);
  GameObject* keep = GameObject::Create("Keep");
  Ref<GameObject> ra = a, rb = b, rk = keep;
  // B is both inactive and persistent, and neither spares it.
  h.engine().DestroyAllObjectsExcept(keep);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rb);
  EXPECT_TRUE(rk);
}

TEST_F(LifecycleTest, TransformWorldPoseAndReparenting) {
  GameObject* p = GameObject::Create("P");
  p->transform()->SetPosition({10, 0, 0});
  p->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  GameObject* c = GameObject::Create("C");
  c->transform()->SetPosition({10, 0, 5});
  // Passing true keeps the world pose, so the local one is recomputed from P's position and
  // rotation.
  c->transform()->SetParent(p->transform(), true);
  Vector3 w = c->transform()->position();
  EXPECT_NEAR(w.x, 10, 1e-4);
  EXPECT_NEAR(w.z, 5, 1e-4);
  // Yaw 90 turns forward (+Z) to +X, so the local offset is (-5, 0, 0).
  EXPECT_NEAR(c->transform()->localPosition().x, -5, 1e-4);
  // The local x of -5 now counts from the world origin, so C jumps from world x 10 to -5.
  c->transform()->SetParent(nullptr, false);  // keep local pose
  EXPECT_NEAR(c->transform()->position().x, -5, 1e-4);
  EXPECT_EQ(p->transform()->Find("C"), nullptr);
}

TEST_F(LifecycleTest, TypeNamesAreShort) {
  GameObject* o = GameObject::Create("O");
  auto* r = o->AddComponent<Recorder>();
  // Recorder sits in an unnamed namespace and Transform in eng; neither qualifier may appear in
  // the name.
  EXPECT_EQ(r->TypeName(), "Recorder");
  EXPECT_EQ(TypeNameOf<eng::Transform>(), "Transform");
}

// Component lookup by class id answers as a dynamic_cast would: the exact class, a base class,
// an interface that sits past the first base (a pointer adjusted), nothing for an unrelated
// class, each the same however often asked; a destroyed component is no longer found.
namespace {
class Tagged {
 public:
  virtual ~Tagged() = default;
  int tag = 7;
};
class Base : public Behaviour {};
// Tagged comes second, so its part of the object does not start at the object's own address.
class Derived : public Base, public Tagged {};
class Other : public Behaviour {};
}  // namespace

TEST_F(LifecycleTest, ComponentLookupByClassIdAnswersAsADynamicCastWould) {
  GameObject* go = GameObject::Create("Holder");
  auto* d = go->AddComponent<Derived>();
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(go->GetComponent<Derived>(), d);
    EXPECT_EQ(go->GetComponent<Base>(), static_cast<Base*>(d));
    Tagged* t = go->GetComponent<Tagged>();
    ASSERT_EQ(t, static_cast<Tagged*>(d));
    // Reading the field proves the pointer was adjusted: an unadjusted one would read other bytes
    // than the 7.
    EXPECT_EQ(t->tag, 7);
    EXPECT_EQ(go->GetComponent<Other>(), nullptr);
    EXPECT_EQ(go->GetComponent<Transform>(), go->transform());
    EXPECT_EQ(ObjectCast<GameObject>(static_cast<Object*>(go)), go);
    EXPECT_EQ(ObjectCast<Component>(static_cast<Object*>(go)), nullptr);
  }
  // Added only after the loop, so that the lookups of Other above are repeated misses.
  auto* o = go->AddComponent<Other>();
  EXPECT_EQ(go->GetComponents<Behaviour>(), (std::vector<Behaviour*>{d, o}));
  // Takes effect without a frame. From here d must not be dereferenced, and the Behaviour lookup
  // that would have met d first has to move on to o.
  Object::DestroyImmediate(d);
  EXPECT_EQ(go->GetComponent<Tagged>(), nullptr);
  EXPECT_EQ(go->GetComponent<Behaviour>(), o);
}
