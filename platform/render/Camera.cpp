/*
 * Maps points between world, camera, viewport and screen space, tests boxes against the view
 * volume, and keeps the list of enabled cameras. World points go through the pose into camera
 * space, through the projection into viewport fractions, and through pixelRect() into pixels; the
 * inverse methods run the same chain backwards. Rays and ground hits build on those inverses.
 * OnEnable and OnDisable maintain a registry in enabling order, which the static lookups walk
 * after dropping dead entries.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"

namespace eng {
namespace {

// Cameras in the order they were enabled; entries of destroyed cameras read null.
std::vector<Ref<Camera>>& Registry() {
  static std::vector<Ref<Camera>> cams;
  return cams;
}

// remove_if keeps the surviving entries in order, which matters because enabling order breaks ties
// between equal depths.
void Prune() {
  auto& r = Registry();
  r.erase(std::remove_if(r.begin(), r.end(), [](const Ref<Camera>& c) { return !c; }), r.end());
}

}  // namespace

// Negative sizes become 0, and a 0 in either dimension makes screenSize() fall back to the input's
// screen size.
void Camera::SetTargetSize(int width, int height) {
  targetW_ = std::max(0, width);
  targetH_ = std::max(0, height);
}

Vector2 Camera::screenSize() const {
  if (targetW_ > 0 && targetH_ > 0) return {static_cast<float>(targetW_), static_cast<float>(targetH_)};
  return Input::screenSize();
}

Rect Camera::pixelRect() const {
  Vector2 s = screenSize();
  // The viewport is clipped to the screen, as a renderer would.
  float x0 = Mathf::Clamp01(rect.x), y0 = Mathf::Clamp01(rect.y);
  // Both edges are clamped, not the width, so an overhanging viewport loses only its hidden part:
  // x = -0.25 with width 1 spans 0 to 0.75, or 600 pixels of an 800-pixel screen.
  float x1 = Mathf::Clamp01(rect.x + rect.width), y1 = Mathf::Clamp01(rect.y + rect.height);
  return {x0 * s.x, y0 * s.y, std::max(0.0f, x1 - x0) * s.x, std::max(0.0f, y1 - y0) * s.y};
}

float Camera::aspect() const {
  Rect p = pixelRect();
  return p.width > 0 && p.height > 0 ? p.width / p.height : 1.0f;
}

Vector3 Camera::WorldToCameraPoint(Vector3 world) const {
  if (poseHeld_) return heldInverse_ * (world - heldPosition_);
  const Transform* t = transform();
  return Quaternion::Inverse(t->rotation()) * (world - t->position());
}

Vector3 Camera::CameraToWorldPoint(Vector3 local) const {
  if (poseHeld_) return heldPosition_ + heldRotation_ * local;
  const Transform* t = transform();
  return t->position() + t->rotation() * local;
}

// Clearing the flag first means that holding again replaces the earlier pose with the current one.
// The inverse is computed here once, so each converted point is spared it.
void Camera::HoldPose(bool on) {
  poseHeld_ = false;
  if (!on) return;
  const Transform* t = transform();
  heldPosition_ = t->position();
  heldRotation_ = t->rotation();
  heldInverse_ = Quaternion::Inverse(heldRotation_);
  poseHeld_ = true;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 l = WorldToCameraPoint(world);
  float halfH, halfW;
  if (orthographic) {
    halfH = orthographicSize;
    halfW = halfH * aspect();
  } else {
    const float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    // Perspective: the half extents grow with the distance; a point on the camera plane has
    // no image (it maps far off the screen rather than dividing by zero).
    const float z = std::fabs(l.z) > 1e-6f ? l.z : (l.z < 0 ? -1e-6f : 1e-6f);
    // With a 60 degree field of view tanHalf is about 0.577, so at depth 10 the view reaches about
    // 5.77 units above and below the axis.
    halfH = z * tanHalf;
    halfW = halfH * aspect();
  }
  // A zero orthographic size or field of view would divide by zero below; such a point is put at
  // the viewport's centre.
  if (halfH == 0 || halfW == 0) return {0.5f, 0.5f, l.z};
  return {0.5f + 0.5f * l.x / halfW, 0.5f + 0.5f * l.y / halfH, l.z};
}

Vector2 Camera::ViewportToScreenPoint(Vector2 v) const {
  Rect p = pixelRect();
  return {p.x + v.x * p.width, p.y + v.y * p.height};
}

Vector2 Camera::ScreenToViewportPoint(Vector2 s) const {
  Rect p = pixelRect();
  // A viewport without area gives 0 on the empty axis instead of dividing by zero.
  return {p.width > 0 ? (s.x - p.x) / p.width : 0.0f, p.height > 0 ? (s.y - p.y) / p.height : 0.0f};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 v = WorldToViewportPoint(world);
  Vector2 s = ViewportToScreenPoint({v.x, v.y});
  return {s.x, s.y, v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
  const float nx = v.x * 2.0f - 1.0f, ny = v.y * 2.0f - 1.0f;
  // In perspective the extent scales with v.z, so at distance 0 all viewport points land on the
  // camera's position.
  float halfH = orthographic ? orthographicSize : v.z * std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  float halfW = halfH * aspect();
  return CameraToWorldPoint({nx * halfW, ny * halfH, v.z});
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
  Vector2 v = ScreenToViewportPoint({s.x, s.y});
  return ViewportToWorldPoint({v.x, v.y, s.z});
}

Ray Camera::ViewportPointToRay(Vector2 v) const {
  const float nx = v.x * 2.0f - 1.0f, ny = v.y * 2.0f - 1.0f;
  // This reads the transform even while a pose is held; it agrees with CameraToWorldPoint only as
  // long as the camera stays still.
  const Quaternion rot = transform()->rotation();
  if (orthographic) {
    const float halfH = orthographicSize, halfW = halfH * aspect();
    // Orthographic rays are parallel: the viewport point shifts the origin, not the direction.
    return {CameraToWorldPoint({nx * halfW, ny * halfH, nearClipPlane}), (rot * Vector3::forward()).normalized()};
  }
  const float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  Vector3 local{nx * tanHalf * aspect(), ny * tanHalf, 1.0f};  // the point at distance 1
  // local has depth 1, so scaling it by nearClipPlane puts the origin exactly on the near plane.
  Vector3 origin = CameraToWorldPoint(local * nearClipPlane);
  return {origin, (rot * local).normalized()};
}

Ray Camera::ScreenPointToRay(Vector2 s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

std::optional<Vector3> Camera::ScreenPointToGround(Vector2 screen, float height) const {
  Ray r = ScreenPointToRay(screen);
  if (std::fabs(r.direction.y) < 1e-6f) return std::nullopt;
  const float d = (height - r.origin.y) / r.direction.y;
  // Written as a negation so that NaN is rejected along with negative distances. From a height of
  // 10 with direction y of -0.5, the plane at 0 is met at d = 20.
  if (!(d >= 0) || !std::isfinite(d)) return std::nullopt;
  return r.GetPoint(d);
}

bool Camera::IsVisible(Vector3 point) const {
  // A box of zero size has eight equal corners, so for a point the test is exact.
  return IsVisible(Bounds{point, Vector3::zero()});
}

bool Camera::IsVisible(const Bounds& b) const {
  // The eight corners in camera space against the six planes (inside: value >= 0).
  // The camera's pose is read once for the eight (the same sums as WorldToCameraPoint).
  Quaternion inverse;
  Vector3 position;
  if (poseHeld_) {
    inverse = heldInverse_;
    position = heldPosition_;
  } else {
    const Transform* t = transform();
    inverse = Quaternion::Inverse(t->rotation());
    position = t->position();
  }
  Vector3 c[8];
  const Vector3 lo = b.min(), hi = b.max();
  // The bits of i choose the corner: i = 5 takes hi.x, lo.y and hi.z.
  for (int i = 0; i < 8; ++i)
    c[i] = inverse * (Vector3{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z} - position);
  const float a = aspect();
  float tx, ty;  // half extents per unit of depth (perspective) or absolute (orthographic)
  if (orthographic) {
    ty = orthographicSize;
    tx = ty * a;
  } else {
    ty = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    tx = ty * a;
  }
  // A box is rejected only when one plane excludes all eight corners; corners failing different
  // planes do not reject it.
  auto outsideAll = [&](auto plane) {
    for (const Vector3& p : c)
      if (plane(p) >= 0) return false;
    return true;
  };
  if (outsideAll([&](Vector3 p) { return p.z - nearClipPlane; })) return false;
  if (outsideAll([&](Vector3 p) { return farClipPlane - p.z; })) return false;
  if (orthographic) {
    if (outsideAll([&](Vector3 p) { return p.x + tx; })) return false;
    if (outsideAll([&](Vector3 p) { return tx - p.x; })) return false;
    if (outsideAll([&](Vector3 p) { return p.y + ty; })) return false;
    if (outsideAll([&](Vector3 p) { return ty - p.y; })) return false;
  } else {
    // Comparing with p.z * tx avoids dividing by depth, so corners at or behind the camera need no
    // special case.
    if (outsideAll([&](Vector3 p) { return p.x + p.z * tx; })) return false;
    if (outsideAll([&](Vector3 p) { return p.z * tx - p.x; })) return false;
    if (outsideAll([&](Vector3 p) { return p.y + p.z * ty; })) return false;
    if (outsideAll([&](Vector3 p) { return p.z * ty - p.y; })) return false;
  }
  return true;
}

// The scan keeps a camera from being listed twice. OnDisable removes it, so a camera enabled again
// goes to the end.
void Camera::OnEnable() {
  Prune();
  auto& r = Registry();
  for (const Ref<Camera>& c : r)
    if (c.get() == this) return;
  r.emplace_back(this);
}

void Camera::OnDisable() {
  auto& r = Registry();
  r.erase(std::remove_if(r.begin(), r.end(), [this](const Ref<Camera>& c) { return !c || c.get() == this; }),
          r.end());
}

std::vector<Camera*> Camera::allCameras() {
  Prune();
  std::vector<Camera*> out;
  for (const Ref<Camera>& c : Registry())
    if (Camera* cam = c.get(); cam && cam->isActiveAndEnabled()) out.push_back(cam);
  // The sort must be stable to leave cameras of equal depth in enabling order.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

// The first of allCameras() that is tagged main, found without making the list (it is asked
// every frame).
Camera* Camera::main() {
  Prune();
  Camera* best = nullptr;
  for (const Ref<Camera>& c : Registry()) {
    Camera* cam = c.get();
    if (!cam || !cam->isActiveAndEnabled() || !cam->CompareTag(kMainCameraTag)) continue;
    // The strict comparison keeps the earlier enabled camera on equal depth, matching the order of
    // allCameras().
    if (!best || cam->depth < best->depth) best = cam;
  }
  return best;
}

bool Camera::IsVisibleToAnyCamera(const Bounds& bounds) {
  Prune();
  for (const Ref<Camera>& c : Registry())
    if (Camera* cam = c.get(); cam && cam->isActiveAndEnabled() && cam->IsVisible(bounds)) return true;
  return false;
}

}  // namespace eng
