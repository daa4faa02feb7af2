/*
 * Ties game objects to a flat physics world: colliders and rigidbodies become shapes and bodies on
 * the X/Z plane, and height stays with the transforms. Each fixed step copies moved transforms
 * into the world, steps it, writes poses back, then reports contacts to behaviours. Components
 * build their shapes and bodies on demand and remember the generation of the system that holds
 * them, so ids from a replaced system are dropped rather than used. World angles run opposite to
 * yaw, which is why signs flip wherever the two meet.
 */
#include "platform/physics/Physics.h"

#include <cmath>
#include <exception>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace eng {
namespace {

constexpr float kPi = 3.14159265358979f;

// The one live system. Hooks and components refer to it by generation number instead of by
// pointer, so a stale reference finds nothing rather than a destroyed system.
std::unique_ptr<PhysicsSystem> gSystem;
// Starts at 1 because 0 means "never attached" to IfCurrent.
uint32_t gNextGen = 1;

// Splits a 64-bit user data key back into an id: the low half is the first member, the high half
// the second. Key 0x0000000500000007 gives {7, 5}.
ObjectId FromKey(uint64_t key) { return ObjectId{static_cast<uint32_t>(key & 0xFFFFFFFFu), static_cast<uint32_t>(key >> 32)}; }

// Stored references go through ids and this lookup, so an object destroyed in the meantime shows
// up as null; callers must test the result.
template <typename T>
T* LookupAs(ObjectId id) {
  return ObjectCast<T>(ObjectTable::Lookup(id));
}

// Heading of a rotation: radians about +Y, 0 facing +Z, positive toward +X.
float YawRadians(Quaternion q) {
  Vector3 f = q * Vector3::forward();
  // Looking straight up or down leaves no heading, and atan2 on the rounding noise would give a
  // random one, so this case counts as 0.
  if (std::fabs(f.x) < 1e-12f && std::fabs(f.z) < 1e-12f) return 0;
  return std::atan2(f.x, f.z);
}

// Local (x, z) to world (x, z) for a pose with world angle `a` (counter-clockwise on X/Z).
Vector2 Rotate(Vector2 v, float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Moves a body-space shape by an offset and turn (a collider on a child of its Rigidbody).
ShapeDef Placed(ShapeDef d, Vector2 offset, float angle) {
  // The exact test covers a collider that sits right on its body, where no arithmetic is needed.
  if (offset == Vector2() && angle == 0) return d;
  // Turn first, then shift: the centre is relative to the collider, the offset to the body. Centre
  // (1, 0), a quarter turn and offset (0, 2) give (0, 1) + (0, 2) = (0, 3).
  d.center = Rotate(d.center, angle) + offset;
  d.angle += angle;
  for (Vector2& p : d.points) p = Rotate(p, angle) + offset;
  return d;
}

template <typename F>
void Guarded(Component* c, const char* hook, F&& f) {
  CallHook(c, hook, std::forward<F>(f));
}

Vector2 XZ(Vector3 v) { return {v.x, v.z}; }
// Signs are dropped, so a mirrored object (scale -1) keeps positive sizes and a polygon keeps its
// winding. The result's y is the Z scale.
Vector2 PlanarScale(const Transform* t) {
  Vector3 s = t->lossyScale();
  return {std::fabs(s.x), std::fabs(s.z)};
}

}  // namespace

// Yaw grows from +Z toward +X, world angles from +X toward +Z, hence the minus sign. Yaw 90 gives
// about -1.571, and Rotate by that sends local +Z (0, 1) to (1, 0), which is +X.
float YawToWorldAngle(float yawDegrees) { return -yawDegrees * kPi / 180.0f; }
float WorldAngleToYaw(float angleRadians) { return -angleRadians * 180.0f / kPi; }

// ============================================================ system

PhysicsSystem::PhysicsSystem() = default;

PhysicsSystem::~PhysicsSystem() {
  // The stored engine pointer is only compared, not dereferenced, as that engine may be gone by
  // now; the hook is removed through the current engine once both prove to be the same.
  if (!retired_ && hook_ && Engine::Current() == engine_) Engine::Current()->RemoveHook(hook_);
}

// Returns the system of the current engine and builds a new one when there is none, when the old
// one has retired or when the engine has changed. A reference kept across an engine change
// dangles, so fetch it anew each time.
PhysicsSystem& PhysicsSystem::Get() {
  Engine* e = Engine::Current();
  if (!gSystem || gSystem->retired_ || gSystem->engine_ != e) {
    gSystem.reset();
    std::unique_ptr<PhysicsSystem> s(new PhysicsSystem());
    s->gen_ = gNextGen++;
    s->engine_ = e;
    const uint32_t gen = s->gen_;
    if (e) {
      // The lambda captures the generation, not the system, so a hook that outlives its system
      // does nothing. Without an engine no hook exists, and nothing here steps the world by
      // itself.
      s->hook_ = e->AddHook(EnginePhase::FixedStep, [gen] {
        if (gSystem && gSystem->gen_ == gen && !gSystem->retired_) gSystem->FixedStep(Time::fixedDeltaTime());
      });
      // Objects torn down with the engine still find this system; the next engine gets a new one.
      e->AddHook(EnginePhase::Shutdown, [gen] {
        if (gSystem && gSystem->gen_ == gen) gSystem->retired_ = true;
      });
    }
    gSystem = std::move(s);
  }
  return *gSystem;
}

// Unlike Get, this never creates a system and does not look at retired_, so components destroyed
// during engine shutdown can still release their shapes and bodies.
PhysicsSystem* PhysicsSystem::IfCurrent(uint32_t gen) {
  return gen != 0 && gSystem && gSystem->gen_ == gen ? gSystem.get() : nullptr;
}

// Starts a fresh record for the body, replacing an old one; the owner is held by id because it may
// be destroyed first.
void PhysicsSystem::Track(BodyId body, Component* owner) {
  Tracked t;
  t.owner = owner->id();
  tracked_[body] = t;
}

void PhysicsSystem::Untrack(BodyId body) { tracked_.erase(body); }

// The order matters: game moves must enter before the step, and poses must be written back before
// handlers run, so that handlers see transforms as they are after the step. What handlers move is
// picked up by the next syncIn.
void PhysicsSystem::FixedStep(float dt) {
  syncIn();
  world_.Step(dt);
  syncOut();
  deliver();
}

// Transforms moved by game code since the last step move their bodies (a teleport); layer changes
// of objects reach their shapes.
void PhysicsSystem::syncIn() {
  for (auto& [body, t] : tracked_) {
    Component* owner = LookupAs<Component>(t.owner);
    // An inactive owner keeps its old lastPos, so a move made while it was inactive still counts
    // as a teleport on the first step after it returns.
    if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) continue;
    Transform* tr = owner->transform();
    const Vector3 p = tr->position();
    const float yaw = YawRadians(tr->rotation());
    // Compared exactly, which works because syncOut records the values read back from the
    // transform. Height is left out: moving an object only up or down does not disturb its body.
    if (!t.synced || p.x != t.lastPos.x || p.z != t.lastPos.z || yaw != t.lastYaw) {
      world_.Teleport(body, XZ(p), -yaw);
      t.synced = true;
    }
    t.lastPos = p;
    t.lastYaw = yaw;
    // (Neither a layer change nor a new outline adds or removes shapes of the body.)
    for (ShapeId s : world_.ShapesOf(body)) {
      Collider* c = LookupAs<Collider>(FromKey(world_.ShapeUserData(s)));
      if (!c || !c->gameObject()) continue;
      // Compared first so that an unchanged layer does not touch the shape on every step.
      if (world_.ShapeLayer(s) != c->gameObject()->layer()) world_.SetShapeLayer(s, c->gameObject()->layer());
      // A collider on a child that moved under its body follows it.
      c->followBody(world_);
    }
  }
}

// Moving bodies write their pose back to their transforms (height kept).
void PhysicsSystem::syncOut() {
  for (auto& [body, t] : tracked_) {
    // Static bodies are driven by their transforms alone; kinematic ones are written back like
    // dynamic ones.
    if (world_.GetBodyType(body) == BodyType::Static || !world_.IsBodyEnabled(body)) continue;
    Rigidbody* rb = LookupAs<Rigidbody>(t.owner);
    if (!rb || !rb->gameObject() || !rb->gameObject()->activeInHierarchy()) continue;
    Transform* tr = rb->transform();
    const Vector2 p = world_.Position(body);
    const Vector3 old = tr->position();
    if (old.x != p.x || old.z != p.y) tr->SetPosition({p.x, old.y, p.y});
    // Writes a pure yaw, so pitch and roll of a freely turning body's object are lost. With fixed
    // rotation the transform keeps its own rotation.
    if (!world_.IsFixedRotation(body)) tr->SetRotation(Quaternion::Euler(0, WorldAngleToYaw(world_.Angle(body)), 0));
    // Read back from the transform, not taken from the world: the trip through Euler angles and
    // parent transforms rounds, and the difference would look like a game move to the next syncIn
    // and teleport the body.
    t.lastPos = tr->position();
    t.lastYaw = YawRadians(tr->rotation());
    t.synced = true;
  }
}

// Reports the last step's contacts to the behaviours on both sides. A handler may itself trigger a
// delivery, which must not overwrite the lists this one is still walking.
void PhysicsSystem::deliver() {
  // The kept storage, or (for a delivery inside a handler's) storage of this call's own.
  std::vector<ContactEvent> ownEvents;
  std::vector<Behaviour*> ownHandlers;
  Collision ownCollision;
  const bool nested = delivering_;
  std::vector<ContactEvent>& events = nested ? ownEvents : deliverEvents_;
  std::vector<Behaviour*>& handlers = nested ? ownHandlers : deliverHandlers_;
  Collision& col = nested ? ownCollision : deliverCollision_;
  delivering_ = true;
  // Restores the flag on every way out, an exception included; a nested call puts back true, the
  // outermost false.
  struct Done {
    bool& flag;
    bool was;
    ~Done() { flag = was; }
  } done{delivering_, nested};
  // A copy, since a handler that steps the world again would change the world's own list during
  // the loop.
  events.assign(world_.Events().begin(), world_.Events().end());
  PhysicsWorld::DeferScope scope(world_);
  // Looks in shapeOwners_ and not in the shape's user data, because an exit may concern a shape
  // that has already been removed from the world.
  auto colliderOf = [&](ShapeId s) -> Collider* {
    auto it = shapeOwners_.find(s);
    return it == shapeOwners_.end() ? nullptr : LookupAs<Collider>(it->second);
  };
  for (const ContactEvent& e : events) {
    Collider* ca = colliderOf(e.shapeA);
    Collider* cb = colliderOf(e.shapeB);
    if (!ca || !cb) continue;  // one side is gone for good: nobody to report it to
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? ca : cb;
      Collider* other = side == 0 ? cb : ca;
      const ShapeId selfShape = side == 0 ? e.shapeA : e.shapeB;
      // Leaves both sides: once either collider is dead, neither gets the rest of this event.
      if (!self->alive() || !other->alive()) break;
      // A contact that ended because this side was switched off or pooled is not reported to it,
      // even when it is active again by now (lent anew).
      if (e.phase == ContactPhase::Exit && e.GenOf(selfShape) != world_.ShapeGeneration(selfShape)) continue;
      // The collider's object, and its Rigidbody's object when that is a parent.
      GameObject* targets[2] = {self->gameObject(), nullptr};
      // A collider on a child reports to its own object first, then to the object holding the
      // Rigidbody. When both are the same object the second slot stays null, so its behaviours are
      // not called twice.
      if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->gameObject() != targets[0]) targets[1] = rb->gameObject();
      // The same Collision is refilled for each side of each event, so a handler must copy what it
      // wants to keep beyond the call.
      col.collider = nullptr;
      col.gameObject = nullptr;
      col.transform = nullptr;
      col.rigidbody = nullptr;
      col.relativeVelocity = {};
      col.contactCount = 0;
      col.contacts.clear();
      if (!e.trigger) {
        col.collider = other;
        col.gameObject = other->gameObject();
        col.transform = other->transform();
        col.rigidbody = other->attachedRigidbody();
        // Velocity of the other body minus that of this one, read after the step has run and not
        // at the moment of contact.
        const Vector2 vo = world_.Velocity(e.BodyOf(e.Other(selfShape)));
        const Vector2 vs = world_.Velocity(e.BodyOf(selfShape));
        col.relativeVelocity = {vo.x - vs.x, 0, vo.y - vs.y};
        col.contactCount = e.contactCount;
        const Vector2 n = e.NormalToward(selfShape);
        // The world knows no height, so contact points borrow that of this collider's object.
        const float y = self->transform()->position().y;
        for (int i = 0; i < e.contactCount; ++i)
          col.contacts.push_back({{e.points[i].x, y, e.points[i].y}, {n.x, 0, n.y}, self, other});
      }
      for (GameObject* go : targets) {
        if (!go) continue;
        // The id is taken before any handler runs, since `go` itself may be destroyed by one.
        const ObjectId goId = go->id();
        handlers.clear();
        go->GetComponents<Behaviour>(handlers);
        for (Behaviour* b : handlers) {
          // A handler may deactivate or destroy the object, or the other collider, meanwhile.
          GameObject* live = LookupAs<GameObject>(goId);
          if (!live || !live->activeInHierarchy() || !other->alive()) break;
          // One dead behaviour is skipped while the rest of the object's behaviours still get the
          // call.
          if (!b->alive()) continue;
          if (e.trigger) {
            switch (e.phase) {
              case ContactPhase::Enter: Guarded(b, "OnTriggerEnter", [&] { b->OnTriggerEnter(*other); }); break;
              case ContactPhase::Stay: Guarded(b, "OnTriggerStay", [&] { b->OnTriggerStay(*other); }); break;
              case ContactPhase::Exit: Guarded(b, "OnTriggerExit", [&] { b->OnTriggerExit(*other); }); break;
            }
          } else {
            switch (e.phase) {
              case ContactPhase::Enter: Guarded(b, "OnCollisionEnter", [&] { b->OnCollisionEnter(col); }); break;
              case ContactPhase::Stay: Guarded(b, "OnCollisionStay", [&] { b->OnCollisionStay(col); }); break;
              case ContactPhase::Exit: Guarded(b, "OnCollisionExit", [&] { b->OnCollisionExit(col); }); break;
            }
          }
        }
      }
    }
  }
  // Shapes removed before this step have had their exits now.
  for (ShapeId s : purgeNext_) shapeOwners_.erase(s);
  // Two lists delay the erasing by one delivery. A shape removed inside a handler goes to
  // purgeLater_, moves to purgeNext_ here, has its exit reported by the next delivery and is
  // erased at the end of that one. The clear below drops the entries just erased.
  purgeNext_.swap(purgeLater_);
  purgeLater_.clear();
}

void PhysicsSystem::NoteShape(ShapeId s, Collider* c) { shapeOwners_[s] = c->id(); }
void PhysicsSystem::ForgetShape(ShapeId s) { purgeLater_.push_back(s); }

// ============================================================ colliders

Rigidbody* Collider::attachedRigidbody() const {
  return gameObject() ? gameObject()->GetComponentInParent<Rigidbody>() : nullptr;
}

// Makes sure the collider has a live shape in the current system: on the body of the Rigidbody at
// or above it, else on a static body of its own. Does nothing when the shape already exists, so
// changed dimensions need Rebuild.
void Collider::ensureShape() {
  PhysicsSystem& sys = PhysicsSystem::Get();
  PhysicsWorld& w = sys.world();
  if (sysGen_ == sys.generation() && shape_ && w.IsShapeAlive(shape_)) return;
  // Ids count only within the world that gave them; in a new world the same number could name
  // another collider's shape.
  if (sysGen_ != sys.generation()) {
    shape_ = 0;
    ownBody_ = 0;
    onBody_ = 0;
  }
  sysGen_ = sys.generation();
  Transform* tr = transform();
  ShapeDef def = MakeShape(PlanarScale(tr));
  def.isTrigger = isTrigger_;
  def.layer = gameObject()->layer();
  // Only the component's own switch goes here; whether the object is active is carried by the
  // body's enabled state.
  def.enabled = enabled();
  // This key leads from a shape back to its collider in syncIn and in the queries.
  def.userData = id().key();
  BodyId body = 0;
  if (Rigidbody* rb = attachedRigidbody()) {
    // The body may not exist yet, as a collider can be enabled before its Rigidbody.
    body = rb->ensureBody();
    onChild_ = rb->gameObject() != gameObject();
    if (onChild_) {
      childPlacement(*rb, placedOffset_, placedAngle_);
      def = Placed(def, placedOffset_, placedAngle_);
    }
  } else {
    if (!ownBody_ || !w.IsAlive(ownBody_)) {
      BodyDef bd;
      bd.type = BodyType::Static;
      bd.position = XZ(tr->position());
      bd.angle = -YawRadians(tr->rotation());
      bd.enabled = gameObject()->activeInHierarchy();
      bd.userData = id().key();
      ownBody_ = w.CreateBody(bd);
      // Tracked so that moving the object later teleports its static body too.
      if (ownBody_) sys.Track(ownBody_, this);
    }
    body = ownBody_;
  }
  if (!body) return;
  shape_ = w.AddShape(body, def);
  onBody_ = body;
  if (shape_) {
    sys.NoteShape(shape_, this);
  } else {
    Log::Error("Collider on '" + gameObject()->Path() + "' has an unusable shape");
  }
}

// Pose of this collider in the body's own frame: the world difference turned back by the body's
// angle. A body at (10, 0) with yaw 90 and a child at (12, 0) differ by (2, 0), which becomes (0,
// 2), two units ahead. Parent scale is already in the difference.
void Collider::childPlacement(const Rigidbody& rb, Vector2& offset, float& angle) const {
  const Transform* tr = transform();
  const Transform* rt = rb.transform();
  const float a = -YawRadians(rt->rotation());
  offset = Rotate(XZ(tr->position()) - XZ(rt->position()), -a);
  angle = -YawRadians(tr->rotation()) - a;
}

void Collider::followBody(PhysicsWorld& w) {
  if (!onChild_ || !shape_) return;
  Rigidbody* rb = attachedRigidbody();
  if (!rb) return;
  Vector2 offset;
  float angle = 0;
  childPlacement(*rb, offset, angle);
  // Transform arithmetic leaves rounding noise: only a real move rebuilds the outline.
  constexpr float kEps = 1e-5f;
  // Measured against the placement last applied, not last seen, so slow movement adds up until it
  // passes the tolerance.
  if (std::fabs(offset.x - placedOffset_.x) < kEps && std::fabs(offset.y - placedOffset_.y) < kEps &&
      std::fabs(angle - placedAngle_) < kEps)
    return;
  ShapeDef def = MakeShape(PlanarScale(transform()));
  if (w.SetShapeGeometry(shape_, Placed(def, offset, angle))) {
    placedOffset_ = offset;
    placedAngle_ = angle;
  }
}

// Gives up the shape and the own static body, if any. When their system has been replaced they
// went with it, and only the ids are cleared.
void Collider::releaseShape() {
  PhysicsSystem* sys = PhysicsSystem::IfCurrent(sysGen_);
  if (sys) {
    if (shape_) {
      sys->world().RemoveShape(shape_);
      // The shape's owner stays known for a while so that its exit contacts can still be
      // delivered.
      sys->ForgetShape(shape_);
    }
    if (ownBody_) {
      sys->Untrack(ownBody_);
      sys->world().DestroyBody(ownBody_);
    }
  }
  shape_ = 0;
  ownBody_ = 0;
  onBody_ = 0;
}

// An inactive collider is left without a shape; OnEnable then builds one from the current values.
void Collider::Rebuild() {
  releaseShape();
  if (isActiveAndEnabled()) ensureShape();
}

void Collider::OnEnable() {
  ensureShape();
  PhysicsWorld& w = PhysicsSystem::Get().world();
  // ensureShape returns early for a shape kept through a disable, so it has to be switched on
  // explicitly.
  if (shape_) w.SetShapeEnabled(shape_, true);
  if (ownBody_) w.SetBodyEnabled(ownBody_, true);
}

void Collider::OnDisable() {
  PhysicsSystem* sys = PhysicsSystem::IfCurrent(sysGen_);
  if (!sys) return;
  if (shape_) sys->world().SetShapeEnabled(shape_, false);
  // With just the component off, disabling the shape is enough; the own body follows the object's
  // active state. A Rigidbody's body is left to the Rigidbody.
  if (ownBody_ && !gameObject()->activeInHierarchy()) sys->world().SetBodyEnabled(ownBody_, false);
}

void Collider::OnDestroy() { releaseShape(); }

void Collider::SetTrigger(bool on) {
  if (isTrigger_ == on) return;
  isTrigger_ = on;
  if (PhysicsSystem* sys = PhysicsSystem::IfCurrent(sysGen_); sys && shape_) sys->world().SetShapeTrigger(shape_, on);
}

void Collider::SetCenter(Vector3 c) {
  center_ = c;
  if (shape_) Rebuild();
}

// Works from the transform, not the body, so it includes moves the world has not seen yet.
std::vector<Vector2> Collider::WorldFootprint() const {
  std::vector<Vector2> out = LocalOutline();
  const Transform* tr = transform();
  const float a = -YawRadians(tr->rotation());
  const Vector2 p = XZ(tr->position());
  for (Vector2& v : out) v = Rotate(v, a) + p;
  return out;
}

void CircleCollider::SetRadius(float r) {
  radius_ = r;
  if (shapeId()) Rebuild();
}

ShapeDef CircleCollider::MakeShape(Vector2 scale) const {
  // A circle cannot become an ellipse, so the larger scale wins: radius 0.5 at scale (2, 3) gives
  // 1.5. The centre still scales per axis.
  return ShapeDef::Circle(radius_ * std::max(scale.x, scale.y), {center().x * scale.x, center().z * scale.y});
}

std::vector<Vector2> CircleCollider::LocalOutline() const {
  const Vector2 s = PlanarScale(transform());
  // The middle of a 16-gon's edge lies at cos(pi/16), about 0.981, of its corner distance.
  // Dividing by that puts the corners about 2% further out, so that the edges just touch the
  // circle.
  const float r = radius_ * std::max(s.x, s.y) / std::cos(kPi / 16);  // the 16-gon holds the circle
  const Vector2 c{center().x * s.x, center().z * s.y};
  std::vector<Vector2> out;
  for (int i = 0; i < 16; ++i) {
    const float a = static_cast<float>(i) * 2 * kPi / 16;
    out.push_back(c + Vector2(std::cos(a), std::sin(a)) * r);
  }
  return out;
}

void BoxCollider::SetSize(Vector3 s) {
  size_ = s;
  if (shapeId()) Rebuild();
}

ShapeDef BoxCollider::MakeShape(Vector2 scale) const {
  // Half extents on the plane; size_.y plays no part. Size (2, 5, 4) at planar scale (1, 2) gives
  // (1, 4).
  return ShapeDef::Box({size_.x * 0.5f * scale.x, size_.z * 0.5f * scale.y}, {center().x * scale.x, center().z * scale.y});
}

std::vector<Vector2> BoxCollider::LocalOutline() const {
  const Vector2 s = PlanarScale(transform());
  const Vector2 c{center().x * s.x, center().z * s.y};
  const float hx = size_.x * 0.5f * s.x, hz = size_.z * 0.5f * s.y;
  return {c + Vector2(-hx, -hz), c + Vector2(hx, -hz), c + Vector2(hx, hz), c + Vector2(-hx, hz)};
}

void PolygonCollider::SetPoints(std::vector<Vector2> pts) {
  points_ = std::move(pts);
  if (shapeId()) Rebuild();
}

ShapeDef PolygonCollider::MakeShape(Vector2 scale) const {
  std::vector<Vector2> pts;
  // The points' y is the local Z. The centre is added before scaling, so it scales along with the
  // outline.
  for (Vector2 p : points_) pts.push_back({(p.x + center().x) * scale.x, (p.y + center().z) * scale.y});
  return ShapeDef::Polygon(std::move(pts));
}

std::vector<Vector2> PolygonCollider::LocalOutline() const {
  return MakeShape(PlanarScale(transform())).points;
}

// ============================================================ rigidbody

BodyId Rigidbody::ensureBody() {
  PhysicsSystem& sys = PhysicsSystem::Get();
  PhysicsWorld& w = sys.world();
  if (sysGen_ == sys.generation() && body_ && w.IsAlive(body_)) return body_;
  sysGen_ = sys.generation();
  Transform* tr = transform();
  BodyDef bd;
  bd.type = isKinematic_ ? BodyType::Kinematic : BodyType::Dynamic;
  bd.position = XZ(tr->position());
  bd.angle = -YawRadians(tr->rotation());
  bd.fixedRotation = freezeRotation();
  // Every mode other than Discrete has the same effect on the body.
  bd.bullet = detection_ != CollisionDetectionMode::Discrete;
  bd.linearDamping = drag_;
  bd.mass = mass_;
  // A setter may create the body while the object is inactive; it then starts disabled and
  // OnEnable switches it on.
  bd.enabled = gameObject()->activeInHierarchy();
  bd.userData = id().key();
  // body_ and sysGen_ must be set before the loop below: Rebuild leads through ensureShape back
  // into this method, which then returns at once. The attachedRigidbody test leaves colliders
  // under a nested Rigidbody with their own body.
  body_ = w.CreateBody(bd);
  if (body_) sys.Track(body_, this);
  // Colliders made before this body (static until now) move onto it.
  for (Collider* c : GetComponentsInChildren<Collider>(true))
    if (c->shape_ && c->onBody_ != body_ && c->attachedRigidbody() == this) c->Rebuild();
  return body_;
}

void Rigidbody::OnEnable() {
  ensureBody();
  PhysicsSystem::Get().world().SetBodyEnabled(body_, true);
}

void Rigidbody::OnDisable() {
  if (PhysicsSystem* sys = PhysicsSystem::IfCurrent(sysGen_)) sys->world().SetBodyEnabled(body_, false);
}

void Rigidbody::OnDestroy() {
  PhysicsSystem* sys = PhysicsSystem::IfCurrent(sysGen_);
  if (!sys) return;
  sys->Untrack(body_);
  // The shapes must be listed while the body still exists.
  for (ShapeId s : sys->world().ShapesOf(body_)) sys->ForgetShape(s);
  sys->world().DestroyBody(body_);
  body_ = 0;
  // Colliders that were on it become static ones of their own.
  if (gameObject())
    for (Collider* c : gameObject()->GetComponentsInChildren<Collider>(true)) {
      // Cleared by hand because the shape went with the body; otherwise Rebuild would release the
      // same id again.
      c->shape_ = 0;
      c->onBody_ = 0;
      if (c->isActiveAndEnabled()) c->Rebuild();
    }
}

void Rigidbody::SetKinematic(bool on) {
  isKinematic_ = on;
  if (PhysicsSystem* sys = PhysicsSystem::IfCurrent(sysGen_))
    sys->world().SetBodyType(body_, on ? BodyType::Kinematic : BodyType::Dynamic);
}

// Reading never creates a body: without one in the current system the result is zero. The setters
// below do create it.
Vector3 Rigidbody::velocity() const {
  PhysicsSystem* sys = PhysicsSystem::IfCurrent(sysGen_);
  if (!sys) return {};
  Vector2 v = sys->world().Velocity(body_);
  return {v.x, 0, v.y};
}

void Rigidbody::SetVelocity(Vector3 v) { PhysicsSystem::Get().world().SetVelocity(ensureBody(), XZ(v)); }

Vector3 Rigidbody::angularVelocity() const {
  PhysicsSystem* sys = PhysicsSystem::IfCurrent(sysGen_);
  // Yaw and world angle turn opposite ways: 2 rad/s in the world reads as y = -2 here.
  return sys ? Vector3(0, -sys->world().AngularVelocity(body_), 0) : Vector3();
}

void Rigidbody::SetAngularVelocity(Vector3 w) { PhysicsSystem::Get().world().SetAngularVelocity(ensureBody(), -w.y); }

void Rigidbody::MovePosition(Vector3 p) { PhysicsSystem::Get().world().MoveTo(ensureBody(), XZ(p)); }

// X and Z come from the body, so a transform moved by game code shows here only after the next
// syncIn.
Vector3 Rigidbody::position() const {
  PhysicsSystem* sys = PhysicsSystem::IfCurrent(sysGen_);
  const Vector3 t = transform()->position();
  if (!sys) return t;
  const Vector2 p = sys->world().Position(body_);
  return {p.x, t.y, p.y};
}

// The transform takes the height as well; the body is moved at once so that position() is right
// before the next step.
void Rigidbody::SetPosition(Vector3 p) {
  transform()->SetPosition(p);
  PhysicsSystem::Get().world().Teleport(ensureBody(), XZ(p));
}

void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
  PhysicsWorld& w = PhysicsSystem::Get().world();
  BodyId b = ensureBody();
  // A body without positive mass counts as 1, so the mass-independent modes do not multiply by
  // zero.
  const float m = w.Mass(b) > 0 ? w.Mass(b) : 1.0f;
  switch (mode) {
    case ForceMode::Force: w.ApplyForce(b, XZ(f)); break;
    case ForceMode::Acceleration: w.ApplyForce(b, XZ(f) * m); break;
    case ForceMode::Impulse: w.ApplyImpulse(b, XZ(f)); break;
    // Multiplying by mass cancels the division by it: a change of 3 at mass 4 is an impulse of 12,
    // which gives speed 3 again. Vertical parts are dropped in every mode.
    case ForceMode::VelocityChange: w.ApplyImpulse(b, XZ(f) * m); break;
  }
}

void Rigidbody::SetMass(float m) {
  // Written as !(m > 0) so that NaN is refused too; a refused value leaves the old mass in place.
  if (!(m > 0) || !std::isfinite(m)) return;
  mass_ = m;
  if (PhysicsSystem* sys = PhysicsSystem::IfCurrent(sysGen_)) sys->world().SetMass(body_, m);
}

void Rigidbody::SetDrag(float d) {
  // Zero is allowed here, unlike for the mass.
  if (!(d >= 0) || !std::isfinite(d)) return;
  drag_ = d;
  if (PhysicsSystem* sys = PhysicsSystem::IfCurrent(sysGen_)) sys->world().SetLinearDamping(body_, d);
}

void Rigidbody::SetConstraints(int c) {
  constraints_ = c;
  if (PhysicsSystem* sys = PhysicsSystem::IfCurrent(sysGen_)) sys->world().SetFixedRotation(body_, freezeRotation());
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode m) {
  detection_ = m;
  if (PhysicsSystem* sys = PhysicsSystem::IfCurrent(sysGen_))
    sys->world().SetBullet(body_, m != CollisionDetectionMode::Discrete);
}

// ============================================================ queries

PhysicsWorld& Physics::World() { return PhysicsSystem::Get().world(); }

// Casts on the plane and converts distances to and from the 3D ray, so shapes act as if they had
// endless height. On a miss `hit` is left untouched.
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
  const float len3 = direction.magnitude();
  if (!(len3 > 1e-6f) || !std::isfinite(len3)) return false;
  const Vector2 d2 = XZ(direction);
  // For direction (3, 4, 0) the length is 5 and k = 0.6. A maxDistance of 10 becomes 6 on the
  // plane, and a planar hit at 3 is reported at distance 5, 4 above the origin.
  const float k = d2.magnitude() / len3;  // planar share of the direction
  // A vertical ray has no direction on the plane and hits nothing; this also avoids dividing by
  // zero below.
  if (!(k > 1e-6f)) return false;
  PhysicsSystem& sys = PhysicsSystem::Get();
  auto h = sys.world().Raycast(XZ(origin), d2, maxDistance * k, layerMask);
  if (!h) return false;
  const float dist = h->distance / k;
  hit.distance = dist;
  hit.point = {h->point.x, origin.y + direction.y / len3 * dist, h->point.y};
  hit.normal = {h->normal.x, 0, h->normal.y};
  // May be null even though the cast succeeds, if the shape's collider can no longer be found.
  hit.collider = LookupAs<Collider>(FromKey(sys.world().ShapeUserData(h->shape)));
  hit.rigidbody = hit.collider ? hit.collider->attachedRigidbody() : nullptr;
  hit.transform = hit.collider ? hit.collider->transform() : nullptr;
  return true;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask) {
  RaycastHit h;
  return Raycast(origin, direction, h, maxDistance, layerMask);
}

// A circle test on the plane: the height of `center` does not matter.
std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, uint32_t layerMask, bool includeTriggers) {
  PhysicsWorld& w = PhysicsSystem::Get().world();
  std::vector<Collider*> out;
  for (ShapeId s : w.OverlapCircle(XZ(center), radius, layerMask, includeTriggers))
    if (Collider* c = LookupAs<Collider>(FromKey(w.ShapeUserData(s)))) out.push_back(c);
  return out;
}

// Outlines of the active, solid colliders on the masked layers, taken from transforms rather than
// from the world's shapes.
std::vector<std::vector<Vector2>> Physics::ObstacleFootprints(uint32_t layerMask) {
  std::vector<std::vector<Vector2>> out;
  for (Collider* c : GameObject::FindObjectsOfType<Collider>()) {
    if (!c->isActiveAndEnabled() || c->isTrigger()) continue;
    const int layer = c->gameObject()->layer();
    // The range is checked first because shifting a 32-bit value by a negative count or by 32 and
    // more is undefined. Layer 2 tests the bit of value 4.
    if (layer < 0 || layer >= Layers::kMaxLayers || !((layerMask >> layer) & 1u)) continue;
    out.push_back(c->WorldFootprint());
  }
  return out;
}

}  // namespace eng
