#pragma once
#include "platform/engine/Event.h"
// The world camera: a pose (its object's transform), a projection (perspective with a vertical
// field of view, or orthographic with a half height) and a viewport on the screen.
//
// Conventions:
// - The camera looks along its transform's forward (+Z), with its up (+Y) up the screen and
//   its right (+X) to the right; its transform's scale is ignored.
// - Screen points are pixels with the origin at the bottom-left (as touches and interface
//   rectangles are); their z is the distance in front of the camera along its forward, in
//   world units. A point behind a perspective camera has z <= 0 and x, y that mean nothing.
// - Viewport points are fractions of the camera's viewport (0..1, bottom-left origin).
// - The screen is the size of the output: Input::screenSize(), which the interface keeps in
//   step with the renderer; a camera drawing into a picture of another size gets a target size.
//   The maths is the same headless and in the window.
//
// Visibility: a box is visible to a camera when it is not wholly outside one of the six planes
// of the camera's view volume (conservative: a box near a corner may count as visible).
#include <optional>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"

namespace eng {

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Scene-wide drawing switches.
struct RenderSettings {
  static inline bool fog = false;  // the scene's fog
};

class Camera : public Behaviour {
 public:
  static constexpr const char* kMainCameraTag = "MainCamera";

  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the viewport's height, world units
  float fieldOfView = 60.0f;      // vertical, degrees
  float nearClipPlane = 0.3f;     // world units in front of the camera
  float farClipPlane = 1000.0f;
  Rect rect{0, 0, 1, 1};          // viewport as fractions of the screen, origin bottom-left
  float depth = 0;                // cameras draw by ascending depth
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};

  // The picture this camera maps to: the screen unless a target size is set.
  void SetTargetSize(int width, int height);
  void ClearTargetSize() { targetW_ = targetH_ = 0; }
  int targetWidth() const { return targetW_; }  // 0: the screen
  int targetHeight() const { return targetH_; }
  Vector2 screenSize() const;
  // The viewport in pixels (bottom-left origin).
  Rect pixelRect() const;
  int pixelWidth() const { return static_cast<int>(pixelRect().width); }
  int pixelHeight() const { return static_cast<int>(pixelRect().height); }
  // Width over height of the viewport (1 when it has no area).
  float aspect() const;

  // World <-> camera-local (camera at the origin looking along +Z).
  Vector3 WorldToCameraPoint(Vector3 world) const;
  Vector3 CameraToWorldPoint(Vector3 local) const;
  // While held (one draw of the world), the conversions use the pose taken when it was held
  // instead of reading the transform for every point. Same results; the camera must not move
  // meanwhile.
  void HoldPose(bool on);

  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // Inverse of the above: (x, y) on the screen or viewport and z the distance in front.
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector2 ScreenToViewportPoint(Vector2 screen) const;
  Vector2 ViewportToScreenPoint(Vector2 viewport) const;

  // The ray from the near plane through a screen (or viewport) point.
  Ray ScreenPointToRay(Vector2 screen) const;
  Ray ViewportPointToRay(Vector2 viewport) const;
  // Where that ray meets the level plane y = height, in front of the camera; none when it
  // runs parallel to the plane or away from it.
  std::optional<Vector3> ScreenPointToGround(Vector2 screen, float height = 0) const;

  bool IsVisible(const Bounds& bounds) const;
  bool IsVisible(Vector3 point) const;

  // Enabled cameras on active objects, by ascending depth (ties in the order enabled).
  static std::vector<Camera*> allCameras();
  // The first of allCameras() tagged "MainCamera", or null.
  static Camera* main();
  // Raised just before and just after a camera draws the world.
  static inline Event<Camera&> onPreRender;
  static inline Event<Camera&> onPostRender;
  // Whether some enabled camera on an active object can see the box.
  static bool IsVisibleToAnyCamera(const Bounds& bounds);

  void OnEnable() override;
  void OnDisable() override;

 private:
  bool poseHeld_ = false;
  Vector3 heldPosition_;
  Quaternion heldRotation_, heldInverse_;
  int targetW_ = 0, targetH_ = 0;
};

}  // namespace eng
