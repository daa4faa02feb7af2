#pragma once
// Planar physics for the match, on Box2D.
//
// The game is played on the X/Z ground plane: every Vector2 here is (game x, game z), which is
// Box2D's (x, y). Angles are Box2D angles in radians (counter-clockwise seen from +Y down onto
// X/Z with x to the right and z up); the component layer converts headings.
//
// Bodies and shapes are addressed by integer ids that are never reused (0 = none); nothing
// outside this file holds a Box2D pointer. A shape is one collider: a circle, a box or a convex
// polygon (more than 8 corners are split into several Box2D fixtures under the same id).
//
// Timing of changes: creating, destroying, enabling, disabling, teleporting and changing the
// type of a body (and adding, removing, enabling a shape or changing its layer or trigger flag)
// asked for while the world steps or while a DeferScope is open (event delivery) are queued and
// applied in the order asked, when the step ends or the outermost scope closes. Getters read the
// current simulation state, so a queued teleport shows only once applied. Velocities apply at once.
//
// Contacts: after every step the world finds the pairs of shapes that touch at the poses the step
// ended with, and compares them with the pairs of the previous step: new pairs enter, kept pairs
// stay, lost pairs exit. A pair where one shape is a trigger is a trigger pair, else a collision
// pair (with contact points and a normal). Events come in a stable order: sorted by the two shape
// ids, then by their enable generation. Disabling or removing a shape (or its body) ends its pairs
// (exits on the next step); enabling it again starts a new generation, so a pooled object returned
// and lent again between two steps still yields exit then enter instead of a stay.
//
// Box2D's contact callbacks are never used to reach game code: the step only simulates; the
// diff runs afterwards, and the caller delivers the events.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/Vector.h"

class b2World;
class b2Body;
class b2Fixture;

namespace eng {

using BodyId = uint32_t;
using ShapeId = uint32_t;

enum class BodyType { Static = 0, Kinematic = 1, Dynamic = 2 };

struct BodyDef {
  BodyType type = BodyType::Dynamic;
  Vector2 position;          // (x, z)
  float angle = 0;           // radians
  Vector2 velocity;          // units per second
  float angularVelocity = 0; // radians per second
  bool fixedRotation = true; // characters and projectiles never spin from contacts
  bool bullet = false;       // fast and thin: swept every step so it cannot pass a thin wall
  bool enabled = true;
  float linearDamping = 0;
  float mass = 0;            // > 0: the body's mass whatever its shapes; 0: from shape density
  uint64_t userData = 0;     // owner's tag, returned as is
};

enum class ShapeKind { Circle = 0, Box = 1, Polygon = 2 };

struct ShapeDef {
  ShapeKind kind = ShapeKind::Circle;
  Vector2 center;                // circle centre or box centre, in body space
  float radius = 0.5f;           // circle
  Vector2 halfSize{0.5f, 0.5f};  // box half width (x) and half depth (z)
  float angle = 0;               // box rotation in body space, radians
  std::vector<Vector2> points;   // convex polygon corners in body space, either winding
  bool isTrigger = false;        // a sensor: reports overlaps, never pushes
  bool enabled = true;
  int layer = 0;                 // Layers index
  float density = 1;
  float friction = 0;
  float restitution = 0;
  uint64_t userData = 0;

  static ShapeDef Circle(float radius, Vector2 center = {}) {
    ShapeDef d;
    d.kind = ShapeKind::Circle;
    d.radius = radius;
    d.center = center;
    return d;
  }
  static ShapeDef Box(Vector2 halfSize, Vector2 center = {}, float angle = 0) {
    ShapeDef d;
    d.kind = ShapeKind::Box;
    d.halfSize = halfSize;
    d.center = center;
    d.angle = angle;
    return d;
  }
  static ShapeDef Polygon(std::vector<Vector2> pts) {
    ShapeDef d;
    d.kind = ShapeKind::Polygon;
    d.points = std::move(pts);
    return d;
  }
};

enum class ContactPhase { Enter = 0, Stay = 1, Exit = 2 };

struct ContactEvent {
  static constexpr int kMaxPoints = 4;

  ContactPhase phase = ContactPhase::Enter;
  bool trigger = false;
  ShapeId shapeA = 0, shapeB = 0;  // shapeA < shapeB
  BodyId bodyA = 0, bodyB = 0;
  // Enable generations of the two shapes for this pair. An exit whose generation differs from the
  // shape's current one (ShapeGeneration) ended because that shape was switched off or pooled.
  uint32_t genA = 0, genB = 0;
  // Collision pairs while touching: number of contact points, the points (world x, z) and the
  // unit normal pointing from B into A (the direction that pushes A away from B). 0 and zero
  // for trigger pairs and exits.
  int contactCount = 0;
  std::array<Vector2, kMaxPoints> points{};
  Vector2 normal;

  // The normal pointing into `receiver` (away from the other shape).
  Vector2 NormalToward(ShapeId receiver) const { return receiver == shapeA ? normal : -normal; }
  ShapeId Other(ShapeId self) const { return self == shapeA ? shapeB : shapeA; }
  BodyId BodyOf(ShapeId s) const { return s == shapeA ? bodyA : bodyB; }
  uint32_t GenOf(ShapeId s) const { return s == shapeA ? genA : genB; }
};

struct WorldRayHit {
  Vector2 point;   // world (x, z)
  Vector2 normal;  // unit surface normal at the hit, facing the ray's origin side
  float distance = 0;
  ShapeId shape = 0;
  BodyId body = 0;
};

struct PhysicsSettings {
  int velocityIterations = 8;
  int positionIterations = 3;
  // Rays longer than this are cut to it (a ray of "infinite" length included).
  float maxRayLength = 10000.0f;
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(PhysicsSettings settings = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // --- bodies ---
  // Returns 0 (and logs) for a non-finite pose or velocity.
  BodyId CreateBody(const BodyDef& def);
  void DestroyBody(BodyId id);  // also removes its shapes
  bool IsAlive(BodyId id) const;
  void SetBodyEnabled(BodyId id, bool enabled);
  bool IsBodyEnabled(BodyId id) const;
  void SetBodyType(BodyId id, BodyType type);
  BodyType GetBodyType(BodyId id) const;
  // Moves at once to the pose (queued while stepping or deferring). Non-finite input is ignored.
  void Teleport(BodyId id, Vector2 position, float angle);
  void Teleport(BodyId id, Vector2 position);
  Vector2 Position(BodyId id) const;
  float Angle(BodyId id) const;
  void SetVelocity(BodyId id, Vector2 velocity);
  Vector2 Velocity(BodyId id) const;
  void SetAngularVelocity(BodyId id, float radiansPerSecond);
  float AngularVelocity(BodyId id) const;
  void SetFixedRotation(BodyId id, bool fixed);
  bool IsFixedRotation(BodyId id) const;
  void SetMass(BodyId id, float mass);  // > 0 fixes the mass; 0 goes back to shape density
  void SetLinearDamping(BodyId id, float damping);
  // Forces act during the next step; impulses change the velocity at once (dynamic bodies only).
  void ApplyForce(BodyId id, Vector2 force);
  void ApplyImpulse(BodyId id, Vector2 impulse);
  float Mass(BodyId id) const;
  void SetBullet(BodyId id, bool bullet);
  // Dynamic or kinematic: the next step moves the body toward `target` as a velocity for that
  // step (so walls and other bodies still stop it), then restores the velocity it had.
  void MoveTo(BodyId id, Vector2 target);
  uint64_t BodyUserData(BodyId id) const;
  const std::vector<ShapeId>& ShapesOf(BodyId id) const;

  // --- shapes ---
  // Returns 0 (and logs) when the body is unknown or the geometry is unusable: non-finite
  // numbers, a radius or half size not above 0.0025, a polygon with fewer than 3 distinct
  // corners, zero area or not convex, or a layer outside 0..31.
  ShapeId AddShape(BodyId body, const ShapeDef& def);
  void RemoveShape(ShapeId id);
  // New outline (kind, centre, radius, half size, angle, corners) for a shape, in body space.
  // The shape keeps its id, its state and its contacts (touching pairs stay). False (and the
  // old outline kept) for an unknown shape or unusable geometry.
  bool SetShapeGeometry(ShapeId id, const ShapeDef& def);
  bool IsShapeAlive(ShapeId id) const;
  // A switched-off shape keeps its place but its filter lets nothing touch it or hit it.
  void SetShapeEnabled(ShapeId id, bool enabled);
  bool IsShapeEnabled(ShapeId id) const;
  void SetShapeTrigger(ShapeId id, bool isTrigger);
  bool IsShapeTrigger(ShapeId id) const;
  void SetShapeLayer(ShapeId id, int layer);
  int ShapeLayer(ShapeId id) const;
  BodyId BodyOfShape(ShapeId id) const;
  uint64_t ShapeUserData(ShapeId id) const;
  uint32_t ShapeGeneration(ShapeId id) const;
  // True when the shape currently takes part in contacts (alive, enabled, body enabled).
  bool IsShapeActive(ShapeId id) const;

  // --- simulation ---
  // One fixed step of `dt` seconds; afterwards Events() holds this step's enter/stay/exit.
  void Step(float dt);
  const std::vector<ContactEvent>& Events() const { return events_; }
  uint64_t StepCount() const { return stepCount_; }

  // Closest solid shape on a layer of `layerMask` along the ray, at most `maxDistance` away.
  // Triggers, switched-off shapes and shapes that contain the origin are not hit. A zero or
  // non-finite direction, or a distance not above 0, hits nothing.
  std::optional<WorldRayHit> Raycast(Vector2 origin, Vector2 direction, float maxDistance,
                                    uint32_t layerMask = 0xFFFFFFFFu) const;
  // Active shapes on a layer of `layerMask` that overlap the circle, sorted by id.
  std::vector<ShapeId> OverlapCircle(Vector2 center, float radius, uint32_t layerMask = 0xFFFFFFFFu,
                                     bool includeTriggers = false) const;

  // --- deferral ---
  // While at least one scope is open, structural changes queue; closing the outermost applies them.
  void BeginDeferral();
  void EndDeferral();
  bool IsDeferring() const { return deferDepth_ > 0 || stepping_; }
  class DeferScope {
   public:
    explicit DeferScope(PhysicsWorld& w) : w_(w) { w_.BeginDeferral(); }
    ~DeferScope() { w_.EndDeferral(); }
    DeferScope(const DeferScope&) = delete;
    DeferScope& operator=(const DeferScope&) = delete;

   private:
    PhysicsWorld& w_;
  };

  size_t BodyCount() const { return bodies_.size(); }

 private:
  struct ShapeRec;
  struct BodyRec;
  struct Filter;
  struct PairKey {
    ShapeId a, b;
    uint32_t genA, genB;
    auto operator<=>(const PairKey&) const = default;
  };
  struct Touch {
    BodyId bodyA = 0, bodyB = 0;
    bool trigger = false;
    int contactCount = 0;
    std::array<Vector2, ContactEvent::kMaxPoints> points{};
    Vector2 normal;
  };
  // The pairs touching after a step, sorted by key, one entry a pair (kept storage: a list is
  // filled in the order found, then sorted and folded).
  struct Touching {
    PairKey key;
    uint32_t seq = 0;  // order found: the first entry of a pair gives its bodies and normal
    Touch touch;
  };
  using TouchList = std::vector<Touching>;
  void addTouch(TouchList& list, const PairKey& k, const Touch& t);
  static void sortAndFold(TouchList& list);

  BodyRec* body(BodyId id);
  const BodyRec* body(BodyId id) const;
  ShapeRec* shape(ShapeId id);
  const ShapeRec* shape(ShapeId id) const;
  void run(std::function<void()> op);
  void flush();

  void applyCreateBody(BodyId id);
  void applyDestroyBody(BodyId id);
  void applyBodyEnabled(BodyId id, bool enabled);
  void applyBodyType(BodyId id, BodyType type);
  void applyTeleport(BodyId id, Vector2 p, float angle);
  void applyAddShape(ShapeId id);
  void applyRemoveShape(ShapeId id);
  void applyShapeGeometry(ShapeId id, const ShapeDef& def);
  void applyShapeEnabled(ShapeId id, bool enabled);
  void applyShapeTrigger(ShapeId id, bool trigger);
  void applyShapeLayer(ShapeId id, int layer);
  void createFixtures(ShapeRec& s, BodyRec& b);
  void applyMass(BodyRec& b);
  void destroyFixtures(ShapeRec& s, BodyRec& b);
  void refilter(ShapeRec& s);
  void refilterAll();
  // The poses of the swept bodies before a step, in body order.
  using SweptPoses = std::vector<std::pair<BodyId, std::pair<Vector2, float>>>;
  void sweepBullets(const SweptPoses& before, TouchList& touching);
  void collectTouching(TouchList& out);
  bool shapesMayTouch(const ShapeRec& a, const ShapeRec& b) const;
  PairKey keyOf(const ShapeRec& a, const ShapeRec& b) const;

  PhysicsSettings settings_;
  std::unique_ptr<Filter> filter_;
  std::unique_ptr<b2World> world_;
  std::map<BodyId, std::unique_ptr<BodyRec>> bodies_;
  std::map<ShapeId, std::unique_ptr<ShapeRec>> shapes_;
  // The same records by id (ids are never reused and grow one by one), for lookups without a
  // tree walk; null where an id has no record.
  std::vector<BodyRec*> bodyIndex_;
  std::vector<ShapeRec*> shapeIndex_;
  std::map<BodyId, Vector2> moveTargets_;
  std::vector<std::function<void()>> queue_, flushOps_;
  // Kept storage of a step (so that a warm step allocates less): the MoveTo velocities to give
  // back and the swept bodies' poses.
  std::vector<std::pair<b2Body*, Vector2>> stepRestore_;
  SweptPoses stepBefore_;
  std::vector<b2Fixture*> sweepFound_;
  TouchList touching_, touchingNext_;
  std::vector<ContactEvent> events_;
  uint32_t nextBody_ = 1, nextShape_ = 1;
  uint32_t layersVersion_ = 0;
  int deferDepth_ = 0;
  bool stepping_ = false;
  bool flushing_ = false;
  uint64_t stepCount_ = 0;
};

}  // namespace eng
