/*
 * Wraps a Box2D world behind numeric body and shape ids and turns its contacts into enter, stay
 * and exit events. A request changes a record kept here at once, while changes that create,
 * destroy or switch Box2D objects go through run(), which executes them directly or queues them
 * for flush(). Records therefore hold two states: what was asked for (def) and what Box2D has now.
 * Step() flushes, runs Box2D, sweeps fast triggers, gathers the touching pairs and compares them
 * with the pairs of the step before to fill events_. Queries read the applied state, so they do
 * not see changes that are still queued.
 */
#include "platform/physics/PhysicsWorld.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/physics/Layers.h"

namespace eng {
namespace {

constexpr float kMinExtent = 0.0025f;  // half of Box2D's linear slop

b2Vec2 B2(Vector2 v) { return {v.x, v.y}; }
Vector2 V2(b2Vec2 v) { return {v.x, v.y}; }
bool Finite(float f) { return std::isfinite(f); }
bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

b2BodyType ToB2(BodyType t) {
  switch (t) {
    case BodyType::Static: return b2_staticBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Dynamic: return b2_dynamicBody;
  }
  return b2_dynamicBody;
}

// Positive when b lies counter-clockwise of a: (1,0) and (0,1) give 1, swapped they give -1.
// CleanConvex relies on this sign for the winding and the convexity test.
float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

// Cleans and checks a convex polygon, returns it counter-clockwise, or empty when unusable.
std::vector<Vector2> CleanConvex(const std::vector<Vector2>& in) {
  std::vector<Vector2> p;
  for (Vector2 v : in) {
    if (!Finite(v)) return {};
    p.push_back(v);
  }
  // Squared because it is compared with sqrMagnitude(): neighbouring corners no further apart than
  // the slop count as one.
  const float weld = b2_linearSlop * b2_linearSlop;
  bool changed = true;
  // Erasing a corner gives its neighbours new edges, so the scan starts again after each removal
  // until a full pass finds nothing or fewer than three corners are left.
  while (changed && p.size() >= 3) {
    changed = false;
    for (size_t i = 0; i < p.size() && p.size() >= 3; ++i) {
      size_t n = p.size();
      Vector2 prev = p[(i + n - 1) % n], cur = p[i], next = p[(i + 1) % n];
      Vector2 e1 = cur - prev, e2 = next - cur;
      bool dup = e2.sqrMagnitude() <= weld;
      bool collinear = std::fabs(Cross(e1, e2)) <= 1e-6f * e1.magnitude() * e2.magnitude();
      if (dup || collinear) {
        // For a duplicate the following corner goes; for a collinear one the corner itself. In
        // (0,0), (1,0), (2,0), (2,2) the edges at (1,0) have cross product 0, so (1,0) is dropped
        // and a triangle remains.
        p.erase(p.begin() + static_cast<std::ptrdiff_t>(dup ? (i + 1) % n : i));
        changed = true;
        break;
      }
    }
  }
  if (p.size() < 3) return {};
  // Twice the signed area: a unit square gives 2 counter-clockwise and -2 clockwise. The negated
  // comparison below also refuses a NaN sum.
  float area2 = 0;
  for (size_t i = 0; i < p.size(); ++i) area2 += Cross(p[i], p[(i + 1) % p.size()]);
  if (!(std::fabs(area2) > 1e-6f)) return {};
  if (area2 < 0) std::reverse(p.begin(), p.end());
  // Convex and simple: every corner lies on the inner side of every edge.
  const size_t n = p.size();
  for (size_t i = 0; i < n; ++i) {
    Vector2 a = p[i], e = p[(i + 1) % n] - a;
    for (size_t j = 0; j < n; ++j) {
      // The edge's own two corners lie on it, so testing them would only measure rounding error.
      if (j == i || j == (i + 1) % n) continue;
      if (Cross(e, p[j] - a) < -1e-6f * e.magnitude()) return {};
    }
  }
  return p;
}

// One convex piece as Box2D takes it. The flag tells which of the two members is filled in; the
// other keeps its defaults.
struct Part {
  bool circle = false;
  b2CircleShape c;
  b2PolygonShape poly;
};

// Box2D shapes for one collider: one part, or a fan of pieces for polygons above 8 corners.
std::vector<Part> BuildParts(const ShapeDef& d) {
  std::vector<Part> parts;
  switch (d.kind) {
    case ShapeKind::Circle: {
      // The comparisons are written negated so that NaN fails them as well. An empty result is how
      // callers learn that the geometry is refused.
      if (!Finite(d.radius) || !(d.radius > kMinExtent) || !Finite(d.center)) return {};
      Part p;
      p.circle = true;
      p.c.m_radius = d.radius;
      p.c.m_p = B2(d.center);
      parts.push_back(p);
      break;
    }
    case ShapeKind::Box: {
      if (!Finite(d.halfSize) || !(d.halfSize.x > kMinExtent) || !(d.halfSize.y > kMinExtent) ||
          !Finite(d.center) || !Finite(d.angle))
        return {};
      Part p;
      p.poly.SetAsBox(d.halfSize.x, d.halfSize.y, B2(d.center), d.angle);
      parts.push_back(p);
      break;
    }
    case ShapeKind::Polygon: {
      std::vector<Vector2> v = CleanConvex(d.points);
      if (v.empty()) return {};
      const size_t n = v.size();
      // Each piece starts at corner 0 and shares one edge with the next, so the fan leaves no gap.
      // With a maximum of 8 and 10 corners, the step is 6: the first piece is corner 0 with 1 to
      // 7, the second is corner 0 with 7 to 9. Up to 8 corners give one piece.
      for (size_t i = 1; i + 1 < n; i += b2_maxPolygonVertices - 2) {
        size_t last = std::min(i + b2_maxPolygonVertices - 2, n - 1);
        b2Vec2 pts[b2_maxPolygonVertices];
        int count = 0;
        pts[count++] = B2(v[0]);
        for (size_t k = i; k <= last; ++k) pts[count++] = B2(v[k]);
        Part p;
        p.poly.Set(pts, count);
        parts.push_back(p);
      }
      break;
    }
  }
  return parts;
}

}  // namespace

// A shape lives in two states: def is what callers asked for last, the on... fields are what the
// fixtures stand for. They differ while changes are queued, and event pairing depends on the
// applied ones.
struct PhysicsWorld::ShapeRec {
  ShapeId id = 0;
  BodyId body = 0;
  ShapeDef def;  // as asked (desired state)
  std::vector<Part> parts;
  std::vector<b2Fixture*> fixtures;
  // State as applied to Box2D.
  bool onEnabled = true;
  bool onTrigger = false;
  int onLayer = 0;
  // Part of the pair key, so a shape switched off and on again between two steps yields an exit
  // and a new enter rather than a stay.
  uint32_t gen = 0;  // enable generation: grows whenever the shape stops taking part
  // Set as soon as removal is asked for; the record itself stays until the queued removal runs, so
  // operations queued before it still find something to look at.
  bool doomed = false;
};

struct PhysicsWorld::BodyRec {
  BodyId id = 0;
  BodyDef def;  // creation pose; desired enabled and type
  // Null until applyCreateBody has run; methods that touch Box2D must check it, because the id is
  // handed out earlier.
  b2Body* b = nullptr;
  std::vector<ShapeId> shapes;
  bool doomed = false;
};

// Replaces Box2D's own category and mask test. Fixtures carry the shape id rather than a pointer,
// so one whose record is gone is looked up as null and does not collide.
struct PhysicsWorld::Filter : b2ContactFilter {
  PhysicsWorld* w = nullptr;
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    const ShapeRec* a = w->shape(static_cast<ShapeId>(fa->GetUserData().pointer));
    const ShapeRec* b = w->shape(static_cast<ShapeId>(fb->GetUserData().pointer));
    return a && b && w->shapesMayTouch(*a, *b);
  }
};

PhysicsWorld::PhysicsWorld(PhysicsSettings settings) : settings_(settings) {
  world_ = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
  // Bodies that fell asleep would be left out of Box2D's contact updates; with sleeping off, pairs
  // at rest are treated like moving ones.
  world_->SetAllowSleeping(false);
  world_->SetContinuousPhysics(true);
  filter_ = std::make_unique<Filter>();
  filter_->w = this;
  world_->SetContactFilter(filter_.get());
  // Starting from the current version keeps the first step from refiltering unless the table
  // changed in between.
  layersVersion_ = Layers::Version();
}

PhysicsWorld::~PhysicsWorld() {
  world_.reset();  // before the filter it points at
}

namespace {
// Sets (or clears) the entry of an id in an id-indexed table.
template <typename T>
void SetIndexed(std::vector<T*>& table, uint32_t id, T* value) {
  if (id >= table.size()) {
    if (!value) return;
    // Grows at least to double so that rising ids do not resize each time: a table of 8 asked for
    // id 8 becomes 16. Clearing an id past the end returns above without growing.
    table.resize(std::max<size_t>(id + 1, table.size() * 2), nullptr);
  }
  table[id] = value;
}
template <typename T>
T* Indexed(const std::vector<T*>& table, uint32_t id) {
  return id < table.size() ? table[id] : nullptr;
}
}  // namespace

PhysicsWorld::BodyRec* PhysicsWorld::body(BodyId id) { return Indexed(bodyIndex_, id); }
const PhysicsWorld::BodyRec* PhysicsWorld::body(BodyId id) const { return Indexed(bodyIndex_, id); }
PhysicsWorld::ShapeRec* PhysicsWorld::shape(ShapeId id) { return Indexed(shapeIndex_, id); }
const PhysicsWorld::ShapeRec* PhysicsWorld::shape(ShapeId id) const { return Indexed(shapeIndex_, id); }

// Gate for changes to Box2D's structure. Operations requested while a flush is running are queued
// too, so they take effect after the ones already waiting and order of request is kept.
void PhysicsWorld::run(std::function<void()> op) {
  if (IsDeferring() || flushing_) {
    queue_.push_back(std::move(op));
    return;
  }
  op();
}

void PhysicsWorld::flush() {
  // An operation that leads back here must not start a second pass over the list being applied.
  if (flushing_) return;
  flushing_ = true;
  // Two kept lists take turns: the one being applied, and the one new requests queue on.
  std::vector<std::function<void()>>& ops = flushOps_;
  // An operation may queue more work. That lands on queue_, never on the list being iterated, so
  // the loop's iterators stay valid, and the outer loop repeats until nothing new has arrived.
  while (!queue_.empty()) {
    ops.clear();
    ops.swap(queue_);
    for (auto& op : ops) op();
  }
  // Drops the captured data of the last batch now, while clear() keeps the capacity for the next
  // one.
  ops.clear();
  flushing_ = false;
}

void PhysicsWorld::BeginDeferral() { ++deferDepth_; }

// Deferrals nest; the outermost end applies the queue. Inside a step it is left alone, as Step
// flushes when it is done. An end without a begin is ignored.
void PhysicsWorld::EndDeferral() {
  if (deferDepth_ <= 0) return;
  if (--deferDepth_ == 0 && !stepping_) flush();
}

// ---------------------------------------------------------------- bodies

BodyId PhysicsWorld::CreateBody(const BodyDef& def) {
  if (!Finite(def.position) || !Finite(def.angle) || !Finite(def.velocity) || !Finite(def.angularVelocity) ||
      !Finite(def.linearDamping) || !Finite(def.mass)) {
    Log::Error("Physics: body with a non-finite pose or velocity refused");
    return 0;
  }
  // The id and record exist at once, even when Box2D's body has to wait, so callers can add shapes
  // to the body or set its velocity straight away.
  BodyId id = nextBody_++;
  auto rec = std::make_unique<BodyRec>();
  rec->id = id;
  rec->def = def;
  SetIndexed(bodyIndex_, id, rec.get());
  bodies_[id] = std::move(rec);
  run([this, id] { applyCreateBody(id); });
  return id;
}

void PhysicsWorld::applyCreateBody(BodyId id) {
  BodyRec* r = body(id);
  // Nothing to make if the body was destroyed while its creation was queued, or if it exists
  // already.
  if (!r || r->doomed || r->b) return;
  // Read from def now rather than captured at the request, so a velocity, mass or rotation setting
  // made while the creation was queued is included.
  b2BodyDef bd;
  bd.type = ToB2(r->def.type);
  bd.position = B2(r->def.position);
  bd.angle = r->def.angle;
  bd.linearVelocity = B2(r->def.velocity);
  bd.angularVelocity = r->def.angularVelocity;
  bd.fixedRotation = r->def.fixedRotation;
  bd.bullet = r->def.bullet;
  bd.enabled = r->def.enabled;
  bd.allowSleep = false;
  bd.awake = true;
  bd.linearDamping = r->def.linearDamping;
  bd.userData.pointer = id;
  r->b = world_->CreateBody(&bd);
  applyMass(*r);
}

// Box2D derives the mass from the shapes whenever they or the type change; a fixed mass goes back on.
void PhysicsWorld::applyMass(BodyRec& r) {
  // Box2D gives mass only to dynamic bodies; the fixed value stays in def and is applied when the
  // type becomes dynamic.
  if (!r.b || r.b->GetType() != b2_dynamicBody) return;
  if (r.def.mass > 0) {
    b2MassData md;
    md.mass = r.def.mass;
    md.center = b2Vec2(0, 0);
    // Inertia does not follow the outline: half the mass, as for a disc of radius 1, so mass 4
    // gives 2. The mass centre is placed at the body's origin even when the shapes are off to one
    // side.
    md.I = r.def.mass * 0.5f;
    r.b->SetMassData(&md);
  } else {
    r.b->ResetMassData();
  }
}

void PhysicsWorld::DestroyBody(BodyId id) {
  BodyRec* r = body(id);
  if (!r || r->doomed) return;
  // Body and shapes count as gone from here on for IsAlive, the setters and the contact filter,
  // although Box2D may keep them until the queue is applied.
  r->doomed = true;
  for (ShapeId s : r->shapes)
    if (ShapeRec* sr = shape(s)) sr->doomed = true;
  moveTargets_.erase(id);
  run([this, id] { applyDestroyBody(id); });
}

void PhysicsWorld::applyDestroyBody(BodyId id) {
  BodyRec* r = body(id);
  if (!r) return;
  if (r->b) world_->DestroyBody(r->b);  // also its fixtures and contacts
  // Box2D has just freed the fixtures, so the pointers in these shape records are dangling and the
  // records must go before anything uses them. Shapes taken off by RemoveShape are no longer in
  // this list; their own operation was queued earlier and has already run.
  for (ShapeId s : r->shapes) {
    SetIndexed<ShapeRec>(shapeIndex_, s, nullptr);
    shapes_.erase(s);
  }
  SetIndexed<BodyRec>(bodyIndex_, id, nullptr);
  bodies_.erase(id);
}

bool PhysicsWorld::IsAlive(BodyId id) const {
  const BodyRec* r = body(id);
  return r && !r->doomed;
}

void PhysicsWorld::SetBodyEnabled(BodyId id, bool enabled) {
  BodyRec* r = body(id);
  if (!r || r->doomed) return;
  r->def.enabled = enabled;
  // The operation carries its value instead of reading def. Off and on within one deferral then
  // really pass through off, which raises the generations; reading def would see on twice and do
  // nothing.
  run([this, id, enabled] { applyBodyEnabled(id, enabled); });
}

void PhysicsWorld::applyBodyEnabled(BodyId id, bool enabled) {
  BodyRec* r = body(id);
  if (!r || r->doomed || !r->b || r->b->IsEnabled() == enabled) return;
  if (!enabled) {
    // Ends the contacts of the body's shapes: with a new generation their old pair keys cannot
    // match again, even if the body is enabled before the next step.
    for (ShapeId s : r->shapes)
      if (ShapeRec* sr = shape(s)) ++sr->gen;
    moveTargets_.erase(id);
  }
  r->b->SetEnabled(enabled);
}

// Answers with the requested state, which can run ahead of Box2D; IsShapeActive answers with the
// applied one.
bool PhysicsWorld::IsBodyEnabled(BodyId id) const {
  const BodyRec* r = body(id);
  return r && !r->doomed && r->def.enabled;
}

void PhysicsWorld::SetBodyType(BodyId id, BodyType type) {
  BodyRec* r = body(id);
  if (!r || r->doomed) return;
  r->def.type = type;
  run([this, id, type] { applyBodyType(id, type); });
}

void PhysicsWorld::applyBodyType(BodyId id, BodyType type) {
  BodyRec* r = body(id);
  if (!r || r->doomed || !r->b) return;
  if (r->b->GetType() != ToB2(type)) r->b->SetType(ToB2(type));
  // SetType makes Box2D recompute the mass from the fixtures, so a fixed mass has to be put back
  // afterwards.
  applyMass(*r);
  r->b->SetAwake(true);
}

BodyType PhysicsWorld::GetBodyType(BodyId id) const {
  const BodyRec* r = body(id);
  return r ? r->def.type : BodyType::Static;
}

void PhysicsWorld::Teleport(BodyId id, Vector2 position, float angle) {
  BodyRec* r = body(id);
  if (!r || r->doomed || !Finite(position) || !Finite(angle)) return;
  // At once when nothing is deferred (no queued call is made for it).
  if (!IsDeferring() && !flushing_) {
    applyTeleport(id, position, angle);
    return;
  }
  run([this, id, position, angle] { applyTeleport(id, position, angle); });
}

// The angle is read at the time of this call, not when a queued teleport is applied.
void PhysicsWorld::Teleport(BodyId id, Vector2 position) { Teleport(id, position, Angle(id)); }

void PhysicsWorld::applyTeleport(BodyId id, Vector2 p, float angle) {
  BodyRec* r = body(id);
  if (!r || r->doomed || !r->b) return;
  // Only the pose changes; linear and angular velocity carry on from the new place.
  r->b->SetTransform(B2(p), angle);
  r->b->SetAwake(true);
}

Vector2 PhysicsWorld::Position(BodyId id) const {
  const BodyRec* r = body(id);
  if (!r) return {};
  // Before Box2D's body exists the creation pose is the answer. A queued teleport does not show
  // here until it has been applied.
  return r->b ? V2(r->b->GetPosition()) : r->def.position;
}

float PhysicsWorld::Angle(BodyId id) const {
  const BodyRec* r = body(id);
  if (!r) return 0;
  return r->b ? r->b->GetAngle() : r->def.angle;
}

void PhysicsWorld::SetVelocity(BodyId id, Vector2 v) {
  BodyRec* r = body(id);
  if (!r || r->doomed || !Finite(v)) return;
  // Velocity does not alter Box2D's structure, so it bypasses the queue. Without a body yet, it
  // goes into def, from which applyCreateBody takes it.
  if (r->b) {
    r->b->SetLinearVelocity(B2(v));
  } else {
    r->def.velocity = v;
  }
}

Vector2 PhysicsWorld::Velocity(BodyId id) const {
  const BodyRec* r = body(id);
  if (!r) return {};
  return r->b ? V2(r->b->GetLinearVelocity()) : r->def.velocity;
}

void PhysicsWorld::SetAngularVelocity(BodyId id, float w) {
  BodyRec* r = body(id);
  if (!r || r->doomed || !Finite(w)) return;
  if (r->b) {
    r->b->SetAngularVelocity(w);
  } else {
    r->def.angularVelocity = w;
  }
}

float PhysicsWorld::AngularVelocity(BodyId id) const {
  const BodyRec* r = body(id);
  if (!r) return 0;
  return r->b ? r->b->GetAngularVelocity() : r->def.angularVelocity;
}

void PhysicsWorld::SetFixedRotation(BodyId id, bool fixed) {
  BodyRec* r = body(id);
  if (!r || r->doomed) return;
  r->def.fixedRotation = fixed;
  if (r->b) r->b->SetFixedRotation(fixed);
}

bool PhysicsWorld::IsFixedRotation(BodyId id) const {
  const BodyRec* r = body(id);
  return r && r->def.fixedRotation;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
  BodyRec* r = body(id);
  // Zero is allowed and means that the mass follows from the shapes' density again.
  if (!r || r->doomed || !Finite(mass) || mass < 0) return;
  r->def.mass = mass;
  applyMass(*r);
}

float PhysicsWorld::Mass(BodyId id) const {
  const BodyRec* r = body(id);
  if (!r) return 0;
  // Box2D reports 0 for static and kinematic bodies, whatever fixed mass is stored in def.
  return r->b ? r->b->GetMass() : r->def.mass;
}

void PhysicsWorld::SetLinearDamping(BodyId id, float damping) {
  BodyRec* r = body(id);
  if (!r || r->doomed || !Finite(damping) || damping < 0) return;
  r->def.linearDamping = damping;
  if (r->b) r->b->SetLinearDamping(damping);
}

void PhysicsWorld::ApplyForce(BodyId id, Vector2 force) {
  BodyRec* r = body(id);
  // A force on a body that is still waiting for its creation is dropped, not stored. Otherwise it
  // acts at the mass centre, so it causes no turning, and works during the next world step.
  if (!r || r->doomed || !r->b || !Finite(force)) return;
  r->b->ApplyForceToCenter(B2(force), true);
}

void PhysicsWorld::ApplyImpulse(BodyId id, Vector2 impulse) {
  BodyRec* r = body(id);
  if (!r || r->doomed || !r->b || !Finite(impulse)) return;
  // Changes the velocity at once by impulse divided by mass: 6 on a mass of 2 adds 3 units per
  // second.
  r->b->ApplyLinearImpulseToCenter(B2(impulse), true);
}

void PhysicsWorld::SetBullet(BodyId id, bool bullet) {
  BodyRec* r = body(id);
  if (!r || r->doomed) return;
  // Kept in def as well because Step reads it there to choose the bodies whose triggers are swept.
  r->def.bullet = bullet;
  if (r->b) r->b->SetBullet(bullet);
}

void PhysicsWorld::MoveTo(BodyId id, Vector2 target) {
  BodyRec* r = body(id);
  if (!r || r->doomed || !Finite(target)) return;
  // Only noted here; the next step with a valid dt uses it up. A second call before then replaces
  // the first target.
  moveTargets_[id] = target;
}

uint64_t PhysicsWorld::BodyUserData(BodyId id) const {
  const BodyRec* r = body(id);
  return r ? r->def.userData : 0;
}

const std::vector<ShapeId>& PhysicsWorld::ShapesOf(BodyId id) const {
  static const std::vector<ShapeId> kNone;
  const BodyRec* r = body(id);
  // The reference leads into the body's own list, which AddShape and RemoveShape change at once,
  // even during a deferral. Copy it before a loop that does either.
  return r ? r->shapes : kNone;
}

// ---------------------------------------------------------------- shapes

ShapeId PhysicsWorld::AddShape(BodyId bodyId, const ShapeDef& def) {
  BodyRec* r = body(bodyId);
  if (!r || r->doomed) {
    Log::Error("Physics: shape for an unknown body refused");
    return 0;
  }
  if (def.layer < 0 || def.layer >= Layers::kMaxLayers || !Finite(def.density) || !Finite(def.friction) ||
      !Finite(def.restitution) || def.density < 0) {
    Log::Error("Physics: shape with an invalid layer or material refused");
    return 0;
  }
  // Built before an id is taken, so refused geometry leaves no record behind.
  std::vector<Part> parts = BuildParts(def);
  if (parts.empty()) {
    Log::Error("Physics: shape with unusable geometry refused");
    return 0;
  }
  ShapeId id = nextShape_++;
  auto rec = std::make_unique<ShapeRec>();
  rec->id = id;
  rec->body = bodyId;
  rec->def = def;
  rec->parts = std::move(parts);
  SetIndexed(shapeIndex_, id, rec.get());
  shapes_[id] = std::move(rec);
  // Listed at once, so destroying the body also takes a shape whose fixtures were never made.
  r->shapes.push_back(id);
  run([this, id] { applyAddShape(id); });
  return id;
}

// Needs an existing Box2D body and an empty fixture list. It copies the requested state into the
// applied one, which applyShapeGeometry has to work around.
void PhysicsWorld::createFixtures(ShapeRec& s, BodyRec& b) {
  s.onEnabled = s.def.enabled;
  s.onTrigger = s.def.isTrigger;
  s.onLayer = s.def.layer;
  for (Part& p : s.parts) {
    b2FixtureDef fd;
    fd.shape = p.circle ? static_cast<const b2Shape*>(&p.c) : static_cast<const b2Shape*>(&p.poly);
    fd.density = s.def.density;
    fd.friction = s.def.friction;
    fd.restitution = s.def.restitution;
    fd.isSensor = s.onTrigger;
    fd.userData.pointer = s.id;
    b2Fixture* f = b.b->CreateFixture(&fd);
    s.fixtures.push_back(f);
  }
  // Adding fixtures with density makes Box2D recompute the body's mass, which would override a
  // fixed one.
  applyMass(b);
}

void PhysicsWorld::destroyFixtures(ShapeRec& s, BodyRec& b) {
  for (b2Fixture* f : s.fixtures) b.b->DestroyFixture(f);
  s.fixtures.clear();
  applyMass(b);
}

void PhysicsWorld::applyAddShape(ShapeId id) {
  ShapeRec* s = shape(id);
  if (!s || s->doomed || !s->fixtures.empty()) return;
  BodyRec* b = body(s->body);
  if (!b || b->doomed || !b->b) return;
  createFixtures(*s, *b);
}

bool PhysicsWorld::SetShapeGeometry(ShapeId id, const ShapeDef& def) {
  ShapeRec* s = shape(id);
  if (!s || s->doomed) return false;
  // Checked now so that the caller gets an answer at once and the old outline survives a refusal.
  // The parts are built again when the operation runs.
  if (BuildParts(def).empty()) {
    Log::Error("Physics: new shape geometry unusable; the old one stays");
    return false;
  }
  // Only the geometry is taken over; layer, flags, material and user data in the passed definition
  // are ignored.
  s->def.kind = def.kind;
  s->def.center = def.center;
  s->def.radius = def.radius;
  s->def.halfSize = def.halfSize;
  s->def.angle = def.angle;
  s->def.points = def.points;
  run([this, id, def] { applyShapeGeometry(id, def); });
  return true;
}

void PhysicsWorld::applyShapeGeometry(ShapeId id, const ShapeDef& def) {
  ShapeRec* s = shape(id);
  if (!s || s->doomed) return;
  std::vector<Part> parts = BuildParts(def);
  BodyRec* b = body(s->body);
  if (!b || b->doomed || !b->b || s->fixtures.empty()) {
    s->parts = parts;  // not in the world yet: the pending add uses them
    return;
  }
  // Same shape, same contacts: the state applied so far (and the generation) stays.
  const bool enabled = s->onEnabled, trigger = s->onTrigger;
  const int layer = s->onLayer;
  for (b2Fixture* f : s->fixtures) b->b->DestroyFixture(f);
  s->fixtures.clear();
  s->parts = parts;
  // createFixtures copies def into the applied state, so def briefly holds the applied values. Say
  // a trigger switch is queued behind this: def already says trigger, and copying it would make
  // applyShapeTrigger find nothing to do and leave the generation unchanged, so the pair would
  // stay instead of exiting and entering.
  const bool wantEnabled = s->def.enabled, wantTrigger = s->def.isTrigger;
  const int wantLayer = s->def.layer;
  s->def.enabled = enabled;
  s->def.isTrigger = trigger;
  s->def.layer = layer;
  createFixtures(*s, *b);
  s->def.enabled = wantEnabled;
  s->def.isTrigger = wantTrigger;
  s->def.layer = wantLayer;
}

void PhysicsWorld::RemoveShape(ShapeId id) {
  ShapeRec* s = shape(id);
  if (!s || s->doomed) return;
  s->doomed = true;
  // Leaves the body's list now, so a later DestroyBody does not handle the same shape a second
  // time.
  if (BodyRec* b = body(s->body)) std::erase(b->shapes, id);
  run([this, id] { applyRemoveShape(id); });
}

void PhysicsWorld::applyRemoveShape(ShapeId id) {
  ShapeRec* s = shape(id);
  if (!s) return;
  BodyRec* b = body(s->body);
  if (b && b->b) destroyFixtures(*s, *b);
  SetIndexed<ShapeRec>(shapeIndex_, id, nullptr);
  shapes_.erase(id);
}

bool PhysicsWorld::IsShapeAlive(ShapeId id) const {
  const ShapeRec* s = shape(id);
  return s && !s->doomed;
}

void PhysicsWorld::SetShapeEnabled(ShapeId id, bool enabled) {
  ShapeRec* s = shape(id);
  if (!s || s->doomed) return;
  s->def.enabled = enabled;
  run([this, id, enabled] { applyShapeEnabled(id, enabled); });
}

// The fixtures stay in Box2D when a shape is disabled; the contact filter and the queries reject
// it by onEnabled. Without fixtures there is nothing to do, as createFixtures will read the flag
// from def.
void PhysicsWorld::applyShapeEnabled(ShapeId id, bool enabled) {
  ShapeRec* s = shape(id);
  if (!s || s->doomed || s->fixtures.empty() || s->onEnabled == enabled) return;
  s->onEnabled = enabled;
  if (!enabled) ++s->gen;
  refilter(*s);
}

bool PhysicsWorld::IsShapeEnabled(ShapeId id) const {
  const ShapeRec* s = shape(id);
  return s && !s->doomed && s->def.enabled;
}

void PhysicsWorld::SetShapeTrigger(ShapeId id, bool isTrigger) {
  ShapeRec* s = shape(id);
  if (!s || s->doomed) return;
  s->def.isTrigger = isTrigger;
  run([this, id, isTrigger] { applyShapeTrigger(id, isTrigger); });
}

void PhysicsWorld::applyShapeTrigger(ShapeId id, bool trigger) {
  ShapeRec* s = shape(id);
  if (!s || s->doomed || s->fixtures.empty() || s->onTrigger == trigger) return;
  s->onTrigger = trigger;
  ++s->gen;  // a trigger pair and a collision pair are different contacts
  for (b2Fixture* f : s->fixtures) f->SetSensor(trigger);
  refilter(*s);
}

bool PhysicsWorld::IsShapeTrigger(ShapeId id) const {
  const ShapeRec* s = shape(id);
  return s && s->def.isTrigger;
}

void PhysicsWorld::SetShapeLayer(ShapeId id, int layer) {
  ShapeRec* s = shape(id);
  if (!s || s->doomed || layer < 0 || layer >= Layers::kMaxLayers) return;
  s->def.layer = layer;
  run([this, id, layer] { applyShapeLayer(id, layer); });
}

void PhysicsWorld::applyShapeLayer(ShapeId id, int layer) {
  ShapeRec* s = shape(id);
  if (!s || s->doomed || s->fixtures.empty() || s->onLayer == layer) return;
  // The generation stays: a pair that may touch under both layers goes on as a stay, and one that
  // no longer may ends with an exit because shapesMayTouch rejects it.
  s->onLayer = layer;
  refilter(*s);
}

int PhysicsWorld::ShapeLayer(ShapeId id) const {
  const ShapeRec* s = shape(id);
  return s ? s->def.layer : -1;
}

BodyId PhysicsWorld::BodyOfShape(ShapeId id) const {
  const ShapeRec* s = shape(id);
  return s ? s->body : 0;
}

uint64_t PhysicsWorld::ShapeUserData(ShapeId id) const {
  const ShapeRec* s = shape(id);
  return s ? s->def.userData : 0;
}

uint32_t PhysicsWorld::ShapeGeneration(ShapeId id) const {
  const ShapeRec* s = shape(id);
  // Comparing this with the generation in an event tells whether the shape has stopped taking
  // part, or changed its trigger flag, since the event was made.
  return s ? s->gen : 0;
}

bool PhysicsWorld::IsShapeActive(ShapeId id) const {
  const ShapeRec* s = shape(id);
  if (!s || s->doomed || !s->onEnabled || s->fixtures.empty()) return false;
  const BodyRec* b = body(s->body);
  return b && !b->doomed && b->b && b->b->IsEnabled();
}

// Box2D's filter bits are 16 wide, so layers are matched by the contact filter below; a change
// of layer, of the enabled flag or of the table only has Box2D look at the shape's pairs again.
void PhysicsWorld::refilter(ShapeRec& s) {
  // Box2D marks the existing contacts for a new filter check and looks for new pairs; both happen
  // in the next world step, not here.
  for (b2Fixture* fx : s.fixtures) fx->Refilter();
}

void PhysicsWorld::refilterAll() {
  for (auto& [id, s] : shapes_)
    if (!s->fixtures.empty()) refilter(*s);
}

bool PhysicsWorld::shapesMayTouch(const ShapeRec& a, const ShapeRec& b) const {
  // The one rule shared by the contact filter, the contact collection and the trigger sweep. It
  // reads the applied state, and shapes on the same body never meet.
  return !a.doomed && !b.doomed && a.onEnabled && b.onEnabled && a.body != b.body &&
         Layers::GetCollision(a.onLayer, b.onLayer);
}


// ---------------------------------------------------------------- step and contacts

PhysicsWorld::PairKey PhysicsWorld::keyOf(const ShapeRec& a, const ShapeRec& b) const {
  // The lower id comes first and each generation moves with its id, so both argument orders give
  // one key: shape 7 at generation 2 and shape 3 at generation 0 become {3, 7, 0, 2}.
  return a.id < b.id ? PairKey{a.id, b.id, a.gen, b.gen} : PairKey{b.id, a.id, b.gen, a.gen};
}

void PhysicsWorld::Step(float dt) {
  // Events last until the next call, even one whose dt is refused below. Such a call still applies
  // the queue but keeps the touching pairs, so it causes no exits.
  events_.clear();
  flush();
  if (!(dt > 0) || !std::isfinite(dt)) return;
  stepping_ = true;
  // Box2D asks the filter only when told to, so a changed layer table would otherwise not reach
  // pairs that already have contacts.
  if (layersVersion_ != Layers::Version()) {
    refilterAll();
    layersVersion_ = Layers::Version();
  }

  // MoveTo: this step's velocity carries the body to its target; its own velocity comes back after.
  std::vector<std::pair<b2Body*, Vector2>>& restore = stepRestore_;
  restore.clear();
  for (auto& [id, target] : moveTargets_) {
    BodyRec* r = body(id);
    // A target for a body that cannot move now is dropped, since the whole list is cleared after
    // the loop.
    if (!r || r->doomed || !r->b || !r->b->IsEnabled() || r->b->GetType() == b2_staticBody) continue;
    restore.emplace_back(r->b, V2(r->b->GetLinearVelocity()));
    b2Vec2 p = r->b->GetPosition();
    // Going from x = 2 to 2.5 with dt = 0.02 needs 25 units per second. Moving by velocity rather
    // than by SetTransform lets walls stop the body.
    r->b->SetLinearVelocity(b2Vec2((target.x - p.x) / dt, (target.y - p.y) / dt));
  }
  moveTargets_.clear();

  // Poses of swept bodies before the step.
  SweptPoses& before = stepBefore_;
  before.clear();
  for (auto& [id, r] : bodies_) {
    if (r->doomed || !r->b || !r->def.bullet || !r->b->IsEnabled() || r->b->GetType() == b2_staticBody) continue;
    before.push_back({id, {V2(r->b->GetPosition()), r->b->GetAngle()}});
  }

  world_->Step(dt, settings_.velocityIterations, settings_.positionIterations);

  // Puts back the velocity from before the move, which also discards any change that collisions
  // made to it in this step.
  for (auto& [b, v] : restore) b->SetLinearVelocity(B2(v));

  TouchList& now = touchingNext_;
  now.clear();
  // The sweep comes first because it may move bodies back, and the collection must test the
  // corrected poses.
  sweepBullets(before, now);
  collectTouching(now);
  sortAndFold(now);

  // Diff against the previous step, both lists in key order.
  auto pit = touching_.begin();
  auto nit = now.begin();
  auto emit = [&](ContactPhase phase, const PairKey& k, const Touch& t) {
    ContactEvent e;
    e.phase = phase;
    e.trigger = t.trigger;
    e.shapeA = k.a;
    e.shapeB = k.b;
    e.bodyA = t.bodyA;
    e.bodyB = t.bodyB;
    e.genA = k.genA;
    e.genB = k.genB;
    // An exit carries the touch of the previous step, which still names the bodies even if a shape
    // is gone; its points and normal are outdated and stay out.
    if (phase != ContactPhase::Exit && !t.trigger) {
      e.contactCount = t.contactCount;
      e.points = t.points;
      e.normal = t.normal;
    }
    events_.push_back(e);
  };
  // A merge of two sorted lists. With old pairs (1,2), (1,4) and new pairs (1,4), (3,5) it emits
  // exit, stay, enter. A pair whose generation grew has two different keys and so gives both an
  // exit and an enter in this step.
  while (pit != touching_.end() || nit != now.end()) {
    if (nit == now.end() || (pit != touching_.end() && pit->key < nit->key)) {
      emit(ContactPhase::Exit, pit->key, pit->touch);
      ++pit;
    } else if (pit == touching_.end() || nit->key < pit->key) {
      emit(ContactPhase::Enter, nit->key, nit->touch);
      ++nit;
    } else {
      emit(ContactPhase::Stay, nit->key, nit->touch);
      ++pit;
      ++nit;
    }
  }
  // This step's pairs become the next comparison's old list, and the old storage is reused for the
  // next collection.
  touching_.swap(now);
  ++stepCount_;
  stepping_ = false;
  // Runs after the events are complete. Within an outer deferral the queue waits for EndDeferral
  // or the next step.
  if (deferDepth_ == 0) flush();
}

void PhysicsWorld::addTouch(TouchList& list, const PairKey& k, const Touch& t) {
  // The position is stored because std::sort does not keep equal keys in order; with it, folding
  // has a fixed first entry.
  list.push_back({k, static_cast<uint32_t>(list.size()), t});
}

// Sorts by pair and folds the entries of one pair into its first: that one keeps its bodies,
// trigger flag and normal, the later ones add their points (up to the most an event holds).
void PhysicsWorld::sortAndFold(TouchList& list) {
  std::sort(list.begin(), list.end(), [](const Touching& a, const Touching& b) {
    return a.key != b.key ? a.key < b.key : a.seq < b.seq;
  });
  // Number of entries kept so far, packed at the front. Keys A, A, B end with out = 2: the first A
  // with the points of both, then B. Several entries per pair arise when a polygon was split into
  // parts.
  size_t out = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (out > 0 && list[out - 1].key == list[i].key) {
      Touch& t = list[out - 1].touch;
      const Touch& more = list[i].touch;
      for (int p = 0; p < more.contactCount && t.contactCount < ContactEvent::kMaxPoints; ++p)
        t.points[t.contactCount++] = more.points[p];
      continue;
    }
    if (out != i) list[out] = list[i];
    ++out;
  }
  list.resize(out);
}

// Box2D's contact list holds pairs whose bounding boxes meet, and its touching flags date from
// before the bodies moved. Each pair is therefore tested again at the poses it has now.
void PhysicsWorld::collectTouching(TouchList& out) {
  for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext()) {
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    ShapeRec* sa = shape(static_cast<ShapeId>(fa->GetUserData().pointer));
    ShapeRec* sb = shape(static_cast<ShapeId>(fb->GetUserData().pointer));
    if (!sa || !sb || !shapesMayTouch(*sa, *sb)) continue;
    b2Body* ba = fa->GetBody();
    b2Body* bb = fb->GetBody();
    if (!ba->IsEnabled() || !bb->IsEnabled()) continue;
    const b2Transform& xa = ba->GetTransform();
    const b2Transform& xb = bb->GetTransform();
    const bool trigger = fa->IsSensor() || fb->IsSensor();
    b2WorldManifold wm;
    int points = 0;
    if (trigger) {
      // Box2D computes no manifold for sensors, so a trigger pair gets a plain overlap test and
      // reports no points.
      if (!b2TestOverlap(fa->GetShape(), c->GetChildIndexA(), fb->GetShape(), c->GetChildIndexB(), xa, xb)) continue;
    } else {
      b2Manifold m;
      c->Evaluate(&m, xa, xb);
      if (m.pointCount <= 0) continue;
      wm.Initialize(&m, xa, fa->GetShape()->m_radius, xb, fb->GetShape()->m_radius);
      points = m.pointCount;
    }
    // Same order as keyOf, so bodyA belongs to the shape with the lower id whichever fixture Box2D
    // put first.
    const bool swap = sa->id > sb->id;
    Touch t;
    t.bodyA = swap ? sb->body : sa->body;
    t.bodyB = swap ? sa->body : sb->body;
    t.trigger = trigger;
    // Box2D's normal points from its fixture A to B; ours points from B into A.
    if (points > 0) t.normal = swap ? V2(wm.normal) : -V2(wm.normal);
    for (int i = 0; i < points && t.contactCount < ContactEvent::kMaxPoints; ++i)
      t.points[t.contactCount++] = V2(wm.points[i]);
    addTouch(out, keyOf(*sa, *sb), t);
  }
}

// A trigger moving fast enough to cross a thin solid within one step is caught here: its shape is
// cast along the step's travel; when it would have passed through a solid it is put back where it
// first touches that solid (just inside), so the contact is reported and the game can react.
void PhysicsWorld::sweepBullets(const SweptPoses& before, TouchList& touching) {
  struct Query : b2QueryCallback {
    explicit Query(std::vector<b2Fixture*>& f) : found(f) {}
    std::vector<b2Fixture*>& found;
    bool ReportFixture(b2Fixture* f) override {
      found.push_back(f);
      return true;
    }
  };
  // Box2D's continuous collision leaves sensors out, hence this separate sweep; solid shapes of
  // the same bodies are left to Box2D.
  Query q(sweepFound_);  // one result list for every query (kept storage)
  for (auto& [id, pose] : before) {
    BodyRec* r = body(id);
    if (!r || !r->b || !r->b->IsEnabled()) continue;
    const b2Vec2 p1 = r->b->GetPosition();
    const b2Vec2 d = p1 - B2(pose.first);
    const float len = d.Length();
    // Too short a way to jump over anything, and it keeps len from being zero in the division
    // below.
    if (!(len > b2_linearSlop)) continue;
    b2Transform x0(B2(pose.first), b2Rot(pose.second));
    const b2Transform x1 = r->b->GetTransform();
    // Cast results lie between 0 and 1, so 2 stands for nothing found yet.
    float bestLambda = 2.0f;
    ShapeRec* bestSelf = nullptr;
    ShapeRec* bestOther = nullptr;
    for (ShapeId sid : r->shapes) {
      ShapeRec* s = shape(sid);
      if (!s || s->doomed || !s->onTrigger || !s->onEnabled) continue;
      for (b2Fixture* f : s->fixtures) {
        b2AABB a0, a1;
        f->GetShape()->ComputeAABB(&a0, x0, 0);
        f->GetShape()->ComputeAABB(&a1, x1, 0);
        b2AABB box;
        // Covers the shape at both ends of its travel, and so the way between them; the exact cast
        // below thins out these candidates.
        box.Combine(a0, a1);
        q.found.clear();
        world_->QueryAABB(&q, box);
        for (b2Fixture* g : q.found) {
          if (g->IsSensor() || g->GetBody() == r->b) continue;
          ShapeRec* o = shape(static_cast<ShapeId>(g->GetUserData().pointer));
          if (!o || !shapesMayTouch(*s, *o)) continue;
          // Box2D makes no contact unless one side is dynamic; the sweep keeps to that rule so a
          // fast trigger meets nothing a slow one would not.
          if (r->b->GetType() != b2_dynamicBody && g->GetBody()->GetType() != b2_dynamicBody) continue;
          const b2Transform& xg = g->GetBody()->GetTransform();
          for (int32 child = 0; child < g->GetShape()->GetChildCount(); ++child) {
            b2ShapeCastInput in;
            in.proxyA.Set(g->GetShape(), child);
            in.proxyB.Set(f->GetShape(), 0);
            in.transformA = xg;
            // The cast starts at the old pose and only shifts by d, so turning during the step is
            // not followed.
            in.transformB = x0;
            in.translationB = d;
            b2ShapeCastOutput outCast;
            if (!b2ShapeCast(&outCast, &in) || outCast.lambda >= bestLambda) continue;
            // Overlap at the end pose is found by collectTouching, and the body need not be moved
            // back for it.
            if (b2TestOverlap(g->GetShape(), child, f->GetShape(), 0, xg, x1)) continue;  // reached anyway
            bestLambda = outCast.lambda;
            bestSelf = s;
            bestOther = o;
          }
        }
      }
    }
    if (!bestOther || bestLambda > 1.0f) continue;
    // Just inside the first solid crossed: a little past the touching point along the travel.
    const float extra = std::min(2.0f * b2_linearSlop, len * (1.0f - bestLambda)) / len;
    const b2Vec2 p = B2(pose.first) + (bestLambda + extra) * d;
    r->b->SetTransform(p, r->b->GetAngle());
    // Entered by hand, since Box2D may have no contact for a body that was just moved back. If
    // collectTouching finds the pair too, sortAndFold merges them.
    Touch t;
    const bool swap = bestSelf->id > bestOther->id;
    t.bodyA = swap ? bestOther->body : bestSelf->body;
    t.bodyB = swap ? bestSelf->body : bestOther->body;
    t.trigger = true;
    addTouch(touching, keyOf(*bestSelf, *bestOther), t);
  }
}

// ---------------------------------------------------------------- queries

std::optional<WorldRayHit> PhysicsWorld::Raycast(Vector2 origin, Vector2 direction, float maxDistance,
                                                uint32_t layerMask) const {
  // An infinite distance is accepted because the length is capped below, which also keeps the
  // ray's end finite.
  if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance) || !(maxDistance > 0)) return std::nullopt;
  const float dl = direction.magnitude();
  if (!(dl > 1e-6f) || !std::isfinite(dl)) return std::nullopt;
  const float len = std::min(maxDistance, settings_.maxRayLength);
  const Vector2 dir = direction / dl;
  const b2Vec2 p1 = B2(origin);
  const b2Vec2 p2 = B2(origin + dir * len);

  struct Cb : b2RayCastCallback {
    const PhysicsWorld* w = nullptr;
    uint32_t mask = 0;
    b2Vec2 origin;
    float best = 2.0f;
    ShapeId bestShape = 0;
    BodyId bestBody = 0;
    b2Vec2 point, normal;
    float ReportFixture(b2Fixture* f, const b2Vec2& pt, const b2Vec2& n, float fraction) override {
      const ShapeRec* s = w->shape(static_cast<ShapeId>(f->GetUserData().pointer));
      // Returning -1 tells Box2D to go on as if the fixture were not there.
      if (!s || s->doomed || !s->onEnabled || f->IsSensor()) return -1.0f;
      // Bit n of the mask admits layer n: a mask of 8 admits layer 3 alone.
      if (!((mask >> s->onLayer) & 1u)) return -1.0f;
      if (f->TestPoint(origin)) return -1.0f;  // the ray starts inside this shape
      // Box2D reports fixtures in tree order, not by distance, so the nearest is kept here; among
      // reported hits at the same fraction the lower shape id wins.
      if (fraction < best || (fraction == best && s->id < bestShape)) {
        best = fraction;
        bestShape = s->id;
        bestBody = s->body;
        point = pt;
        normal = n;
      }
      // Shortens the ray to this hit, so fixtures further away need not be reported.
      return fraction;
    }
  } cb;
  cb.w = this;
  cb.mask = layerMask;
  cb.origin = p1;
  world_->RayCast(&cb, p1, p2);
  if (!cb.bestShape) return std::nullopt;
  WorldRayHit h;
  h.point = V2(cb.point);
  h.normal = V2(cb.normal);
  // The fraction refers to the capped ray: 0.2 of a length of 50 is 10 units.
  h.distance = cb.best * len;
  h.shape = cb.bestShape;
  h.body = cb.bestBody;
  return h;
}

std::vector<ShapeId> PhysicsWorld::OverlapCircle(Vector2 center, float radius, uint32_t layerMask,
                                                 bool includeTriggers) const {
  std::vector<ShapeId> out;
  if (!Finite(center) || !Finite(radius) || !(radius > 0)) return out;
  struct Query : b2QueryCallback {
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* f) override {
      found.push_back(f);
      return true;
    }
  } q;
  b2AABB box;
  box.lowerBound = b2Vec2(center.x - radius, center.y - radius);
  box.upperBound = b2Vec2(center.x + radius, center.y + radius);
  // A coarse search by bounding box; the loop below does the exact test, so a shape near a corner
  // of the square but outside the circle is dropped.
  world_->QueryAABB(&q, box);
  b2CircleShape probe;
  probe.m_radius = radius;
  b2Transform xc(B2(center), b2Rot(0));
  for (b2Fixture* f : q.found) {
    const ShapeRec* s = shape(static_cast<ShapeId>(f->GetUserData().pointer));
    // Checking the applied state also leaves out disabled or doomed shapes whose fixtures are
    // still in Box2D.
    if (!s || !IsShapeActive(s->id) || (!includeTriggers && f->IsSensor())) continue;
    if (!((layerMask >> s->onLayer) & 1u)) continue;
    const b2Transform& xf = f->GetBody()->GetTransform();
    bool hit = false;
    for (int32 child = 0; child < f->GetShape()->GetChildCount() && !hit; ++child)
      hit = b2TestOverlap(&probe, 0, f->GetShape(), child, xc, xf);
    if (hit) out.push_back(s->id);
  }
  // Gives a stable order and brings equal ids together, which unique() needs: a polygon split into
  // parts can be found once per part.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace eng
