// The planar world on its own: walls, triggers, identities across pooling, rays, deferral,
// layers, swept projectiles and determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/platform/physics/SeededArena.h"

namespace eng {
namespace {

// Step length in seconds, used to turn a speed into a distance per step: 40 units per second is
// 0.8 units per step, and 50 steps make one second.
constexpr float kDt = 0.02f;

// Base of the world tests. GoogleTest builds a new fixture object for each test, so bodies and ids
// never carry over, while the layer table is static and has to be reset by hand.
class PhysicsWorldTest : public ::testing::Test {
 protected:
  // The layer table outlives a test, and some tests here change its matrix or fill its free slots.
  // Resetting it both before and after keeps those changes from deciding another test's
  // collisions.
  void SetUp() override { Layers::ResetToDefaults(); }
  void TearDown() override { Layers::ResetToDefaults(); }

  // An unknown name comes back as -1, so a misspelt layer reaches the shape as an invalid index
  // instead of falling back to layer 0.
  static int L(const char* name) { return Layers::NameToLayer(name); }

  // A wall: static box centred at `c` with half size `h`, on "Obstacles".
  ShapeId Wall(Vector2 c, Vector2 h) {
    BodyDef bd;
    bd.type = BodyType::Static;
    bd.position = c;
    BodyId b = w.CreateBody(bd);
    ShapeDef sd = ShapeDef::Box(h);
    // The layer is part of the definition and must be set before AddShape reads it. Only the shape
    // id is returned, so a test reaches a wall through shape calls, not through its body.
    sd.layer = L("Obstacles");
    return w.AddShape(b, sd);
  }
  // A character: dynamic circle of radius 0.5 on "Player".
  std::pair<BodyId, ShapeId> Character(Vector2 p) {
    BodyDef bd;
    // The body type stays at the BodyDef default here, unlike in Wall and Zone, which both ask for
    // Static.
    bd.position = p;
    BodyId b = w.CreateBody(bd);
    ShapeDef sd = ShapeDef::Circle(0.5f);
    sd.layer = L("Player");
    return {b, w.AddShape(b, sd)};
  }
  // A static trigger zone.
  ShapeId Zone(Vector2 c, Vector2 h) {
    BodyDef bd;
    bd.type = BodyType::Static;
    bd.position = c;
    BodyId b = w.CreateBody(bd);
    ShapeDef sd = ShapeDef::Box(h);
    sd.isTrigger = true;
    sd.layer = L("Zone");
    return w.AddShape(b, sd);
  }
  // Phases seen for the pair (a, b) in this step's events.
  std::vector<ContactPhase> PhasesOf(ShapeId a, ShapeId b) const {
    // Keeps the order in which the world lists the events, so a test can tell Exit then Enter from
    // the reverse. The ids may be given in either order. Each Step replaces the list, so this has
    // to be called after every step whose phases matter.
    std::vector<ContactPhase> out;
    for (const auto& e : w.Events())
      if ((e.shapeA == a && e.shapeB == b) || (e.shapeA == b && e.shapeB == a)) out.push_back(e.phase);
    return out;
  }

  PhysicsWorld w;
};

// ------------------------------------------------------------------ walls

struct WallCase {
  float speed;      // units per second
  float thickness;  // wall depth along the motion
};

class WallStopsCharacter : public PhysicsWorldTest, public ::testing::WithParamInterface<WallCase> {};

// Drives a character into a wall for 100 steps and checks its position after each one. At 30 units
// per second it asks for 0.6 units per step, twelve times the depth of the 0.05 wall, so the move
// itself has to be stopped at the face.
TEST_P(WallStopsCharacter, NeverPassesAndComesToRestAtTheFace) {
  const WallCase c = GetParam();
  const float wallX = 3.0f;
  Wall({wallX, 0}, {c.thickness / 2, 3});
  auto [body, shape] = Character({0, 0});
  // With a thickness of 0.5 this is 3 - 0.25 - 0.5 = 2.25; with 0.05 it is 2.475.
  const float face = wallX - c.thickness / 2 - 0.5f;  // centre of a character touching the wall
  for (int i = 0; i < 100; ++i) {
    // The character's step: velocity zeroed, then moved by velocity x step length.
    w.SetVelocity(body, {0, 0});
    // The target is worked out from where the body really stands, so distance refused by the wall
    // does not pile up from step to step.
    Vector2 p = w.Position(body);
    w.MoveTo(body, {p.x + c.speed * kDt, p.y});
    w.Step(kDt);
    // Checked inside the loop, because a character that crossed the wall and was pushed back would
    // look right at the end. The 0.02 leaves room for a slight overlap at contact.
    ASSERT_LT(w.Position(body).x, face + 0.02f) << "step " << i;
  }
  // The lower bound shows that the character did arrive. Even at 4 units per second it asks for
  // 0.08 per step, 8 units over the run, against a gap of at most 2.475.
  EXPECT_GT(w.Position(body).x, face - 0.05f);
  EXPECT_NEAR(w.Position(body).y, 0.0f, 1e-3f);
  // MoveTo leaves the body's own velocity as it was.
  EXPECT_EQ(w.Velocity(body), Vector2(0, 0));
}

// The pairs cover moves of 0.08 to 0.6 units per step against walls 0.05 to 0.5 deep, including
// the fastest move at the thinnest wall.
INSTANTIATE_TEST_SUITE_P(Speeds, WallStopsCharacter,
                         ::testing::Values(WallCase{4, 0.5f}, WallCase{8, 0.5f}, WallCase{15, 0.2f},
                                           WallCase{30, 0.2f}, WallCase{30, 0.05f}, WallCase{4, 0.05f}));

// The character touches the wall when its centre is at 3 - 0.25 - 0.5 = 2.25, so from 2.2 it is in
// contact within the first step and slides for the rest of the run.
TEST_F(PhysicsWorldTest, CharacterSlidesAlongAWallWithoutFriction) {
  Wall({3, 0}, {0.25f, 5});
  auto [body, shape] = Character({2.2f, 0});
  for (int i = 0; i < 50; ++i) {
    Vector2 p = w.Position(body);
    w.MoveTo(body, p + Vector2(4, 4) * kDt);  // diagonal into the wall
    w.Step(kDt);
  }
  EXPECT_LT(w.Position(body).x, 2.26f);
  // Each step asks for 0.08 along y, 4 units over 50 steps. Ending above 3.5 leaves little room
  // for friction to slow the slide.
  EXPECT_GT(w.Position(body).y, 3.5f);  // the tangential part of the move is kept
}

// ------------------------------------------------------------------ contacts

TEST_F(PhysicsWorldTest, WalkThroughZoneGivesEnterStaysExitOnce) {
  // The zone covers x from 4 to 6. At 0.1 units per step the character is at x = 15 after 150
  // steps, far past the exit.
  ShapeId zone = Zone({5, 0}, {1, 1});
  auto [body, me] = Character({0, 0});
  std::vector<ContactPhase> seen;
  int enterStep = -1, exitStep = -1;
  for (int i = 0; i < 150; ++i) {
    w.MoveTo(body, w.Position(body) + Vector2(5, 0) * kDt);
    w.Step(kDt);
    for (ContactPhase p : PhasesOf(me, zone)) {
      seen.push_back(p);
      if (p == ContactPhase::Enter) enterStep = i;
      if (p == ContactPhase::Exit) exitStep = i;
    }
    for (const auto& e : w.Events()) {
      // Events hold the smaller shape id in shapeA, so putting the two ids in order first makes a
      // single comparison enough.
      if (e.shapeA == std::min(me, zone) && e.shapeB == std::max(me, zone)) {
        EXPECT_TRUE(e.trigger);
      }
    }
  }
  // Has to come first: front() and back() need a filled vector, and three entries are the least
  // that can hold an Enter, a Stay and an Exit.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), ContactPhase::Enter);
  EXPECT_EQ(seen.back(), ContactPhase::Exit);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), ContactPhase::Enter), 1);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), ContactPhase::Exit), 1);
  // Whatever is not the one Enter or the one Exit must be a Stay, which also rules out two events
  // for the pair in one step in the middle of the walk.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), ContactPhase::Stay), static_cast<long>(seen.size()) - 2);
  // Overlap starts when the circle's edge reaches x = 4 (centre 3.5 -> 35 steps at 0.1 per step)
  // and ends when it leaves x = 6 (centre 6.5 -> 65 steps): events follow the pose after the step.
  EXPECT_NEAR(enterStep, 34, 1);
  // Steps count from 0, so step 34 ends with the centre at 3.5 and step 65 with it at 6.6, the
  // first pose clearly outside. The margin of one step absorbs rounding at the exact edge.
  EXPECT_NEAR(exitStep, 65, 1);
}

// A pooled object keeps its body and shape ids between uses, so the world has to tell a new use
// from a continued overlap by the switching off and on, not by the ids.
TEST_F(PhysicsWorldTest, PooledProjectileReturnedAndLentAgainInsideZoneExitsThenEnters) {
  ShapeId zone = Zone({0, 0}, {2, 2});
  BodyDef bd;
  bd.position = {0.5f, 0};
  BodyId proj = w.CreateBody(bd);
  ShapeDef sd = ShapeDef::Circle(0.1f);
  sd.isTrigger = true;
  sd.layer = L("Bullet");
  ShapeId ps = w.AddShape(proj, sd);

  w.Step(kDt);
  EXPECT_EQ(PhasesOf(ps, zone), std::vector<ContactPhase>{ContactPhase::Enter});
  w.Step(kDt);
  EXPECT_EQ(PhasesOf(ps, zone), std::vector<ContactPhase>{ContactPhase::Stay});

  // Returned to the pool and lent again before the next step, at another point inside the zone.
  w.SetBodyEnabled(proj, false);
  // Off and on with no step between must not cancel out. The old overlap ended and a new one
  // began, so the next step reports both, Exit first, even though the projectile never left the
  // zone.
  w.SetBodyEnabled(proj, true);
  w.Teleport(proj, {-0.5f, 0.5f});
  w.Step(kDt);
  EXPECT_EQ(PhasesOf(ps, zone), (std::vector<ContactPhase>{ContactPhase::Exit, ContactPhase::Enter}));

  // Returned and kept in the pool across a step: exit, then nothing.
  w.SetBodyEnabled(proj, false);
  w.Step(kDt);
  EXPECT_EQ(PhasesOf(ps, zone), std::vector<ContactPhase>{ContactPhase::Exit});
  // A second step while disabled shows that the Exit is reported once and not repeated for as long
  // as the body stays in the pool.
  w.Step(kDt);
  EXPECT_TRUE(PhasesOf(ps, zone).empty());
  w.SetBodyEnabled(proj, true);
  w.Step(kDt);
  EXPECT_EQ(PhasesOf(ps, zone), std::vector<ContactPhase>{ContactPhase::Enter});

  // The same through the filter of the collider alone.
  w.SetShapeEnabled(ps, false);
  // Switching only the shape, with the body enabled throughout, must end and restart the pair just
  // as switching the body does.
  w.SetShapeEnabled(ps, true);
  w.Step(kDt);
  EXPECT_EQ(PhasesOf(ps, zone), (std::vector<ContactPhase>{ContactPhase::Exit, ContactPhase::Enter}));
  w.SetShapeEnabled(ps, false);
  w.Step(kDt);
  EXPECT_EQ(PhasesOf(ps, zone), std::vector<ContactPhase>{ContactPhase::Exit});
}

// Destroying a body makes its ids dead at once, but the Exit for its pairs comes with the next
// Step, so a receiver may be handed an event about a shape that no longer exists.
TEST_F(PhysicsWorldTest, DestroyingABodyExitsItsPairs) {
  ShapeId zone = Zone({0, 0}, {2, 2});
  auto [body, me] = Character({0, 0});
  w.Step(kDt);
  ASSERT_EQ(PhasesOf(me, zone), std::vector<ContactPhase>{ContactPhase::Enter});
  w.DestroyBody(body);
  EXPECT_FALSE(w.IsAlive(body));
  EXPECT_FALSE(w.IsShapeAlive(me));
  w.Step(kDt);
  ASSERT_EQ(PhasesOf(me, zone), std::vector<ContactPhase>{ContactPhase::Exit});
  // BodyOf still names the destroyed body, so a receiver can learn whose contact ended after the
  // world has stopped treating that id as alive.
  for (const auto& e : w.Events()) EXPECT_EQ(e.BodyOf(me), body);
  w.Step(kDt);
  EXPECT_TRUE(w.Events().empty());
}

// Each event stores one normal for the pair, and NormalToward turns it for the shape that asks.
// The two receivers must therefore see opposite directions.
TEST_F(PhysicsWorldTest, CollisionNormalPointsIntoEachReceiver) {
  ShapeId wall = Wall({3, 0}, {0.25f, 3});
  auto [body, me] = Character({0, 0});
  const ContactEvent* enter = nullptr;
  // Holds copies, because the world's own event list changes with every Step. The loop ends as
  // soon as `enter` is set, so the vector cannot grow afterwards and leave that pointer dangling.
  std::vector<ContactEvent> log;
  // At 0.12 units per step the character reaches the contact position x = 2.25 in about 19 steps;
  // the limit of 100 only stops the loop if no contact ever comes.
  for (int i = 0; i < 100 && !enter; ++i) {
    w.MoveTo(body, w.Position(body) + Vector2(6, 0) * kDt);
    w.Step(kDt);
    for (const auto& e : w.Events())
      if (e.phase == ContactPhase::Enter) log.push_back(e);
    if (!log.empty()) enter = &log.front();
  }
  ASSERT_NE(enter, nullptr);
  EXPECT_FALSE(enter->trigger);
  EXPECT_GE(enter->contactCount, 1);
  Vector2 intoMe = enter->NormalToward(me);
  Vector2 intoWall = enter->NormalToward(wall);
  EXPECT_NEAR(intoMe.x, -1.0f, 1e-4f);  // pushes the character back, away from the wall
  EXPECT_NEAR(intoMe.y, 0.0f, 1e-4f);
  EXPECT_NEAR(intoWall.x, 1.0f, 1e-4f);
  EXPECT_EQ(enter->Other(me), wall);
  // The wall is centred at 3 with half width 0.25, which puts its near face at 2.75.
  EXPECT_NEAR(enter->points[0].x, 2.75f, 0.05f);  // on the wall's face
}

TEST_F(PhysicsWorldTest, EventsComeSortedByShapeIds) {
  std::vector<ShapeId> zones;
  // Nested zones with half sizes 1 to 5 share one centre, so a single character overlaps all of
  // them in the same step.
  for (int i = 0; i < 5; ++i) zones.push_back(Zone({0, 0}, {1.0f + i, 1.0f + i}));
  Character({0, 0});
  w.Step(kDt);
  // Exactly one event per zone: the zones overlap each other too, but those pairs of static bodies
  // must report nothing.
  ASSERT_EQ(w.Events().size(), zones.size());
  for (size_t i = 1; i < w.Events().size(); ++i) {
    const auto& a = w.Events()[i - 1];
    const auto& b = w.Events()[i];
    // The comparison is strict, so a pair listed twice fails here as well as a pair out of order.
    EXPECT_TRUE(a.shapeA < b.shapeA || (a.shapeA == b.shapeA && a.shapeB < b.shapeB));
  }
  for (const auto& e : w.Events()) EXPECT_LT(e.shapeA, e.shapeB);
}

// ------------------------------------------------------------------ queued changes

TEST_F(PhysicsWorldTest, ChangesAskedForWhileDeliveringApplyWhenTheScopeCloses) {
  auto [body, me] = Character({0, 0});
  ShapeId zone = Zone({10, 0}, {1, 1});
  w.Step(kDt);
  BodyId made = 0;
  {
    // While the scope object lives, changes to the world are queued; its destructor at the end of
    // the block applies them. The braces therefore decide when the checks may expect the new
    // state.
    PhysicsWorld::DeferScope scope(w);
    w.Teleport(body, {10, 0});
    EXPECT_EQ(w.Position(body), Vector2(0, 0));  // not yet
    BodyDef bd;
    bd.position = {20, 0};
    made = w.CreateBody(bd);
    // The id is usable straight away even though the body is still queued, so a caller can add
    // shapes to it or switch it off within the same scope.
    EXPECT_TRUE(w.IsAlive(made));
    EXPECT_EQ(w.Position(made), Vector2(20, 0));  // the creation pose while queued
    EXPECT_NE(w.AddShape(made, ShapeDef::Circle(0.5f)), 0u);
    w.SetBodyEnabled(made, false);
    EXPECT_FALSE(w.IsBodyEnabled(made));
  }
  EXPECT_EQ(w.Position(body), Vector2(10, 0));
  w.Step(kDt);
  EXPECT_EQ(PhasesOf(me, zone), std::vector<ContactPhase>{ContactPhase::Enter});
  // The shape added while its body was queued must exist now, or front() would have nothing to
  // return. It is inactive because its body was switched off in the same scope.
  EXPECT_FALSE(w.IsShapeActive(w.ShapesOf(made).front()));
  // Three bodies at this point: the character, the zone and the one made inside the scope.
  const size_t bodies = w.BodyCount();
  {
    PhysicsWorld::DeferScope scope(w);
    w.DestroyBody(body);
    // Absent at once for callers and queries; removed from the simulation when the scope closes.
    EXPECT_FALSE(w.IsAlive(body));
    // The character stands at the same point, so the query has to leave it out itself before the
    // body is really removed.
    EXPECT_EQ(w.OverlapCircle({10, 0}, 0.1f, Layers::kAll, true), std::vector<ShapeId>{zone});
    // BodyCount follows the simulation, not what callers may still use, so it drops only when the
    // scope closes.
    EXPECT_EQ(w.BodyCount(), bodies);
  }
  EXPECT_EQ(w.BodyCount(), bodies - 1);
  w.Step(kDt);
  EXPECT_EQ(PhasesOf(me, zone), std::vector<ContactPhase>{ContactPhase::Exit});
}

// ------------------------------------------------------------------ rays

TEST_F(PhysicsWorldTest, RayFromInsideABoxHitsTheWallBehindIt) {
  // The ray starts at the centre of this crate. A shape that contains the origin is not reported,
  // so the ray goes on to the next one.
  ShapeId crate = Wall({0, 0}, {1, 1});
  ShapeId wall = Wall({5, 0}, {0.25f, 3});
  auto hit = w.Raycast({0, 0}, {1, 0}, 10, Layers::GetMask({"Obstacles"}));
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->shape, wall);
  EXPECT_NE(hit->shape, crate);
  // The wall's near face is at 5 - 0.25 = 4.75, and as the ray starts at x = 0 the distance is the
  // same number.
  EXPECT_NEAR(hit->point.x, 4.75f, 1e-4f);
  EXPECT_NEAR(hit->distance, 4.75f, 1e-4f);
  EXPECT_NEAR(hit->normal.x, -1.0f, 1e-5f);
  // From outside the crate the crate is the closest hit.
  auto hit2 = w.Raycast({-3, 0}, {1, 0}, 10);
  ASSERT_TRUE(hit2.has_value());
  EXPECT_EQ(hit2->shape, crate);
  // From x = -3 to the crate's face at x = -1 is 2 units.
  EXPECT_NEAR(hit2->distance, 2.0f, 1e-4f);
}

TEST_F(PhysicsWorldTest, RayFiltersAndRefusals) {
  // Along the x axis the trigger spans 0.7 to 1.3, the near wall 1.75 to 2.25, the person 3.5 to
  // 4.5 and the far wall 5.75 to 6.25. The cases below are chosen from these ranges.
  ShapeId near = Wall({2, 0}, {0.25f, 1});
  ShapeId far = Wall({6, 0}, {0.25f, 1});
  Zone({1, 0}, {0.3f, 1});  // a trigger in front of both
  auto [body, person] = Character({4, 0});
  (void)body;
  const uint32_t obstacles = Layers::GetMask({"Obstacles"});
  const uint32_t players = Layers::GetMask({"Player"});
  struct Case {
    const char* what;
    Vector2 origin, dir;
    float dist;
    uint32_t mask;
    ShapeId want;  // 0: no hit
  };
  // The ray that is too short ends at 1.5, inside the gap before the near wall at 1.75. The mask
  // case starts at x = 3, where the person is next in line, so reaching the far wall proves that
  // the mask skipped someone.
  const Case cases[] = {
      {"closest of two, trigger skipped", {0, 0}, {1, 0}, 10, Layers::kAll, near},
      {"direction need not be unit", {0, 0}, {7, 0}, 10, Layers::kAll, near},
      {"mask skips the other layer", {3, 0}, {1, 0}, 10, obstacles, far},
      {"mask picks the person", {0, 0}, {1, 0}, 10, players, person},
      {"too short", {0, 0}, {1, 0}, 1.5f, Layers::kAll, 0},
      {"zero direction", {0, 0}, {0, 0}, 10, Layers::kAll, 0},
      {"zero length", {0, 0}, {1, 0}, 0, Layers::kAll, 0},
      {"negative length", {0, 0}, {1, 0}, -5, Layers::kAll, 0},
      {"not a number", {0, 0}, {std::nanf(""), 0}, 10, Layers::kAll, 0},
      {"infinite length", {0, 0}, {1, 0}, INFINITY, obstacles, near},
      {"empty mask", {0, 0}, {1, 0}, 10, 0, 0},
  };
  for (const Case& c : cases) {
    auto hit = w.Raycast(c.origin, c.dir, c.dist, c.mask);
    if (c.want == 0) {
      EXPECT_FALSE(hit.has_value()) << c.what;
    } else {
      // Must be an ASSERT: reading hit->shape from an empty optional is undefined.
      ASSERT_TRUE(hit.has_value()) << c.what;
      EXPECT_EQ(hit->shape, c.want) << c.what;
    }
  }
  // A switched-off wall is not hit.
  w.SetShapeEnabled(near, false);
  auto hit = w.Raycast({0, 0}, {1, 0}, 10, obstacles);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->shape, far);
}

// ------------------------------------------------------------------ layers

TEST_F(PhysicsWorldTest, LayerMatrixChangeAppliesToExistingShapes) {
  // The character starts at 2.3 with its edge at 2.8, already 0.05 into the wall's face at 2.75,
  // so the first step reports Enter without any move.
  ShapeId wall = Wall({3, 0}, {0.25f, 3});
  auto [body, me] = Character({2.3f, 0});
  w.Step(kDt);
  ASSERT_EQ(PhasesOf(me, wall), std::vector<ContactPhase>{ContactPhase::Enter});
  // Only the layer table changes; neither body is touched. The world has to notice the new matrix
  // by the next step and end a contact that already exists.
  Layers::SetCollision("Player", "Obstacles", false);
  w.Step(kDt);
  EXPECT_EQ(PhasesOf(me, wall), std::vector<ContactPhase>{ContactPhase::Exit});
  for (int i = 0; i < 30; ++i) {
    w.MoveTo(body, w.Position(body) + Vector2(5, 0) * kDt);
    w.Step(kDt);
    EXPECT_TRUE(PhasesOf(me, wall).empty());
  }
  // 30 steps of 0.1 lead from 2.3 to 5.3. A character held by the wall would have stayed near
  // 2.25.
  EXPECT_GT(w.Position(body).x, 4.0f);  // walked through
}

TEST_F(PhysicsWorldTest, LayersDefineAndMatrix) {
  EXPECT_EQ(Layers::NameToLayer("Default"), 0);
  EXPECT_EQ(Layers::LayerToName(1), "Player");
  EXPECT_FALSE(Layers::GetCollision(L("Bullet"), L("Bullet")));
  EXPECT_FALSE(Layers::GetCollision(L("Bullet"), L("PlayerObstacles")));
  EXPECT_TRUE(Layers::GetCollision(L("Player"), L("PlayerObstacles")));
  int water = Layers::Define("Water");
  // The built-in layers hold the indices below 8, so a new name must not take one of them over.
  EXPECT_GE(water, 8);
  EXPECT_EQ(Layers::Define("Water"), water);
  // A newly defined layer collides until told otherwise. The matrix is symmetric, which the next
  // check shows by asking with the two layers swapped.
  EXPECT_TRUE(Layers::GetCollision(water, L("Player")));
  Layers::SetCollision(water, L("Player"), false);
  EXPECT_FALSE(Layers::GetCollision(L("Player"), water));
  // An unknown name adds no bit to the mask instead of spoiling the known ones.
  EXPECT_EQ(Layers::GetMask({"Player", "Water", "Nothing"}), (1u << 1) | (1u << water));
  EXPECT_EQ(Layers::Define(""), -1);
  LogCapture log;
  // Forty names cannot fit into 32 slots, some of which are taken already, so the later ones are
  // refused with an error in the log.
  for (int i = 0; i < 40; ++i) Layers::Define("Extra" + std::to_string(i));
  EXPECT_EQ(Layers::NameToLayer("Extra39"), -1);  // 32 at most
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no free layer"));
  // Valid indices run from 0 to 31. Past them the mask is empty, so nothing collides.
  EXPECT_EQ(Layers::CollisionMask(32), 0u);
}

TEST_F(PhysicsWorldTest, FilteredPairsNeverTouch) {
  // Two projectiles on "Bullet" overlap without events; a projectile meets a wall.
  auto make = [&](Vector2 p) {
    BodyDef bd;
    bd.position = p;
    BodyId b = w.CreateBody(bd);
    ShapeDef sd = ShapeDef::Circle(0.2f);
    sd.isTrigger = true;
    sd.layer = L("Bullet");
    return w.AddShape(b, sd);
  };
  ShapeId a = make({0, 0});
  ShapeId b = make({0.1f, 0});
  // The wall spans x from 0.1 to 0.5 and the first projectile reaches to 0.2, so they overlap.
  // This contact shows that the missing event between the two projectiles comes from the layer
  // filter and not from their shapes.
  ShapeId wall = Wall({0.3f, 0}, {0.2f, 0.2f});
  w.Step(kDt);
  EXPECT_TRUE(PhasesOf(a, b).empty());
  EXPECT_EQ(PhasesOf(a, wall), std::vector<ContactPhase>{ContactPhase::Enter});
}

// ------------------------------------------------------------------ swept projectiles

struct SweepCase {
  // Goes into BodyDef::bullet, which turns the sweep on for the body.
  bool swept;
  bool expectHit;
};

class ThinWall : public PhysicsWorldTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(ThinWall, FastTriggerProjectileStopsAtAThinWallOnlyWhenSwept) {
  ShapeId wall = Wall({5, 0}, {0.025f, 2});  // 5 cm thick
  BodyDef bd;
  bd.position = {0, 0};
  bd.velocity = {40, 0};  // 0.8 units per step
  bd.bullet = GetParam().swept;
  BodyId proj = w.CreateBody(bd);
  ShapeDef sd = ShapeDef::Circle(0.1f);
  sd.isTrigger = true;
  sd.layer = L("Bullet");
  ShapeId ps = w.AddShape(proj, sd);
  bool entered = false;
  for (int i = 0; i < 20 && !entered; ++i) {
    w.Step(kDt);
    for (ContactPhase p : PhasesOf(ps, wall)) entered |= (p == ContactPhase::Enter);
    // Stopping it right after the Enter keeps it in the wall, which the Stay checked below depends
    // on.
    if (entered) w.SetVelocity(proj, {0, 0});  // the projectile sticks
  }
  EXPECT_EQ(entered, GetParam().expectHit);
  if (GetParam().expectHit) {
    // Stopped where it first touches the wall, overlapping it, and stays there.
    EXPECT_NEAR(w.Position(proj).x, 4.975f - 0.1f, 0.03f);
    w.Step(kDt);
    EXPECT_EQ(PhasesOf(ps, wall), std::vector<ContactPhase>{ContactPhase::Stay});
  } else {
    // Twenty steps of 0.8 carry an unswept projectile to x = 16, far behind the wall.
    EXPECT_GT(w.Position(proj).x, 6.0f);
  }
}

// The unswept run proves that this speed and wall really do let a projectile through, so the swept
// hit cannot come from a lucky step.
INSTANTIATE_TEST_SUITE_P(Sweep, ThinWall, ::testing::Values(SweepCase{true, true}, SweepCase{false, false}));

TEST_F(PhysicsWorldTest, SweptProjectilePassesOpenSpaceUnchanged) {
  // The wall covers y from 1 to 5 while the projectile flies along y = 0 with radius 0.1. It
  // passes x = 5 in the seventh step without touching.
  Wall({5, 3}, {0.025f, 2});  // beside the path, never crossed
  BodyDef bd;
  bd.velocity = {40, 0};
  bd.bullet = true;
  BodyId proj = w.CreateBody(bd);
  ShapeDef sd = ShapeDef::Circle(0.1f);
  sd.isTrigger = true;
  w.AddShape(proj, sd);
  for (int i = 0; i < 10; ++i) w.Step(kDt);
  // Ten steps of 0.8 must give 8.0 almost exactly; a sweep that shortened any step would fall
  // short of it.
  EXPECT_NEAR(w.Position(proj).x, 8.0f, 1e-3f);
  EXPECT_TRUE(w.Events().empty());
}

// ------------------------------------------------------------------ shapes

TEST_F(PhysicsWorldTest, UnusableShapesAreRefused) {
  BodyId b = w.CreateBody(BodyDef{});
  LogCapture log;
  const float nan = std::nanf("");
  // Each entry breaks one rule for a convex shape with area. The pentagram is the subtle one: all
  // its corners turn the same way, so checking the turn directions alone would accept it, although
  // its outline winds twice round the centre.
  std::vector<std::pair<const char*, ShapeDef>> bad = {
      {"zero radius", ShapeDef::Circle(0)},
      {"negative radius", ShapeDef::Circle(-1)},
      {"nan radius", ShapeDef::Circle(nan)},
      {"flat box", ShapeDef::Box({1, 0})},
      {"nan box centre", ShapeDef::Box({1, 1}, {nan, 0})},
      {"two corners", ShapeDef::Polygon({{0, 0}, {1, 0}})},
      {"collinear", ShapeDef::Polygon({{0, 0}, {1, 0}, {2, 0}})},
      {"duplicate corners", ShapeDef::Polygon({{0, 0}, {0, 0}, {1, 0}, {1, 0}})},
      {"concave", ShapeDef::Polygon({{0, 0}, {2, 0}, {1, 0.5f}, {2, 2}, {0, 2}})},
      {"bow tie", ShapeDef::Polygon({{0, 0}, {1, 1}, {1, 0}, {0, 1}})},
      {"pentagram", ShapeDef::Polygon({{0, 1}, {0.59f, -0.81f}, {-0.95f, 0.31f}, {0.95f, 0.31f}, {-0.59f, -0.81f}})},
  };
  // Refusal is a returned 0, which is never a valid id. The body itself is sound, so each refusal
  // is due to the shape.
  for (auto& [what, def] : bad) EXPECT_EQ(w.AddShape(b, def), 0u) << what;
  ShapeDef layer = ShapeDef::Circle(1);
  // Outside the 32 layers, on an otherwise good circle.
  layer.layer = 40;
  EXPECT_EQ(w.AddShape(b, layer), 0u);
  EXPECT_EQ(w.AddShape(12345, ShapeDef::Circle(1)), 0u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Physics:"));
  // None of the refused calls may leave a half-made shape behind on the body.
  EXPECT_TRUE(w.ShapesOf(b).empty());
  BodyDef nanBody;
  nanBody.position = {nan, 0};
  EXPECT_EQ(w.CreateBody(nanBody), 0u);
}

TEST_F(PhysicsWorldTest, PolygonsOfManyCornersAndEitherWinding) {
  // A 16-gon of radius 2 (more corners than one Box2D polygon holds), listed clockwise.
  std::vector<Vector2> ring;
  for (int i = 0; i < 16; ++i) {
    // The negative sign makes the corners run clockwise; AddShape has to accept this winding as
    // well as the other.
    float a = -static_cast<float>(i) * 2.0f * 3.14159265f / 16.0f;
    ring.push_back({2 * std::cos(a), 2 * std::sin(a)});
  }
  BodyDef bd;
  bd.type = BodyType::Static;
  bd.position = {10, 0};
  BodyId b = w.CreateBody(bd);
  ShapeId s = w.AddShape(b, ShapeDef::Polygon(ring));
  ASSERT_NE(s, 0u);
  for (float ang : {0.0f, 0.7f, 1.9f, 3.14159f, 4.4f}) {
    Vector2 dir{std::cos(ang), std::sin(ang)};
    // Starts 5 units from the centre and shoots back at it, so each angle tests another part of
    // the outline, where a badly joined piece would show as a gap.
    Vector2 from = Vector2(10, 0) + dir * 5;
    auto hit = w.Raycast(from, -dir, 10);
    ASSERT_TRUE(hit.has_value()) << ang;
    EXPECT_EQ(hit->shape, s);
    // The outline lies between 2 at a corner and 2 * cos(pi / 16), about 1.96, in the middle of a
    // side. The true distance is therefore 3.0 to 3.04, within the tolerance.
    EXPECT_NEAR(hit->distance, 3.0f, 0.05f) << ang;
  }
  // One shape, one pair: a character inside touches it once, not once per piece.
  auto [cb, me] = Character({10, 0});
  (void)cb;
  w.SetShapeTrigger(s, true);
  w.Step(kDt);
  // Comparing with a one-element vector fails if the pieces of the polygon each report their own
  // Enter.
  EXPECT_EQ(PhasesOf(me, s), std::vector<ContactPhase>{ContactPhase::Enter});
}

// ------------------------------------------------------------------ determinism

// The seeded scene's events and positions hashed over `steps` steps.
uint64_t RunSeededScene(uint32_t seed, int steps) {
  testscene::SeededArena arena(seed);
  uint64_t hash = 1469598103934665603ull;
  // Folds raw bytes into the hash one at a time. The multiplication after each byte makes order
  // count, and unsigned overflow simply wraps, so the result is well defined.
  auto mix = [&](const void* p, size_t n) {
    const auto* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) hash = (hash ^ c[i]) * 1099511628211ull;
  };
  for (int step = 0; step < steps; ++step) {
    arena.Step([&](const ContactEvent& e) {
      // Fields are mixed one by one because a whole struct may contain padding bytes with
      // unspecified contents, which could differ between equal runs.
      mix(&e.phase, sizeof e.phase);
      mix(&e.shapeA, sizeof e.shapeA);
      mix(&e.shapeB, sizeof e.shapeB);
      mix(&e.contactCount, sizeof e.contactCount);
      mix(&e.normal, sizeof e.normal);
    });
    // Positions go in after every step, so a drift that never changes an event still changes the
    // hash. Floats are hashed by their bits, which allows no tolerance at all.
    for (BodyId b : arena.chars) {
      Vector2 p = arena.world.Position(b);
      mix(&p, sizeof p);
    }
    for (BodyId b : arena.projs) {
      Vector2 p = arena.world.Position(b);
      mix(&p, sizeof p);
    }
  }
  return hash;
}

TEST(PhysicsDeterminism, SameSeedSameHashDifferentSeedDifferentHash) {
  const uint64_t a = RunSeededScene(7, 300);
  const uint64_t b = RunSeededScene(7, 300);
  // A third run with another seed guards against a hash that ignores its input, which would make
  // the equality above meaningless.
  const uint64_t c = RunSeededScene(8, 300);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

}  // namespace
}  // namespace eng
