// Physics as components under a running engine: transform sync, event delivery to behaviours,
// pooling, normals, rays, queued changes in callbacks and engine turnover.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/Physics.h"

namespace eng {
namespace {

constexpr float kStep = 1.0f / 64.0f;

// Writes every physics callback it receives as "<own name> <Hook> <other name>".
class Recorder : public Behaviour {
 public:
  std::vector<std::string>* log = nullptr;
  std::vector<Collision> collisions;  // copies of what OnCollision* received (pointers only compared)
  void rec(const char* hook, const Component& other) {
    if (log) log->push_back(gameObject()->name() + " " + hook + " " + other.gameObject()->name());
  }
  void OnTriggerEnter(Collider& o) override { rec("TriggerEnter", o); }
  void OnTriggerStay(Collider& o) override { rec("TriggerStay", o); }
  void OnTriggerExit(Collider& o) override { rec("TriggerExit", o); }
  void OnCollisionEnter(const Collision& c) override {
    rec("CollisionEnter", *c.collider);
    collisions.push_back(c);
  }
  void OnCollisionStay(const Collision& c) override { rec("CollisionStay", *c.collider); }
  void OnCollisionExit(const Collision& c) override { rec("CollisionExit", *c.collider); }
};

// Moves its Rigidbody at a constant planar velocity, the way characters do in their physics step.
class Walker : public Behaviour {
 public:
  Vector3 velocity;
  void FixedUpdate() override {
    auto* rb = GetComponent<Rigidbody>();
    rb->SetVelocity({});
    rb->MovePosition(transform()->position() + velocity * Time::fixedDeltaTime());
  }
};

class PhysicsComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Layers::ResetToDefaults();
    EngineConfig cfg;
    cfg.fixedDeltaTime = kStep;
    engine = std::make_unique<Engine>(cfg);
  }
  void TearDown() override { engine.reset(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(engine->Step(kStep));
  }
  GameObject* Zone(const char* name, Vector3 pos, Vector3 size) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    go->SetLayer(Layers::NameToLayer("Zone"));
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetTrigger(true);
    go->AddComponent<Recorder>()->log = &log;
    return go;
  }
  GameObject* Wall(const char* name, Vector3 pos, Vector3 size) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    go->SetLayer(Layers::NameToLayer("Obstacles"));
    go->AddComponent<BoxCollider>()->SetSize(size);
    go->AddComponent<Recorder>()->log = &log;
    return go;
  }
  GameObject* Character(const char* name, Vector3 pos, Vector3 velocity) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    go->SetLayer(Layers::NameToLayer("Player"));
    go->AddComponent<Rigidbody>();
    go->AddComponent<CapsuleCollider>()->SetRadius(0.5f);
    go->AddComponent<Walker>()->velocity = velocity;
    go->AddComponent<Recorder>()->log = &log;
    return go;
  }
  GameObject* Projectile(const char* name, Vector3 pos) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    go->SetLayer(Layers::NameToLayer("Bullet"));
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    auto* c = go->AddComponent<CircleCollider>();
    c->SetRadius(0.1f);
    c->SetTrigger(true);
    go->AddComponent<Recorder>()->log = &log;
    return go;
  }
  int Count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }

  LogCapture capture;
  std::unique_ptr<Engine> engine;
  std::vector<std::string> log;
};

TEST_F(PhysicsComponentsTest, WalkThroughZoneReachesBothSidesOnceEachWay) {
  Zone("Zone", {5, 0, 0}, {2, 1, 2});
  GameObject* hero = Character("Hero", {0, 0.3f, 0}, {5, 0, 0});
  Frames(150);
  for (const char* side : {"Hero TriggerEnter Zone", "Zone TriggerEnter Hero", "Hero TriggerExit Zone",
                           "Zone TriggerExit Hero"})
    EXPECT_EQ(Count(side), 1) << side;
  EXPECT_GT(Count("Zone TriggerStay Hero"), 20);
  // Enter before the stays, exit after.
  auto pos = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
  EXPECT_LT(pos("Zone TriggerEnter Hero"), pos("Zone TriggerStay Hero"));
  EXPECT_EQ(log.back().find("TriggerExit") != std::string::npos, true);
  // The body moved the transform at 5/64 per step, from the second frame on (the walker starts
  // after the first frame's physics step); the height is kept.
  EXPECT_NEAR(hero->transform()->position().x, 149 * 5 * kStep, 1e-3f);
  EXPECT_FLOAT_EQ(hero->transform()->position().y, 0.3f);
}

TEST_F(PhysicsComponentsTest, PooledProjectileReturnedAndLentAgainInsideZone) {
  Zone("Zone", {0, 0, 0}, {4, 1, 4});
  GameObject* shot = Projectile("Shot", {0.5f, 0, 0});
  Frames(2);
  ASSERT_EQ(Count("Zone TriggerEnter Shot"), 1);
  ASSERT_EQ(Count("Shot TriggerEnter Zone"), 1);
  log.clear();

  // Back to the pool and lent again in the same frame, at another point of the zone.
  shot->SetActive(false);
  shot->transform()->SetPosition({-1, 0, 1});
  shot->SetActive(true);
  Frames(1);
  // The pair's sides in collider order (the zone was made first).
  EXPECT_EQ(log, (std::vector<std::string>{"Zone TriggerExit Shot", "Zone TriggerEnter Shot",
                                           "Shot TriggerEnter Zone"}));
  // The lent projectile never hears of its previous flight's exit.
  EXPECT_EQ(Count("Shot TriggerExit Zone"), 0);
  log.clear();

  // Returned and kept in the pool: the zone hears the exit, the inactive projectile nothing.
  shot->SetActive(false);
  Frames(3);
  EXPECT_EQ(log, std::vector<std::string>{"Zone TriggerExit Shot"});
  log.clear();
  shot->SetActive(true);
  Frames(1);
  EXPECT_EQ(Count("Zone TriggerEnter Shot"), 1);
  EXPECT_EQ(Count("Shot TriggerEnter Zone"), 1);
}

// Returns its own object to the pool on the first trigger it enters.
class ReturnOnHit : public Behaviour {
 public:
  int hits = 0;
  void OnTriggerEnter(Collider&) override {
    ++hits;
    gameObject()->SetActive(false);
  }
};

TEST_F(PhysicsComponentsTest, ObjectPooledInsideACallbackGetsNoMoreEvents) {
  Zone("A", {0, 0, 0}, {2, 1, 2});
  Zone("B", {0, 0, 0}, {3, 1, 3});
  GameObject* shot = Projectile("Shot", {0, 0, 0});
  auto* r = shot->AddComponent<ReturnOnHit>();
  Frames(1);
  EXPECT_EQ(r->hits, 1);                     // the second zone's enter finds it inactive
  EXPECT_EQ(Count("Shot TriggerEnter A") + Count("Shot TriggerEnter B"), 1);
  EXPECT_EQ(Count("A TriggerEnter Shot"), 1);  // the zones still hear of it, in this step
  EXPECT_EQ(Count("B TriggerEnter Shot"), 1);
  log.clear();
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"A TriggerExit Shot", "B TriggerExit Shot"}));
}

TEST_F(PhysicsComponentsTest, WallStopsCharacterAndNormalsPointIntoEachReceiver) {
  GameObject* wall = Wall("Wall", {3, 0, 0}, {0.5f, 1, 6});
  GameObject* hero = Character("Hero", {0, 0, 0}, {8, 0, 0});
  Frames(80);
  EXPECT_LT(hero->transform()->position().x, 2.25f + 0.02f);
  EXPECT_GT(hero->transform()->position().x, 2.25f - 0.05f);
  EXPECT_EQ(Count("Hero CollisionEnter Wall"), 1);
  EXPECT_EQ(Count("Wall CollisionEnter Hero"), 1);
  auto& heroHits = hero->GetComponent<Recorder>()->collisions;
  auto& wallHits = wall->GetComponent<Recorder>()->collisions;
  ASSERT_EQ(heroHits.size(), 1u);
  ASSERT_EQ(wallHits.size(), 1u);
  ASSERT_GE(heroHits[0].contactCount, 1);
  EXPECT_NEAR(heroHits[0].GetContact(0).normal.x, -1, 1e-4f);  // away from the wall
  EXPECT_NEAR(wallHits[0].GetContact(0).normal.x, 1, 1e-4f);   // away from the character
  EXPECT_EQ(heroHits[0].gameObject, wall);
  EXPECT_EQ(heroHits[0].rigidbody, nullptr);
  EXPECT_EQ(wallHits[0].rigidbody, hero->GetComponent<Rigidbody>());
  EXPECT_EQ(heroHits[0].GetContact(0).thisCollider, hero->GetComponent<Collider>());
}

TEST_F(PhysicsComponentsTest, TransformMovedByGameCodeTeleportsTheBody) {
  Zone("Far", {20, 0, 20}, {2, 1, 2});
  GameObject* hero = Character("Hero", {0, 0, 0}, {0, 0, 0});
  Frames(2);
  hero->transform()->SetPosition({20, 0, 20});  // a respawn
  Frames(1);
  EXPECT_EQ(Count("Far TriggerEnter Hero"), 1);
  EXPECT_EQ(hero->GetComponent<Rigidbody>()->position().x, 20.0f);
}

TEST_F(PhysicsComponentsTest, RaycastFromInsideABoxHitsTheWallBehindIt) {
  Wall("Crate", {0, 0, 0}, {2, 1, 2});
  GameObject* wall = Wall("Wall", {0, 0, 5}, {6, 1, 0.5f});
  Zone("Mist", {0, 0, 2}, {3, 1, 1});
  Frames(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0.5f, 0}, {0, 0, 1}, hit, 10, Layers::GetMask({"Obstacles"})));
  EXPECT_EQ(hit.collider->gameObject(), wall);
  EXPECT_NEAR(hit.point.z, 4.75f, 1e-4f);
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-6f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-5f);
  // A sloped ray: the distance is along the ray, the hit height follows it.
  ASSERT_TRUE(Physics::Raycast({0, 0, -3}, {0, 1, 1}, hit, 10));
  EXPECT_NEAR(hit.point.z, -1, 1e-4f);
  EXPECT_NEAR(hit.point.y, 2, 1e-4f);
  EXPECT_NEAR(hit.distance, std::sqrt(8.0f), 1e-4f);
  EXPECT_FALSE(Physics::Raycast({0, 0, -3}, {0, 1, 0}, hit, 10));  // straight up: nothing
  EXPECT_FALSE(Physics::Raycast({0, 0, -3}, {0, 0, 0}, hit, 10));
  EXPECT_FALSE(Physics::Raycast({0, 0, -3}, {0, 0, 1}, hit, 1.5f));
}

TEST_F(PhysicsComponentsTest, SwitchedOffColliderAndLayerChanges) {
  GameObject* wall = Wall("Wall", {0, 0, 3}, {4, 1, 0.5f});
  Frames(1);
  auto* box = wall->GetComponent<BoxCollider>();
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10));
  box->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10));
  box->SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10, Layers::GetMask({"Obstacles"})));
  wall->SetLayer(Layers::NameToLayer("Default"));
  Frames(1);  // layers reach the world with the next step
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10, Layers::GetMask({"Obstacles"})));
  // A bigger box after a resize.
  box->SetSize({20, 1, 0.5f});
  EXPECT_TRUE(Physics::Raycast({9, 0, 0}, {0, 0, 1}, 10));
  auto outline = box->WorldFootprint();
  ASSERT_EQ(outline.size(), 4u);
  EXPECT_NEAR(outline[0].x, -10, 1e-5f);
  EXPECT_NEAR(outline[0].y, 2.75f, 1e-5f);
}

TEST_F(PhysicsComponentsTest, RigidbodyAddedLaterTakesTheCollider) {
  GameObject* go = GameObject::Create("Box");
  go->AddComponent<CircleCollider>();
  Frames(1);
  auto* rb = go->AddComponent<Rigidbody>();
  rb->SetVelocity({2, 0, 0});
  Frames(32);
  EXPECT_NEAR(go->transform()->position().x, 1.0f, 1e-3f);
  EXPECT_FALSE(Physics::Raycast({-2, 0, 0}, {1, 0, 0}, 1.4f));  // the shape went with the body
  EXPECT_TRUE(Physics::Raycast({-2, 0, 0}, {1, 0, 0}, 3));
}

TEST_F(PhysicsComponentsTest, ChildColliderMovedUnderItsBodyFollowsIt) {
  GameObject* body = Character("Body", {0, 0, 0}, {});
  GameObject* hand = GameObject::Create("Hand", body->transform());
  hand->SetLayer(Layers::NameToLayer("Player"));
  hand->transform()->SetLocalPosition({1.5f, 0, 0});
  auto* box = hand->AddComponent<BoxCollider>();
  box->SetSize({0.4f, 1, 0.4f});
  box->SetTrigger(true);
  hand->AddComponent<Recorder>()->log = &log;
  Zone("Zone", {1.5f, 0, 0}, {1, 1, 1});
  Zone("Far", {0, 0, 4}, {1, 1, 1});
  Frames(2);
  EXPECT_EQ(Count("Hand TriggerEnter Zone"), 1);
  // Still inside the zone after a small move: the contact goes on.
  hand->transform()->SetLocalPosition({1.6f, 0, 0});
  Frames(2);
  EXPECT_EQ(Count("Hand TriggerEnter Zone"), 1);
  EXPECT_EQ(Count("Hand TriggerExit Zone"), 0);
  // Moved under the body (which stays put) into the far zone.
  hand->transform()->SetLocalPosition({0, 0, 4});
  Frames(2);
  EXPECT_EQ(Count("Hand TriggerExit Zone"), 1);
  EXPECT_EQ(Count("Hand TriggerEnter Far"), 1);
  EXPECT_EQ(body->transform()->position(), (Vector3{0, 0, 0}));
  // A turn of the child turns its outline: the box, long along x, now stands along z.
  box->SetTrigger(false);
  box->SetSize({3, 1, 0.2f});
  hand->transform()->SetLocalPosition({0, 0, 8});
  Frames(1);
  EXPECT_TRUE(Physics::Raycast({1, 0, 5}, {0, 0, 1}, 5));
  EXPECT_FALSE(Physics::Raycast({-3, 0, 9.2f}, {1, 0, 0}, 5));
  hand->transform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
  Frames(1);
  EXPECT_FALSE(Physics::Raycast({1, 0, 5}, {0, 0, 1}, 5));
  EXPECT_TRUE(Physics::Raycast({-3, 0, 9.2f}, {1, 0, 0}, 5));
}

TEST_F(PhysicsComponentsTest, RotatedBoxFollowsHeading) {
  GameObject* wall = Wall("Wall", {0, 0, 0}, {4, 1, 0.2f});  // long along x
  wall->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // now long along z
  Frames(1);
  EXPECT_TRUE(Physics::Raycast({-3, 0, 1.5f}, {1, 0, 0}, 5));
  EXPECT_FALSE(Physics::Raycast({1.5f, 0, -3}, {0, 0, 1}, 5));
}

class Thrower : public Behaviour {
 public:
  void OnTriggerEnter(Collider&) override { throw std::runtime_error("boom"); }
};

TEST_F(PhysicsComponentsTest, DestroyedInACallbackAndThrowingHandlers) {
  GameObject* zone = Zone("Zone", {0, 0, 0}, {2, 1, 2});
  zone->AddComponent<Thrower>();
  GameObject* shot = Projectile("Shot", {0, 0, 0});
  Frames(1);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "Exception in Thrower.OnTriggerEnter: boom"));
  EXPECT_EQ(Count("Shot TriggerEnter Zone"), 1);  // the other side still hears
  Object::Destroy(shot);
  log.clear();
  Frames(2);
  EXPECT_TRUE(log.empty());  // nobody to report the destroyed projectile's exit to
}

TEST(PhysicsEngineTurnover, EachEngineGetsItsOwnWorld) {
  LogCapture capture;
  for (int round = 0; round < 2; ++round) {
    EngineConfig cfg;
    cfg.fixedDeltaTime = kStep;
    Engine engine(cfg);
    GameObject* go = GameObject::Create("Ball");
    go->AddComponent<Rigidbody>()->SetVelocity({1, 0, 0});
    go->AddComponent<CircleCollider>();
    EXPECT_EQ(Physics::World().BodyCount(), 1u) << round;
    for (int i = 0; i < 64; ++i) engine.Step(kStep);
    EXPECT_NEAR(go->transform()->position().x, 1.0f, 1e-3f);
  }
}

}  // namespace
}  // namespace eng
