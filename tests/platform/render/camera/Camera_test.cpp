/*
 * Checks camera projections against positions worked out by hand, then takes points to the screen
 * and back through world points, rays and the ground plane. Further tests cover the picture size,
 * which boxes a camera sees and which camera is the main one. Screen points count from the bottom
 * left with y up, and their z is the depth along the view in world units. Cameras made in one test
 * exist side by side, so tests that ask about all cameras depend on what was made before.
 */
#include "platform/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "harness/GameHarness.h"
#include "platform/input/Input.h"

using namespace eng;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// Distance from a point to the line of a ray.
float DistanceToRay(const Ray& r, Vector3 p) {
  // Takes away the part of d that runs along the ray and measures the rest, which needs a
  // direction of length 1. With d = (3, 4, 0) and direction (1, 0, 0), the dot product is 3 and
  // the distance is 4. The line has no start here, so a point behind the origin can also give 0.
  Vector3 d = p - r.origin;
  return (d - r.direction * Vector3::Dot(d, r.direction)).magnitude();
}

class CameraTest : public ::testing::Test {
 protected:
  // The harness member is built before this body runs, so its construction cannot overwrite the
  // screen size set here.
  CameraTest() { Input::SetScreenSize(540, 960); }

  // Without a tag the object is left untagged, which the main camera test relies on.
  Camera* Make(const char* name, Vector3 pos, Vector3 euler, bool ortho, const char* tag = nullptr) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    go->transform()->SetEulerAngles(euler);
    if (tag) go->SetTag(tag);
    auto* c = go->AddComponent<Camera>();
    c->orthographic = ortho;
    return c;
  }

  kvtest::EngineHarness h;
};

TEST_F(CameraTest, KnownProjectionsOfALookDownAndAStraightAheadCamera) {
  // Straight down from 10 units: world +Z is up the screen, +X to the right.
  Camera* top = Make("Top", {0, 10, 0}, {90, 0, 0}, true);
  // This is half the height of the view. The 100 x 200 target has an aspect of 0.5, so half the
  // width is 5 x 0.5 = 2.5 and x = 2.5 lands on the right edge, pixel 100.
  top->orthographicSize = 5;
  top->SetTargetSize(100, 200);
  ExpectNear(top->WorldToScreenPoint({0, 0, 0}), {50, 100, 10}, 1e-3f, "centre");
  ExpectNear(top->WorldToScreenPoint({2.5f, 0, 0}), {100, 100, 10}, 1e-3f, "right edge (half width = 5 x 0.5)");
  ExpectNear(top->WorldToScreenPoint({0, 0, 5}), {50, 200, 10}, 1e-3f, "top edge");
  ExpectNear(top->WorldToScreenPoint({-2.5f, 0, -5}), {0, 0, 10}, 1e-3f, "bottom-left corner");

  // Perspective along +Z with a 90 degree field of view on a square picture.
  Camera* ahead = Make("Ahead", {0, 0, 0}, {0, 0, 0}, false);
  // Half of 90 degrees has a tangent of 1, so the view reaches as far up and sideways as it is
  // deep. The point (0, 1, 2) is therefore halfway from the middle to the top: 50 + 50 x 1/2 = 75.
  ahead->fieldOfView = 90;
  ahead->SetTargetSize(100, 100);
  ExpectNear(ahead->WorldToScreenPoint({1, 0, 1}), {100, 50, 1}, 1e-3f, "45 degrees right");
  ExpectNear(ahead->WorldToScreenPoint({0, 1, 2}), {50, 75, 2}, 1e-3f, "halfway up at depth 2");
  EXPECT_LT(ahead->WorldToScreenPoint({0, 0, -3}).z, 0) << "a point behind the camera has negative depth";
}

// The viewport is given in fractions of the screen, not in pixels.
struct RoundTripCase {
  const char* name;
  bool ortho;
  Vector3 pos, euler;
  Rect viewport;
};

TEST_F(CameraTest, WorldToScreenAndBackAndScreenRaysThroughThePoint) {
  const RoundTripCase cases[] = {
      {"ortho match view", true, {3, 16, -9}, {55, 0, 0}, {0, 0, 1, 1}},
      {"ortho turned and rolled", true, {-4, 12, 5}, {60, 35, 10}, {0, 0, 1, 1}},
      {"perspective match view", false, {0, 18, -12}, {55, 0, 0}, {0, 0, 1, 1}},
      {"perspective turned, right half viewport", false, {5, 9, -7}, {40, -30, 0}, {0.5f, 0, 0.5f, 1}},
      {"perspective looking back, lower-left quarter", false, {1, 6, 7}, {45, 190, 0}, {0, 0, 0.5f, 0.5f}},
  };
  const Vector3 worldPoints[] = {{0, 0, 0}, {2.5f, 0, 1}, {-3, 1.5f, 4}, {1, 0, -2}};
  for (const RoundTripCase& c : cases) {
    Camera* cam = Make(c.name, c.pos, c.euler, c.ortho);
    cam->fieldOfView = 50;
    cam->orthographicSize = 8;
    cam->rect = c.viewport;
    for (Vector3 target : worldPoints) {
      Vector3 s = cam->WorldToScreenPoint(target);
      // The rays below start on the near plane, so a target nearer than that could not lie ahead
      // of them.
      ASSERT_GT(s.z, cam->nearClipPlane) << c.name;
      // The depth in s.z is what makes the way back exact. The ray below gets only x and y, so it
      // can be checked only for passing through the target.
      ExpectNear(cam->ScreenToWorldPoint(s), target, 2e-3f, std::string(c.name) + " screen->world");
      Ray ray = cam->ScreenPointToRay({s.x, s.y});
      EXPECT_NEAR(ray.direction.magnitude(), 1.0f, 1e-4f) << c.name;
      EXPECT_LT(DistanceToRay(ray, target), 2e-3f) << c.name << ": the ray misses the point it came from";
      EXPECT_GT(Vector3::Dot(target - ray.origin, ray.direction), 0) << c.name << ": the point lies ahead";
      EXPECT_NEAR(cam->WorldToCameraPoint(ray.origin).z, cam->nearClipPlane, 1e-3f) << c.name << ": starts on the near plane";
    }
    // The viewport's middle pixel maps to its middle.
    Rect px = cam->pixelRect();
    // Both sides are in pixels of the whole screen. For the right half viewport, pixelRect starts
    // at x = 270 and is 270 wide, so the middle is at 405.
    Vector3 centreWorld = cam->ViewportToWorldPoint({0.5f, 0.5f, 10});
    Vector3 centreScreen = cam->WorldToScreenPoint(centreWorld);
    EXPECT_NEAR(centreScreen.x, px.x + px.width / 2, 1e-2f) << c.name;
    EXPECT_NEAR(centreScreen.y, px.y + px.height / 2, 1e-2f) << c.name;
  }
}

TEST_F(CameraTest, ScreenPointToGroundFindsTheLevelPointUnderAPixel) {
  // A rig looking at (2, 0, 3) from 20 units back along a 55 degree view.
  Quaternion rot = Quaternion::Euler(55, 0, 0);
  Vector3 look{2, 0, 3};
  for (bool ortho : {true, false}) {
    // Stepping back 20 units against the view direction puts the look point in the middle of the
    // picture. At 55 degrees down, the camera stands near (2, 16.4, -8.5).
    Camera* cam = Make("Rig", look - rot * Vector3::forward() * 20.0f, {55, 0, 0}, ortho);
    Vector2 mid = Input::screenSize() * 0.5f;
    std::optional<Vector3> g = cam->ScreenPointToGround(mid);
    ASSERT_TRUE(g.has_value()) << ortho;
    ExpectNear(*g, look, 1e-3f, ortho ? "ortho" : "perspective");
    // Any pixel's ground point projects back onto that pixel.
    for (Vector2 p : {Vector2{10, 10}, Vector2{500, 900}, Vector2{270, 100}}) {
      // The second argument is the height of the level plane; the call above leaves it out and
      // expects a point at height 0.
      std::optional<Vector3> q = cam->ScreenPointToGround(p, 0.5f);
      ASSERT_TRUE(q.has_value());
      EXPECT_NEAR(q->y, 0.5f, 1e-4f);
      Vector3 back = cam->WorldToScreenPoint(*q);
      EXPECT_NEAR(back.x, p.x, 1e-2f);
      EXPECT_NEAR(back.y, p.y, 1e-2f);
    }
  }
  // A level camera never meets the ground plane ahead of it.
  Camera* level = Make("Level", {0, 2, 0}, {0, 0, 0}, true);
  EXPECT_FALSE(level->ScreenPointToGround(Input::screenSize() * 0.5f).has_value());
  // Looking up, the plane below lies behind.
  Camera* up = Make("Up", {0, 2, 0}, {-60, 0, 0}, false);
  EXPECT_FALSE(up->ScreenPointToGround(Input::screenSize() * 0.5f).has_value());
}

TEST_F(CameraTest, ScreenSizeFollowsTheScreenUnlessATargetIsSet) {
  Camera* cam = Make("Cam", {0, 10, 0}, {90, 0, 0}, true);
  // The size changes after the camera was made, so the camera must follow the current screen and
  // not keep the size it started with.
  Input::SetScreenSize(300, 600);
  EXPECT_EQ(cam->pixelWidth(), 300);
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 0}).x, 150, 1e-3f);
  // A target size takes the place of the screen size until it is cleared.
  cam->SetTargetSize(800, 400);
  EXPECT_EQ(cam->pixelHeight(), 400);
  EXPECT_NEAR(cam->aspect(), 2.0f, 1e-6f);
  cam->ClearTargetSize();
  EXPECT_EQ(cam->pixelHeight(), 600);
  // A viewport reaching past the screen is cut at its edge.
  cam->rect = {0.5f, 0.5f, 1, 1};
  // The viewport starts at 0.5 x 300 = 150 and would reach 450. Cut at 300 it keeps a width of
  // 150, and the height is cut in the same way to 600 - 300 = 300.
  Rect px = cam->pixelRect();
  EXPECT_FLOAT_EQ(px.x, 150);
  EXPECT_FLOAT_EQ(px.width, 150);
  EXPECT_FLOAT_EQ(px.height, 300);
}

struct VisCase {
  const char* name;
  Bounds box;
  bool ortho, perspective;  // expected for each projection
};

TEST_F(CameraTest, BoundsVisibilityAgainstTheViewVolume) {
  // Both cameras at the origin looking along +Z; far plane 50; square picture; the ortho one
  // sees |x|, |y| <= 5, the perspective one (90 degrees) |x|, |y| <= z.
  const VisCase cases[] = {
      {"straight ahead", {{0, 0, 10}, {0.5f, 0.5f, 0.5f}}, true, true},
      {"behind", {{0, 0, -10}, {1, 1, 1}}, false, false},
      {"straddles the camera plane", {{0, 0, 0}, {1, 1, 1}}, true, true},
      {"beyond the far plane", {{0, 0, 60}, {1, 1, 1}}, false, false},
      {"left, outside both", {{-30, 0, 10}, {1, 1, 1}}, false, false},
      {"off the ortho side, inside the cone", {{8, 0, 20}, {1, 1, 1}}, false, true},
      {"over the edge by a little", {{5.5f, 0, 4}, {1, 1, 1}}, true, true},
      {"above the top", {{0, 14, 10}, {1, 1, 1}}, false, false},
      {"a point just inside", {{4.9f, 0, 30}, {0, 0, 0}}, true, true},
  };
  Camera* o = Make("Ortho", {}, {}, true);
  Camera* p = Make("Persp", {}, {}, false);
  for (Camera* c : {o, p}) {
    c->orthographicSize = 5;
    c->fieldOfView = 90;
    c->farClipPlane = 50;
    // A square target gives the sides the same limits as top and bottom. On the fixture's 540 x
    // 960 screen the ortho half width would shrink to about 2.8.
    c->SetTargetSize(100, 100);
  }
  // The second vector of a box is its half size. The box "over the edge by a little" starts at x =
  // 5.5 - 1 = 4.5, inside the ortho limit of 5, and reaches z = 4 + 1 = 5, where the cone is wide
  // enough to take it in. The box at x = 8 starts at 7, outside the ortho view, but at depth 20
  // the cone reaches 20.
  for (const VisCase& c : cases) {
    EXPECT_EQ(o->IsVisible(c.box), c.ortho) << c.name << " (ortho)";
    EXPECT_EQ(p->IsVisible(c.box), c.perspective) << c.name << " (perspective)";
  }
}

TEST_F(CameraTest, VisibleToAnyCameraCountsOnlyEnabledCamerasOnActiveObjects) {
  const Bounds box{{0, 0, 10}, {0.5f, 0.5f, 0.5f}};
  EXPECT_FALSE(Camera::IsVisibleToAnyCamera(box)) << "no camera";
  // Turned by 180 degrees, this camera looks along -Z, while the box is at z = 10.
  Camera* away = Make("Away", {}, {0, 180, 0}, false);
  EXPECT_FALSE(Camera::IsVisibleToAnyCamera(box)) << "the only camera looks the other way";
  Camera* toward = Make("Toward", {}, {}, false);
  EXPECT_TRUE(Camera::IsVisibleToAnyCamera(box));
  toward->SetEnabled(false);
  EXPECT_FALSE(Camera::IsVisibleToAnyCamera(box)) << "disabled camera";
  // Enabled again first, so that the inactive object is the only reason left for the next answer.
  toward->SetEnabled(true);
  toward->gameObject()->SetActive(false);
  EXPECT_FALSE(Camera::IsVisibleToAnyCamera(box)) << "camera on an inactive object";
  toward->gameObject()->SetActive(true);
  EXPECT_TRUE(Camera::IsVisibleToAnyCamera(box));
  Object::Destroy(toward->gameObject());
  // The destroyed camera must stop counting at once, with no frame run in between.
  EXPECT_FALSE(Camera::IsVisibleToAnyCamera(box)) << "destroyed camera";
  EXPECT_EQ(Camera::allCameras().size(), 1u);
  EXPECT_EQ(Camera::allCameras().front(), away);
}

TEST_F(CameraTest, MainIsTheFirstTaggedCameraByDepth) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* plain = Make("Plain", {}, {}, true);
  EXPECT_EQ(Camera::main(), nullptr) << "untagged cameras are not main";
  Camera* a = Make("A", {}, {}, true, Camera::kMainCameraTag);
  Camera* b = Make("B", {}, {}, true, Camera::kMainCameraTag);
  // The depths run against the order of creation, so the lower depth has to decide between A and
  // B. The untagged camera is lowest of all and must still be passed over.
  a->depth = 2;
  b->depth = 1;
  plain->depth = -1;
  EXPECT_EQ(Camera::main(), b);
  std::vector<Camera*> all = Camera::allCameras();
  // The list holds tagged and untagged cameras alike, sorted by rising depth: Plain at -1, B at 1,
  // A at 2.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], plain);
  EXPECT_EQ(all[2], a);
  Object::Destroy(b->gameObject());
  // With B gone, the next tagged camera by depth takes over.
  EXPECT_EQ(Camera::main(), a);
}

}  // namespace
