#pragma once
// The world view: draws the match world through a camera onto the screen, before the interface.
//
// What is drawn is what carries a WorldSprite (floor parts, obstacles, characters, projectiles,
// pickups, traps, the ring), plus particle systems and trails (WorldEffects.h). Shapes lie on
// the level plane at their object's height: discs and rings are circles, boxes and polygons are
// flat or, with a height, blocks. Drawing order: by `order`, then farther from the camera
// first, so nearer blocks and bodies cover farther ones.
//
// Wiring: Install() adds a render hook to the current engine that draws through Camera::main()
// into the interface's renderer (UiSystem::renderer(); nothing when headless), ahead of the
// interface's own render hook. Hooks of a phase run in the order added, so when the interface
// is already installed it is installed again after the world view's hook (its hooks move to
// the end of their phases). Install() also hands the screenshot pictures a world drawer.
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/render/IRenderer.h"

namespace eng {

class Camera;

// A simple look for a world object.
class WorldSprite : public Component {
 public:
  enum class Shape { Disc = 0, Box = 1, Polygon = 2, Ring = 3 };
  // Usual draw orders (lower first).
  static constexpr int kOrderFloor = -100;
  static constexpr int kOrderGround = -50;  // traps, stands, marks on the floor
  static constexpr int kOrderRing = -40;
  static constexpr int kOrderBody = 0;      // obstacles, characters, pickups: sorted by distance
  static constexpr int kOrderAir = 40;      // projectiles

  Shape shape = Shape::Disc;
  Color color{0.8f, 0.8f, 0.8f, 1};
  int order = kOrderBody;
  // Disc and Ring: radius in world units, times the object's X scale.
  float radius = 0.5f;
  // Box: full extents on X and Z, times the object's X/Z scale.
  Vector2 size{1, 1};
  // Polygon: convex outline, local (x, z) corners, times the X/Z scale.
  std::vector<Vector2> points;
  // Box and Polygon: drawn as a block of this height (0: flat).
  float height = 0;
  // Ring: the width of its line, world units.
  float lineWidth = 0.2f;
  // Disc: a line from the centre along the object's forward (where it faces).
  bool facingMark = false;
  Color facingColor = Color::white();
  // Disc: a small disc at the front right (the weapon in its hand).
  bool weaponMark = false;
  Color weaponColor{0.95f, 0.85f, 0.3f, 1};

  // The world box of what is drawn (for visibility tests such as "is the model on screen").
  Bounds bounds() const;
  // Whether some camera can see it (false when disabled or inactive).
  bool IsVisibleToAnyCamera() const;
  // The outline on the level plane in world (x, z): discs and rings as a 24-gon.
  std::vector<Vector2> WorldOutline() const;
};

class WorldView {
 public:
  static void Install();
  static void Uninstall();
  static bool installed();

  struct Stats {
    int sprites = 0;    // sprites drawn
    int culled = 0;     // sprites outside the camera's view
    int particles = 0;  // particles drawn
    int trails = 0;     // trails drawn
  };
  // Draws the world through `camera` (default Camera::main()) into `r`, filling the camera's
  // viewport with its background first. No camera: nothing drawn.
  static Stats Draw(IRenderer& r, Camera* camera = nullptr);
  static const Stats& lastStats();

  // A convex polygon (output pixels, top-left origin) filled in one colour.
  static void FillConvex(IRenderer& r, const std::vector<Vector2>& pts, Color c);
};

}  // namespace eng
