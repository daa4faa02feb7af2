/*
 * Loads an arena's layout from its JSON resource and refuses it unless its values keep the rules.
 * LoadArenaLayout checks the scene name, reads the file, fills the structure and runs Validate,
 * and it gives a layout only when every step succeeds. Validate passes its tests through a
 * Checker, which keeps the first problem as the error text. NavFloors and Extent derive the
 * walkable rectangles and their bounds from the layout and do no checking of their own.
 */
#include "scenes/arena/ArenaLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/math/Color.h"
#include "platform/resources/Resources.h"

namespace Kelvane {
namespace {

// The limit itself is allowed, so -1000 and 1000 both pass; NaN and infinities do not.
bool Coord(float v) { return std::isfinite(v) && std::fabs(v) <= kArenaMaxCoordinate; }
bool Size(float v) { return std::isfinite(v) && v > 0 && v <= kArenaMaxCoordinate; }

// Collects the result of one validation. Each test returns true or ends in Fail, which returns
// false, so tests can be chained with || and returned directly.
struct Checker {
  std::string* error;
  bool ok = true;
  bool Fail(const std::string& what) {
    // Only the first failure writes the text, and `error` may be null when the caller wants just
    // the verdict.
    if (ok && error) *error = what;
    ok = false;
    return false;
  }
  bool Point(const ArenaPoint& p, const std::string& what) {
    return (Coord(p.x) && Coord(p.z)) || Fail(what + ": coordinates out of range or not numbers");
  }
  bool Rect(const ArenaRect& r, const std::string& what) {
    // Tested before the order of the edges, because a NaN edge would otherwise be reported as an
    // empty rectangle.
    if (!Coord(r.minX) || !Coord(r.minZ) || !Coord(r.maxX) || !Coord(r.maxZ))
      return Fail(what + ": coordinates out of range or not numbers");
    return (r.maxX > r.minX && r.maxZ > r.minZ) || Fail(what + ": empty rectangle");
  }
  bool Count(size_t n, const std::string& what) {
    return n <= kArenaMaxItems || Fail(what + ": more than " + std::to_string(kArenaMaxItems) + " entries");
  }
  bool Points(const std::vector<ArenaPoint>& v, const std::string& what) {
    // The count comes first, so an oversized list is refused before its entries are walked.
    if (!Count(v.size(), what)) return false;
    for (size_t i = 0; i < v.size(); ++i)
      if (!Point(v[i], what + "[" + std::to_string(i) + "]")) return false;
    return true;
  }
  bool Obstacles(const std::vector<ArenaObstacle>& v, const std::string& what) {
    if (!Count(v.size(), what)) return false;
    for (size_t i = 0; i < v.size(); ++i) {
      const ArenaObstacle& o = v[i];
      std::string w = what + "[" + std::to_string(i) + "]";
      if (!Point({o.x, o.z}, w)) return false;
      if (!std::isfinite(o.yaw) || !std::isfinite(o.height) || o.height < 0 || o.height > kArenaMaxCoordinate)
        return Fail(w + ": bad yaw or height");
      if (!std::isfinite(o.radius) || o.radius < 0 || o.radius > kArenaMaxCoordinate) return Fail(w + ": bad radius");
      // Radius 0 means a box, which needs both sizes positive. A pillar of radius 1.5 passes even
      // with sizeX 0, as its sizes are not tested.
      if (o.radius == 0 && (!Size(o.sizeX) || !Size(o.sizeZ))) return Fail(w + ": sizes must be positive");
    }
    return true;
  }
};

}  // namespace

std::vector<eng::NavRect> ArenaLayout::NavFloors() const {
  std::vector<eng::NavRect> out;
  for (const ArenaRect& r : floor) out.push_back({r.minX, r.minZ, r.maxX, r.maxZ});
  const ArenaRect& i = island.floor;
  // An island without area, such as the all-zero default, adds no rectangle. Validate refuses such
  // an island, so this matters for layouts that were not validated.
  if (i.maxX > i.minX && i.maxZ > i.minZ) out.push_back({i.minX, i.minZ, i.maxX, i.maxZ});
  return out;
}

ArenaRect ArenaLayout::Extent() const {
  std::vector<eng::NavRect> all = NavFloors();
  if (all.empty()) return {};
  // Starts from the first rectangle, not from zero, which would pull the origin in: floors
  // spanning x 10..20 and 15..40 give 10..40, not 0..40. With no floors at all the result is the
  // zero rectangle.
  ArenaRect e{all[0].minX, all[0].minZ, all[0].maxX, all[0].maxZ};
  for (const eng::NavRect& r : all) {
    e.minX = std::min(e.minX, r.minX);
    e.minZ = std::min(e.minZ, r.minZ);
    e.maxX = std::max(e.maxX, r.maxX);
    e.maxZ = std::max(e.maxZ, r.maxZ);
  }
  return e;
}

// Stops at the first problem, so one call reports one fault even when the file has several. On
// success `error` is left untouched.
bool ArenaLayout::Validate(std::string* error) const {
  Checker c{error};
  if (floor.empty()) return c.Fail("floor: no walkable rectangle");
  if (!c.Count(floor.size(), "floor")) return false;
  for (size_t i = 0; i < floor.size(); ++i)
    if (!c.Rect(floor[i], "floor[" + std::to_string(i) + "]")) return false;
  if (!c.Obstacles(obstacles, "obstacles") || !c.Obstacles(lowObstacles, "lowObstacles")) return false;
  // Only the spawn and way points must have entries. tutorialPoints and ring.spawnPoints may be
  // empty, so code that picks from them has to allow for that.
  if (spawnPoints.empty()) return c.Fail("spawnPoints: none");
  if (wayPoints.empty()) return c.Fail("wayPoints: none");
  if (!c.Points(spawnPoints, "spawnPoints") || !c.Points(tutorialPoints, "tutorialPoints") ||
      !c.Points(wayPoints, "wayPoints") || !c.Points(ring.spawnPoints, "ring.spawnPoints"))
    return false;
  // The finite tests must stay: a NaN makes comparisons such as minScale < 0 false and would slip
  // through them. With the default values the scale needs (150 - 30) / 1.5 = 80 s to shrink, and
  // the radius goes from 19.5 to 3.9.
  if (!std::isfinite(ring.startScale) || !std::isfinite(ring.minScale) || !std::isfinite(ring.scaleSpeed) ||
      !std::isfinite(ring.baseRadius) || ring.minScale < 0 || ring.startScale < ring.minScale ||
      ring.scaleSpeed < 0 || !(ring.baseRadius > 0) || ring.startScale > 1e6f)
    return c.Fail("ring: scales must be finite with 0 <= minScale <= startScale, scaleSpeed >= 0, baseRadius > 0");
  if (!c.Rect(island.floor, "island.floor")) return false;
  // Each point is paired with its field name so that the error text can say which one is wrong.
  for (const auto& [p, w] : {std::pair{&island.teleport, "island.teleport"},
                             std::pair{&island.nextArenaTeleport, "island.nextArenaTeleport"},
                             std::pair{&island.heal, "island.heal"}, std::pair{&island.perk, "island.perk"},
                             std::pair{&island.damage, "island.damage"},
                             std::pair{&island.maxHealth, "island.maxHealth"}})
    if (!c.Point(*p, w)) return false;
  if (!Size(island.nextArenaRadius) || !Size(island.pointRadius)) return c.Fail("island: radii must be positive");
  if (!c.Count(traps.size(), "traps") || !c.Count(powerUps.size(), "powerUps")) return false;
  for (size_t i = 0; i < traps.size(); ++i) {
    const ArenaTrap& t = traps[i];
    std::string w = "traps[" + std::to_string(i) + "]";
    if (!c.Point({t.x, t.z}, w)) return false;
    if (!Size(t.sizeX) || !Size(t.sizeZ)) return c.Fail(w + ": sizes must be positive");
    if (t.damage < 0 || t.damage > 100) return c.Fail(w + ": damage must be 0..100 (percent per second)");
  }
  for (size_t i = 0; i < powerUps.size(); ++i) {
    std::string w = "powerUps[" + std::to_string(i) + "]";
    if (!c.Point({powerUps[i].x, powerUps[i].z}, w)) return false;
    if (!Size(powerUps[i].radius)) return c.Fail(w + ": radius must be positive");
  }
  if (!c.Point(gemLeftBottom, "gemLeftBottom") || !c.Point(gemRightTop, "gemRightTop")) return false;
  // Equal coordinates pass, so the two corners may share a column, a row or a single point.
  if (gemLeftBottom.x > gemRightTop.x || gemLeftBottom.z > gemRightTop.z)
    return c.Fail("gem corners: leftBottom must lie below and left of rightTop");
  const ArenaCameraValues& cam = camera;
  // The ranges are written as !(inside) so that NaN fails them too. An infinite farClip would
  // still pass the comparison with nearClip, hence its separate finite test.
  if (!Size(cam.size) || !(cam.fieldOfView > 1 && cam.fieldOfView < 179) || !std::isfinite(cam.pitch) ||
      !std::isfinite(cam.yaw) || !Size(cam.distance) || !Size(cam.nearClip) || !(cam.farClip > cam.nearClip) ||
      !std::isfinite(cam.farClip))
    return c.Fail("camera: sizes and clip planes must be positive, field of view 1..179 degrees");
  // Parses each colour only to see that it can be read; the layout keeps the text, and whoever
  // draws converts it again.
  for (const auto& [hex, w] : {std::pair{&colors.background, "background"}, std::pair{&colors.floor, "floor"},
                               std::pair{&colors.island, "island"}, std::pair{&colors.obstacle, "obstacle"},
                               std::pair{&colors.lowObstacle, "lowObstacle"}, std::pair{&colors.trap, "trap"},
                               std::pair{&colors.powerUp, "powerUp"}, std::pair{&colors.ring, "ring"}})
    if (!eng::Color::FromHex(*hex)) return c.Fail(std::string("colors.") + w + ": not a #RRGGBB colour");
  // True whenever this line is reached, since each failure above has already returned.
  return c.ok;
}

bool IsArenaSceneName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  // Spelled-out ASCII ranges do not depend on the locale, as isalnum would. "Arena_A" passes;
  // "../Arena_A" fails on its dots and slash.
  return std::all_of(name.begin(), name.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
  });
}

std::optional<ArenaLayout> LoadArenaLayout(const std::string& scene) {
  // Must come before the load, because the name becomes part of the resource path.
  if (!IsArenaSceneName(scene)) {
    eng::Log::Error("Arena layout: not a scene name: \"" + scene + "\"");
    return std::nullopt;
  }
  std::optional<eng::Json> j = eng::Resources::LoadJson("Scenes/" + scene);
  if (!j) return std::nullopt;  // the resources logged why
  ArenaLayout layout;
  std::string error;
  if (!eng::JsonTryRead(*j, layout, &error)) {
    eng::Log::Error("Arena layout Scenes/" + scene + ": " + error);
    return std::nullopt;
  }
  // Reading only proves that the JSON fits the structure; the ranges and the required lists are
  // checked here.
  if (!layout.Validate(&error)) {
    eng::Log::Error("Arena layout Scenes/" + scene + ": " + error);
    return std::nullopt;
  }
  // A name given in the file wins; without one the layout takes the scene's name, so a returned
  // layout has a name.
  if (layout.name.empty()) layout.name = scene;
  return layout;
}

}  // namespace Kelvane
