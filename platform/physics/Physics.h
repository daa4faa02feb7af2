#pragma once
// Physics as engine components: Rigidbody, the colliders, the Collision record handed to
// behaviours, and Physics (rays and overlap queries for game code).
//
// The world is planar: a collider's outline lies on the X/Z plane at its transform's position
// and heading (rotation about Y); heights are ignored. Sizes scale with the transform's X/Z scale.
//
// A collider without a Rigidbody on its object or a parent is static (walls, zones, pickups) and
// follows its transform when game code moves it. A Rigidbody makes its object's colliders (and
// those of its children) one dynamic or kinematic body; after every physics step the body's
// position is written back to the transform (height kept), and a transform moved by game code
// is teleported before the next step.
//
// A collider on a child of its Rigidbody's object is part of that body at the child's pose under
// it; when game code moves or turns the child under the body, the outline follows before the next
// step (same shape: its contacts go on as stays).
//
// Limits:
// - A kinematic body meets no static collider and no other kinematic body (no contact and no
//   trigger events between them): at least one side of a pair must be dynamic. Trigger zones
//   that must see a kinematic body need a dynamic body on one side.
// - Sizes (radius, box size, points) and the transform's scale are read when the shape is made;
//   changing the scale later does not resize it (setting the size again, or Rebuild, does).
// - Rays are planar: a ray whose direction has no X/Z part (straight up or down) is refused and
//   hits nothing, as is a zero-length one.
//
// Events: after every physics step the enter/stay/exit of trigger pairs and collision pairs are
// delivered to every Behaviour (enabled or not) of both objects, in a stable order (by the pair's
// collider ids), skipping objects that are inactive or destroyed by then. Changes asked for in a
// callback (enabling, disabling, moving, creating, destroying colliders and bodies) are applied
// after the whole delivery. Deactivating an object (returning it to a pool) ends its contacts with
// exits on the next step; lending it again starts new contacts (enter), even in the same frame.
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/math/Vector.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"

namespace eng {

class Rigidbody;
class PhysicsSystem;

class Collider : public Component {
 public:
  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool on);
  // Offset of the outline from the transform, in local X/Z (y ignored).
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 c);
  // The Rigidbody this collider belongs to (on its object or a parent), or null when static.
  Rigidbody* attachedRigidbody() const;
  // The outline in world X/Z as a convex polygon (circles as a 16-gon around them), for building
  // the navigation mesh from the same shapes.
  std::vector<Vector2> WorldFootprint() const;

  // Internal.
  ShapeId shapeId() const { return shape_; }
  void Rebuild();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // The outline in the collider's local X/Z, scale applied.
  virtual ShapeDef MakeShape(Vector2 scale) const = 0;
  virtual std::vector<Vector2> LocalOutline() const = 0;

 private:
  friend class PhysicsSystem;
  friend class Rigidbody;
  void ensureShape();
  void releaseShape();
  // The pose of this collider in the body space of `rb` (a collider on a child of its body).
  void childPlacement(const Rigidbody& rb, Vector2& offset, float& angle) const;
  // Before each step: a child collider whose pose under its body changed moves its outline.
  void followBody(PhysicsWorld& w);

  bool isTrigger_ = false;
  Vector3 center_;
  ShapeId shape_ = 0;
  BodyId ownBody_ = 0;      // a static body of its own when there is no Rigidbody
  BodyId onBody_ = 0;       // the body the shape is on
  uint32_t sysGen_ = 0;     // the physics system the ids belong to
  bool onChild_ = false;    // on a child of its Rigidbody's object
  Vector2 placedOffset_;    // the outline's pose in body space when onChild_
  float placedAngle_ = 0;
};

// A circle on X/Z (a sphere or an upright capsule seen from above).
class CircleCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void SetRadius(float r);

 protected:
  ShapeDef MakeShape(Vector2 scale) const override;
  std::vector<Vector2> LocalOutline() const override;

 private:
  float radius_ = 0.5f;
};

// An upright capsule: only its radius matters on the ground plane.
class CapsuleCollider : public CircleCollider {
 public:
  float height() const { return height_; }
  void SetHeight(float h) { height_ = h; }

 private:
  float height_ = 2.0f;
};

class BoxCollider : public Collider {
 public:
  // Full size; x and z are used.
  Vector3 size() const { return size_; }
  void SetSize(Vector3 s);

 protected:
  ShapeDef MakeShape(Vector2 scale) const override;
  std::vector<Vector2> LocalOutline() const override;

 private:
  Vector3 size_ = Vector3::one();
};

// A convex polygon on X/Z, corners in local (x, z).
class PolygonCollider : public Collider {
 public:
  const std::vector<Vector2>& points() const { return points_; }
  void SetPoints(std::vector<Vector2> pts);

 protected:
  ShapeDef MakeShape(Vector2 scale) const override;
  std::vector<Vector2> LocalOutline() const override;

 private:
  std::vector<Vector2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

enum class ForceMode { Force = 0, Acceleration = 1, Impulse = 2, VelocityChange = 3 };
enum class CollisionDetectionMode { Discrete = 0, Continuous = 1, ContinuousDynamic = 2, ContinuousSpeculative = 3 };

// Rotation constraints that matter on the ground plane (rotation about Y).
enum RigidbodyConstraints : int {
  RigidbodyConstraintsNone = 0,
  FreezeRotationY = 1 << 5,
  FreezeRotation = (1 << 4) | (1 << 5) | (1 << 6),
};

class Rigidbody : public Component {
 public:
  // Dynamic bodies are moved by the simulation; kinematic ones only by velocity and MovePosition
  // and push dynamic bodies without being pushed.
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool on);
  // World velocity (x and z; y reads 0), units per second.
  Vector3 velocity() const;
  void SetVelocity(Vector3 v);
  // About Y, radians per second (Y component).
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 w);
  // Moves the body during the next physics step (walls still stop it); the velocity it had comes
  // back afterwards.
  void MovePosition(Vector3 p);
  // The body's position (height from the transform) and a teleport.
  Vector3 position() const;
  void SetPosition(Vector3 p);
  void AddForce(Vector3 f, ForceMode mode = ForceMode::Force);
  float mass() const { return mass_; }
  void SetMass(float m);
  float drag() const { return drag_; }
  void SetDrag(float d);
  // Characters and projectiles freeze their rotation (the default here).
  int constraints() const { return constraints_; }
  void SetConstraints(int c);
  bool freezeRotation() const { return (constraints_ & FreezeRotationY) != 0; }
  void SetFreezeRotation(bool on) { SetConstraints(on ? FreezeRotation : RigidbodyConstraintsNone); }
  // Anything but Discrete sweeps the body every step so it cannot cross a thin wall.
  CollisionDetectionMode collisionDetectionMode() const { return detection_; }
  void SetCollisionDetectionMode(CollisionDetectionMode m);
  bool useGravity() const { return false; }  // the ground plane has no gravity

  // Internal.
  BodyId bodyId() const { return body_; }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class Collider;
  friend class PhysicsSystem;
  BodyId ensureBody();
  void applyMass();

  bool isKinematic_ = false;
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  int constraints_ = FreezeRotation;
  CollisionDetectionMode detection_ = CollisionDetectionMode::Discrete;
  BodyId body_ = 0;
  uint32_t sysGen_ = 0;
};

// One point of a collision, as seen by the receiver.
struct ContactPoint {
  Vector3 point;   // on the ground plane (y = the receiver's height)
  Vector3 normal;  // unit, pointing into the receiver (away from the other collider)
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What a behaviour receives for a collision; valid for the call only (borrowed pointers).
struct Collision {
  Collider* collider = nullptr;  // the other collider
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  Rigidbody* rigidbody = nullptr;  // the other's, or null
  Vector3 relativeVelocity;        // the other's velocity minus the receiver's
  int contactCount = 0;
  std::vector<ContactPoint> contacts;
  const ContactPoint& GetContact(int i) const { return contacts.at(static_cast<size_t>(i)); }
};

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;  // borrowed
  Rigidbody* rigidbody = nullptr;
  Transform* transform = nullptr;
};

class Physics {
 public:
  static constexpr uint32_t AllLayers = 0xFFFFFFFFu;
  // Closest solid collider along the ray on the X/Z plane (the height of the hit follows the
  // ray). Triggers, colliders containing the origin and zero-length rays do not hit.
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = INFINITY,
                      uint32_t layerMask = AllLayers);
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = INFINITY, uint32_t layerMask = AllLayers);
  // Colliders overlapping a circle of `radius` around `center` (X/Z), by collider id order.
  static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, uint32_t layerMask = AllLayers,
                                              bool includeTriggers = true);
  // Outlines of every active solid collider on the layers of `layerMask` (the nav mesh input).
  static std::vector<std::vector<Vector2>> ObstacleFootprints(uint32_t layerMask);
  // The world of the running engine (created on first use).
  static PhysicsWorld& World();
};

// Internal: one per running engine; steps the world in the engine's fixed step, syncs transforms
// and delivers events.
class PhysicsSystem {
 public:
  // The system of the running engine, made (and hooked into its fixed step) when missing.
  static PhysicsSystem& Get();
  // The system with this generation when it still exists (teardown paths), else null.
  static PhysicsSystem* IfCurrent(uint32_t gen);

  PhysicsWorld& world() { return world_; }
  uint32_t generation() const { return gen_; }
  void FixedStep(float dt);

  // Body bookkeeping for transform sync.
  void Track(BodyId body, Component* owner);
  void Untrack(BodyId body);
  // Which collider a shape belongs to; kept one step past the shape's removal for its exits.
  void NoteShape(ShapeId s, Collider* c);
  void ForgetShape(ShapeId s);

  ~PhysicsSystem();

 private:
  PhysicsSystem();
  struct Tracked {
    ObjectId owner;
    Vector3 lastPos;
    float lastYaw = 0;  // radians
    bool synced = false;
  };
  void syncIn();
  void syncOut();
  void deliver();

  PhysicsWorld world_;
  // Kept storage of the event delivery (its copy of the step's events, the handlers of one
  // object, the collision handed to them), so that a step allocates nothing once warm; a
  // delivery started from inside a handler uses storage of its own.
  std::vector<ContactEvent> deliverEvents_;
  std::vector<Behaviour*> deliverHandlers_;
  Collision deliverCollision_;
  bool delivering_ = false;
  std::map<BodyId, Tracked> tracked_;
  std::unordered_map<ShapeId, ObjectId> shapeOwners_;
  std::vector<ShapeId> purgeLater_, purgeNext_;
  uint32_t gen_ = 0;
  int hook_ = 0;
  void* engine_ = nullptr;
  bool retired_ = false;
};

// Heading helpers: the game's yaw (degrees about +Y, 0 = +Z, 90 = +X) and the world's angle.
float YawToWorldAngle(float yawDegrees);
float WorldAngleToYaw(float angleRadians);

}  // namespace eng
