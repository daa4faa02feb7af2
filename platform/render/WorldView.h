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
#include <string>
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
  // Disc: drawn with the other batched discs in one call, as a round disc on the screen with
  // its darker rim (no facing or weapon mark). For many small things: gems, pickups.
  bool batched = false;
  // The picture this look stands for (a name of the sprite table, e.g. "Hero_Ninja"; empty:
  // none) and how far that picture is turned, degrees clockwise on the screen (a spinning
  // thrown weapon). The shape above is what is drawn until pictures are drawn in the world.
  std::string sprite;
  float spriteAngle = 0;

  // The world box of what is drawn (for visibility tests such as "is the model on screen").
  Bounds bounds() const;
  // Whether some camera can see it (false when disabled or inactive).
  bool IsVisibleToAnyCamera() const;
  // The outline on the level plane in world (x, z): discs and rings as a 24-gon.
  std::vector<Vector2> WorldOutline() const;
  // The same, kept until the object moves or the shape changes (borrowed until then).
  const std::vector<Vector2>& CachedOutline() const;

 protected:
  void OnEnabledStateChanged(bool on) override;

 private:
  friend class WorldView;
  void Refresh() const;
  int slot_ = -1;
  // What the cached outline and bounds were made from.
  struct Key {
    Vector3 position, scale;
    Quaternion rotation;
    Shape shape = Shape::Disc;
    float radius = 0, height = 0;
    Vector2 size;
    bool operator==(const Key& o) const;
  };
  mutable bool cached_ = false;
  mutable Key key_;
  mutable std::vector<Vector2> outline_, keyPoints_;
  mutable Bounds bounds_;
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
    int batches = 0;    // draw calls of batched discs
  };
  // Draws the world through `camera` (default Camera::main()) into `r`, filling the camera's
  // viewport with its background first. No camera: nothing drawn.
  static Stats Draw(IRenderer& r, Camera* camera = nullptr);
  static const Stats& lastStats();

  // A convex polygon (output pixels, top-left origin) filled in one colour.
  static void FillConvex(IRenderer& r, const std::vector<Vector2>& pts, Color c);

  // The lists the view draws from (engine-layer components register while enabled).
  static void SetListed(Component* c, int& slot, int kind, bool on);
};

// Many small discs for one draw: collects discs (output pixels) and draws them in one call.
//   DiscBatch b; b.Add(center, radius, colour); ...; b.Flush(renderer);
class DiscBatch {
 public:
  void Add(Vector2 center, float radius, Color c) { discs_.push_back({center, radius, c}); }
  size_t size() const { return discs_.size(); }
  bool empty() const { return discs_.empty(); }
  // Draws what was added, in order, and empties the batch (its storage is kept).
  void Flush(IRenderer& r) {
    if (discs_.empty()) return;
    r.FillDiscs(discs_.data(), discs_.size());
    discs_.clear();
  }

 private:
  std::vector<DiscDraw> discs_;
};

}  // namespace eng
