/*
 * Turns an ArenaLayout into scene objects and a navigation mesh, and checks the result.
 * RegisterArenaScenes ties each scene name to BuildArenaScene, which loads the layout, passes it
 * to BuildArena, runs the match hook and adds the CoreChecker. BuildArena places the objects first
 * and builds the mesh last, because the mesh is cut by the colliders of the placed blocks.
 * RebuildNavMesh and CheckArenaScene find those objects again by name, so a renamed object must
 * change in both places. The match hook and the current navigation mesh are shared by all the
 * scenes.
 */
#include "scenes/arena/ArenaScenes.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/ScenesLoader.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/math/Color.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/WorldEffects.h"
#include "platform/render/WorldView.h"

namespace Kelvane {
namespace {

using eng::GameObject;
using eng::Vector2;
using eng::Vector3;
using eng::WorldSprite;

constexpr float kWallThickness = 1.0f;
// Corners of the polygon that draws a round pillar. The collider is a true circle, so between two
// corners the drawn edge lies slightly inside it.
constexpr float kRoundSides = 16;

// Holds the single match hook. The function-local static is constructed on first use, so it exists
// even if the hook is set during static initialisation.
std::function<void(const ArenaLayout&)>& MatchSetUp() {
  static std::function<void(const ArenaLayout&)> fn;
  return fn;
}

// Text that gives no colour becomes grey, so a bad colour in a layout does not stop the build.
eng::Color Hex(const std::string& hex) { return eng::Color::FromHex(hex).value_or(eng::Color::gray()); }

// A negative index means the name is unknown; layer 0 takes its place, so SetLayer is not handed a
// negative number.
int Layer(const char* name) {
  int l = eng::Layers::NameToLayer(name);
  return l < 0 ? 0 : l;
}

// A null parent makes a root object. The position goes through SetPosition, not SetLocalPosition,
// so callers pass world coordinates even for nested objects.
GameObject* Child(const std::string& name, GameObject* parent, Vector3 pos = {}) {
  GameObject* g = GameObject::Create(name, parent ? parent->transform() : nullptr);
  g->transform()->SetPosition(pos);
  return g;
}

Vector3 At(const ArenaPoint& p) { return {p.x, 0, p.z}; }

// Sets only what every shape shares; the caller fills in radius, size or points through the
// returned pointer.
WorldSprite* Sprite(GameObject* g, WorldSprite::Shape shape, eng::Color color, int order) {
  auto* s = g->AddComponent<WorldSprite>();
  s->shape = shape;
  s->color = color;
  s->order = order;
  return s;
}

// A block or pillar with its collider on `layer`.
GameObject* MakeBlock(const std::string& name, GameObject* parent, const ArenaObstacle& o, int layer, eng::Color color) {
  GameObject* g = Child(name, parent, {o.x, 0, o.z});
  g->SetLayer(layer);
  g->transform()->SetRotation(eng::Quaternion::Euler(0, o.yaw, 0));
  WorldSprite* s;
  // A positive radius makes a round pillar and sizeX and sizeZ are ignored; otherwise the obstacle
  // is a box.
  if (o.radius > 0) {
    g->AddComponent<eng::CircleCollider>()->SetRadius(o.radius);
    s = Sprite(g, WorldSprite::Shape::Polygon, color, WorldSprite::kOrderBody);
    for (int i = 0; i < static_cast<int>(kRoundSides); ++i) {
      // Steps of 22.5 degrees: corner 0 lies at (radius, 0) and corner 4 at (0, radius).
      const float a = static_cast<float>(i) * 2.0f * eng::Mathf::PI / kRoundSides;
      s->points.push_back({std::cos(a) * o.radius, std::sin(a) * o.radius});
    }
  } else {
    // A height of 0 still gives a collider 0.1 high, so it has some thickness; the sprite keeps
    // the layout's own height.
    g->AddComponent<eng::BoxCollider>()->SetSize({o.sizeX, std::max(o.height, 0.1f), o.sizeZ});
    s = Sprite(g, WorldSprite::Shape::Box, color, WorldSprite::kOrderBody);
    s->size = {o.sizeX, o.sizeZ};
  }
  s->height = o.height;
  return g;
}

// Makes a circular trigger drawn as a disc of the same radius, so the visible area is the area
// that reacts. A null tag leaves the object's tag alone.
GameObject* MakeZone(const std::string& name, GameObject* parent, Vector3 pos, float radius, int layer,
                     const char* tag, eng::Color color) {
  GameObject* g = Child(name, parent, pos);
  g->SetLayer(layer);
  if (tag) g->SetTag(tag);
  auto* c = g->AddComponent<eng::CircleCollider>();
  c->SetRadius(radius);
  c->SetTrigger(true);
  Sprite(g, WorldSprite::Shape::Disc, color, WorldSprite::kOrderGround)->radius = radius;
  return g;
}

// The root is created even for an empty list, so a lookup by name finds it with no children.
// Children keep the order of the list.
void MakePoints(const char* rootName, const std::vector<ArenaPoint>& pts) {
  GameObject* root = GameObject::Create(rootName);
  for (size_t i = 0; i < pts.size(); ++i) Child("Point" + std::to_string(i), root, At(pts[i]));
}

// The outer rim of the union of the floor rectangles, as wall boxes just outside it.
void MakeWalls(const std::vector<eng::NavRect>& floors, int layer) {
  GameObject* root = GameObject::Create("Walls");
  // Every rectangle edge becomes a grid line, so a grid cell is either wholly floor or wholly
  // open. Floors over x 0 to 10 and x 10 to 14, both with z 0 to 10, give xs {0, 10, 14} and two
  // cells; the line x = 10 has floor on both sides and gets no wall.
  std::vector<float> xs, zs;
  for (const eng::NavRect& r : floors) {
    xs.insert(xs.end(), {r.minX, r.maxX});
    zs.insert(zs.end(), {r.minZ, r.maxZ});
  }
  std::sort(xs.begin(), xs.end());
  // Only exactly equal values merge. Floors meant to join must share the same edge value, because
  // even a tiny gap is an open cell with a wall on each side.
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(zs.begin(), zs.end());
  zs.erase(std::unique(zs.begin(), zs.end()), zs.end());
  // Without at least one cell there is nothing to enclose; the Walls root stays, empty.
  if (xs.size() < 2 || zs.size() < 2) return;
  const int nx = static_cast<int>(xs.size()) - 1, nz = static_cast<int>(zs.size()) - 1;
  // The centre decides for the whole cell, since no rectangle edge runs through it. Cells outside
  // the grid count as open, so the loops below may ask for the neighbours at -1 and past the end.
  auto covered = [&](int i, int j) {
    if (i < 0 || j < 0 || i >= nx || j >= nz) return false;
    const float cx = (xs[i] + xs[i + 1]) * 0.5f, cz = (zs[j] + zs[j + 1]) * 0.5f;
    for (const eng::NavRect& r : floors)
      if (cx > r.minX && cx < r.maxX && cz > r.minZ && cz < r.maxZ) return true;
    return false;
  };
  // Shared by both passes, so wall names do not repeat.
  int n = 0;
  // Adds a collider but no sprite, so the wall is not drawn. cx and cz are the centre, sx and sz
  // the full lengths.
  auto wall = [&](float cx, float cz, float sx, float sz) {
    GameObject* g = Child("Wall" + std::to_string(n++), root, {cx, 0, cz});
    g->SetLayer(layer);
    g->AddComponent<eng::BoxCollider>()->SetSize({sx, 2, sz});
  };
  const float t = kWallThickness;
  // Edges along X (south and north sides of covered cells), merged into runs.
  for (int j = 0; j <= nz; ++j)
    for (int side = 0; side < 2; ++side) {
      int i = 0;
      while (i < nx) {
        // side 0: the cell above the line is floor and the one below is not (a south rim).
        auto edge = [&](int k) { return side == 0 ? covered(k, j) && !covered(k, j - 1) : covered(k, j - 1) && !covered(k, j); };
        if (!edge(i)) {
          ++i;
          continue;
        }
        // edge(i) holds here, so k ends at i + 1 or later and the outer loop advances. k is at
        // most nx, the last valid index of xs.
        int k = i;
        while (k < nx && edge(k)) ++k;
        // Runs meet the walls across them at the corners, so none pokes into a joined floor.
        const float x0 = xs[i], x1 = xs[k], z = zs[j];
        // The wall lies wholly outside the floor: a south rim at z = 0 fills z -1 to 0, a north
        // rim at z = 10 fills 10 to 11.
        wall((x0 + x1) * 0.5f, side == 0 ? z - t * 0.5f : z + t * 0.5f, x1 - x0, t);
        i = k;
      }
    }
  // Edges along Z (west and east sides).
  for (int i = 0; i <= nx; ++i)
    for (int side = 0; side < 2; ++side) {
      // The same walk with the axes swapped: side 0 is a west rim, with floor in column i and none
      // in column i - 1.
      int j = 0;
      while (j < nz) {
        auto edge = [&](int k) { return side == 0 ? covered(i, k) && !covered(i - 1, k) : covered(i - 1, k) && !covered(i, k); };
        if (!edge(j)) {
          ++j;
          continue;
        }
        int k = j;
        while (k < nz && edge(k)) ++k;
        const float z0 = zs[j], z1 = zs[k], x = xs[i];
        // A single floor over x 0 to 14 and z 0 to 10 gets its west wall centred at (-0.5, 5), 1
        // wide and 10 long.
        wall(side == 0 ? x - t * 0.5f : x + t * 0.5f, (z0 + z1) * 0.5f, t, z1 - z0);
        j = k;
      }
    }
}

// The outlines of the solid colliders under the block roots (the navigation mesh's obstacles).
std::vector<std::vector<Vector2>> BlockOutlines(const std::vector<GameObject*>& roots, bool activeOnly) {
  std::vector<std::vector<Vector2>> out;
  for (GameObject* r : roots) {
    // RebuildNavMesh passes on what Find returned, so a root that no longer exists arrives as
    // null.
    if (!r) continue;
    // The argument asks for inactive children too: the first build takes every placed block, while
    // a rebuild leaves out those the match has switched off.
    for (eng::Collider* c : r->GetComponentsInChildren<eng::Collider>(!activeOnly)) {
      // Triggers do not block movement, so they must not cut holes in the mesh.
      if (c->isTrigger() || (activeOnly && !c->enabled())) continue;
      out.push_back(c->WorldFootprint());
    }
  }
  return out;
}

// Needs at least one floor rectangle, because front() on an empty list is undefined.
void MakeCameraRig(const ArenaLayout& l) {
  // Over the middle of the arena floor until the match gives it a character to follow.
  const ArenaRect e = l.floor.front();
  GameObject* rig = GameObject::Create("CameraRig");
  rig->transform()->SetPosition({(e.minX + e.maxX) * 0.5f, 0, (e.minZ + e.maxZ) * 0.5f});
  // Child expects a world position, so passing the rig's own position leaves the pivot with no
  // offset from it.
  GameObject* pivot = Child("Pivot", rig, rig->transform()->position());
  pivot->transform()->SetLocalRotation(eng::Quaternion::Euler(l.camera.pitch, l.camera.yaw, 0));
  GameObject* camObj = GameObject::Create("Camera", pivot->transform());
  // Set back along the pivot's own z axis, so turning the pivot swings the camera around the rig
  // while it keeps facing it.
  camObj->transform()->SetLocalPosition({0, 0, -l.camera.distance});
  camObj->SetTag(eng::Camera::kMainCameraTag);
  auto* cam = camObj->AddComponent<eng::Camera>();
  cam->orthographic = l.camera.orthographic;
  cam->orthographicSize = l.camera.size;
  cam->fieldOfView = l.camera.fieldOfView;
  cam->nearClipPlane = l.camera.nearClip;
  cam->farClipPlane = l.camera.farClip;
  cam->backgroundColor = Hex(l.colors.background);
}

void MakeIsland(const ArenaLayout& l) {
  const ArenaIsland& is = l.island;
  GameObject* island = GameObject::Create("Island");
  const ArenaRect& f = is.floor;
  GameObject* floor = Child("Floor", island, {(f.minX + f.maxX) * 0.5f, 0, (f.minZ + f.maxZ) * 0.5f});
  // One order above the arena floor, so the island is drawn over it where they overlap.
  Sprite(floor, WorldSprite::Shape::Box, Hex(l.colors.island), WorldSprite::kOrderFloor + 1)->size = {
      f.maxX - f.minX, f.maxZ - f.minZ};

  GameObject* tp = Child("Teleport", island, At(is.teleport));
  // The bonus figures stand behind the teleport point, their labels in front of them.
  const std::pair<const char*, const char*> figures[] = {
      {"healChar", "healthLabel"}, {"trainerChar", "trainerLabel"}, {"damageChar", "damageLabel"},
      {"maxHealthChar", "maxHealthLabel"}};
  const eng::Color figureColor[] = {{0.3f, 0.85f, 0.4f, 1}, {0.6f, 0.4f, 0.9f, 1}, {0.95f, 0.45f, 0.2f, 1},
                                    {0.9f, 0.25f, 0.45f, 1}};
  for (int i = 0; i < 4; ++i) {
    // Centres the four figures on the teleport point: dx is -1.8, -0.6, 0.6 and 1.8.
    const float dx = (static_cast<float>(i) - 1.5f) * 1.2f;
    GameObject* fig = Child(figures[i].first, tp, At(is.teleport) + Vector3{dx, 0, 1.5f});
    Sprite(fig, WorldSprite::Shape::Disc, figureColor[i], WorldSprite::kOrderBody)->radius = 0.3f;
    // SetUpMatchPickups finds these labels by their path under Island/Teleport, so a renamed label
    // must change there too.
    Child(figures[i].second, tp, At(is.teleport) + Vector3{dx, 0, 0.9f});
  }
  const int zone = Layer("Zone");
  MakeZone("NextArenaTeleport", island, At(is.nextArenaTeleport), is.nextArenaRadius, zone, nullptr,
           {0.55f, 0.3f, 0.95f, 0.85f});
  // The four bonus zones repeat the colours of their figures at alpha 0.6, so a player can match
  // point to figure. SetUpMatchPickups adds their behaviour by path.
  MakeZone("HealPoint", island, At(is.heal), is.pointRadius, zone, nullptr, {0.3f, 0.85f, 0.4f, 0.6f});
  MakeZone("PerkPoint", island, At(is.perk), is.pointRadius, zone, nullptr, {0.6f, 0.4f, 0.9f, 0.6f});
  MakeZone("DamagePoint", island, At(is.damage), is.pointRadius, zone, nullptr, {0.95f, 0.45f, 0.2f, 0.6f});
  MakeZone("MaxHealthPoint", island, At(is.maxHealth), is.pointRadius, zone, nullptr, {0.9f, 0.25f, 0.45f, 0.6f});
}

// The floors come from the layout but the obstacles from the live colliders, so a moved block
// changes the mesh.
bool BuildNav(const ArenaLayout& l, const std::vector<GameObject*>& blockRoots, bool activeOnly) {
  return eng::NavMesh::BuildFromScene(l.NavFloors(), BlockOutlines(blockRoots, activeOnly));
}

}  // namespace

// ---- ArenaScene ------------------------------------------------------------------------------

ArenaScene* ArenaScene::Current() { return GameObject::FindObjectOfType<ArenaScene>(); }

// Returns false when no layout is set or the mesh cannot be built.
bool ArenaScene::RebuildNavMesh() const {
  return layout && BuildNav(*layout, {GameObject::Find("Obstacles"), GameObject::Find("LowObstacles")}, true);
}

// ---- building --------------------------------------------------------------------------------

const std::vector<std::string>& ArenaSceneNames() {
  static const std::vector<std::string> names{ScenesLoader::Level1, ScenesLoader::Level2, ScenesLoader::Arena0,
                                              ScenesLoader::Arena1, "Arena_A", "Arena_B", "Arena_C",
                                              "Arena_D", "Arena_E", "Arena_F"};
  return names;
}

// There is one hook at a time, and a later call replaces it. It is read while a scene is being
// built, so setting it does not affect a scene already built.
void SetArenaMatchSetUp(std::function<void(const ArenaLayout&)> setUp) { MatchSetUp() = std::move(setUp); }

GameObject* BuildArena(const ArenaLayout& l) {
  GameObject* arena = GameObject::Create("Arena");
  // Keeps its own copy, because the caller's layout may be a local that ends with the build while
  // RebuildNavMesh needs the floors later.
  arena->AddComponent<ArenaScene>()->layout = std::make_shared<const ArenaLayout>(l);

  GameObject* floor = GameObject::Create("Floor");
  for (size_t i = 0; i < l.floor.size(); ++i) {
    const ArenaRect& r = l.floor[i];
    GameObject* part = Child("Floor" + std::to_string(i), floor, {(r.minX + r.maxX) * 0.5f, 0, (r.minZ + r.maxZ) * 0.5f});
    Sprite(part, WorldSprite::Shape::Box, Hex(l.colors.floor), WorldSprite::kOrderFloor)->size = {r.maxX - r.minX,
                                                                                                  r.maxZ - r.minZ};
  }
  const int obstacles = Layer("Obstacles");
  // Uses the same floors as the mesh, so both end at the same rim. The walls have their own root
  // and are not passed to BuildNav as obstacles.
  MakeWalls(l.NavFloors(), obstacles);

  GameObject* blocks = GameObject::Create("Obstacles");
  for (size_t i = 0; i < l.obstacles.size(); ++i)
    MakeBlock("Obstacle" + std::to_string(i), blocks, l.obstacles[i], obstacles, Hex(l.colors.obstacle));
  // Low blocks have their own layer, so collision rules can treat them apart, but they cut the
  // mesh like the others.
  GameObject* low = GameObject::Create("LowObstacles");
  for (size_t i = 0; i < l.lowObstacles.size(); ++i)
    MakeBlock("LowObstacle" + std::to_string(i), low, l.lowObstacles[i], Layer("PlayerObstacles"),
              Hex(l.colors.lowObstacle));

  MakePoints("SpawnPoints", l.spawnPoints);
  MakePoints("TutorialPoints", l.tutorialPoints);
  MakePoints("WayPoints", l.wayPoints);
  MakePoints("RingPoints", l.ring.spawnPoints);

  GameObject* ring = GameObject::Create("Ring");
  if (!l.ring.spawnPoints.empty()) ring->transform()->SetPosition(At(l.ring.spawnPoints.front()));
  // The scale carries the ring's size while baseRadius stays fixed: a baseRadius of 5 at scale 4
  // is drawn with radius 20.
  ring->transform()->SetLocalScale({l.ring.startScale, l.ring.startScale, 1});
  WorldSprite* rs = Sprite(ring, WorldSprite::Shape::Ring, Hex(l.colors.ring), WorldSprite::kOrderRing);
  rs->radius = l.ring.baseRadius;
  rs->lineWidth = 0.25f;

  MakeIsland(l);

  GameObject* traps = GameObject::Create("Traps");
  eng::Color trapColor = Hex(l.colors.trap);
  // Replaces whatever alpha the layout's trap colour had.
  trapColor.a = 0.75f;
  // The children must keep the order of l.traps, because SetUpMatchPickups pairs damage values
  // with them by index.
  for (size_t i = 0; i < l.traps.size(); ++i) {
    const ArenaTrap& t = l.traps[i];
    GameObject* g = Child("Trap" + std::to_string(i), traps, {t.x, 0, t.z});
    g->SetLayer(Layer("Trap"));
    g->SetTag("Trap");
    auto* c = g->AddComponent<eng::BoxCollider>();
    c->SetSize({t.sizeX, 1, t.sizeZ});
    c->SetTrigger(true);
    Sprite(g, WorldSprite::Shape::Box, trapColor, WorldSprite::kOrderGround)->size = {t.sizeX, t.sizeZ};
  }
  GameObject* stands = GameObject::Create("PowerUps");
  for (size_t i = 0; i < l.powerUps.size(); ++i)
    MakeZone("PowerUp" + std::to_string(i), stands, {l.powerUps[i].x, 0, l.powerUps[i].z}, l.powerUps[i].radius,
             Layer("Pickup"), "PowerUp", Hex(l.colors.powerUp));

  GameObject* corners = GameObject::Create("Corners");
  Child("LeftBottom", corners, At(l.gemLeftBottom));
  Child("RightTop", corners, At(l.gemRightTop));

  GameObject::Create("GameCore");
  auto* blood = GameObject::Create("BloodEffect")->AddComponent<eng::ParticleSystem>();
  blood->startColor = {0.75f, 0.05f, 0.08f, 1};
  blood->burstCount = 12;
  blood->startSpeed = 3;

  MakeCameraRig(l);
  // The frame the characters read their input in: the stick's "up" is up the screen.
  GameObject* forward = GameObject::Create("ForwardDirection");
  forward->SetTag("ForwardDirection");
  // Takes the yaw but not the pitch, so the frame stays level and input does not point into the
  // ground.
  forward->transform()->SetRotation(eng::Quaternion::Euler(0, l.camera.yaw, 0));

  // The objects are not awake yet: the outlines come from the colliders as placed.
  if (!BuildNav(l, {blocks, low}, false)) eng::Log::Warning("Arena " + l.name + ": the navigation mesh could not be built");
  // A failed mesh build is only logged; the arena is still returned.
  return arena;
}

void BuildArenaScene(const std::string& name) {
  std::optional<ArenaLayout> layout = LoadArenaLayout(name);
  if (layout) {
    BuildArena(*layout);
    // Runs after BuildArena, so the hook can find the arena's objects by name, and is skipped when
    // there is no layout.
    if (MatchSetUp()) MatchSetUp()(*layout);
  } else {
    // The current mesh is not part of the scene's objects, so it is cleared here lest an earlier
    // arena's mesh stay in use.
    eng::NavMesh::Current().Clear();
    eng::Log::Error("Arena scene " + name + ": no usable layout; the scene has no arena");
  }
  GameObject::Create("CoreChecker")->AddComponent<CoreChecker>();
}

// Each callback captures its own copy of the name, since it runs when the scene is built, after
// this loop has ended.
void RegisterArenaScenes() {
  for (const std::string& name : ArenaSceneNames())
    eng::SceneManager::Register(name, [name](eng::Scene&) { BuildArenaScene(name); });
}

// ---- checking --------------------------------------------------------------------------------

std::vector<std::string> CheckArenaScene() {
  std::vector<std::string> problems;
  const eng::NavMesh& nav = eng::NavMesh::Current();
  // Every later test asks the mesh, so its absence is reported alone.
  if (!nav.IsBuilt()) return {"no navigation mesh"};
  // Pairs each direct child's path with its position. A missing root gives an empty list, just
  // like a root without children.
  auto children = [](const std::string& path) {
    std::vector<std::pair<std::string, Vector3>> out;
    if (GameObject* g = GameObject::Find(path))
      for (const auto& c : g->children()) out.push_back({path + "/" + c->name(), c->transform()->position()});
    return out;
  };
  auto one = [](const std::string& path) {
    std::vector<std::pair<std::string, Vector3>> out;
    if (GameObject* g = GameObject::Find(path)) out.push_back({path, g->transform()->position()});
    return out;
  };
  // Sampling may move the point by up to 0.5, so finding a spot is not enough: it must lie within
  // 0.05 in x and z. A point 0.2 inside a block moves to the block's edge and fails.
  auto onMesh = [&](const std::string& what, Vector3 p) {
    std::optional<Vector3> s = nav.SamplePosition(p, 0.5f);
    const bool ok = s && Vector2::Distance({s->x, s->z}, {p.x, p.z}) < 0.05f;
    if (!ok) problems.push_back(what + " is off the walkable mesh");
    return ok;
  };
  // Besides a complete status, the last corner must lie within 0.1 of the target. The emptiness
  // test comes first because back() needs a corner.
  auto reach = [&](const std::string& from, Vector3 a, const std::string& to, Vector3 b) {
    eng::NavPath path = nav.CalculatePath(a, b);
    const bool ok = path.status == eng::NavPathStatus::Complete && !path.corners.empty() &&
                    Vector2::Distance({path.corners.back().x, path.corners.back().z}, {b.x, b.z}) < 0.1f;
    if (!ok) problems.push_back(to + " is not reachable from " + from);
  };

  const auto spawns = children("SpawnPoints");
  const auto ways = children("WayPoints");
  if (spawns.empty()) problems.push_back("no spawn points");
  if (ways.empty()) problems.push_back("no way points");
  const auto teleport = one("Island/Teleport");
  if (teleport.empty()) problems.push_back("no teleport point");

  // Only spawn, way and teleport points are required above; other objects that are absent give
  // empty lists and add no problem.
  for (const auto& list : {spawns, ways, children("TutorialPoints"), children("RingPoints"), children("PowerUps"),
                           teleport, one("Island/NextArenaTeleport"), one("Island/HealPoint"),
                           one("Island/PerkPoint"), one("Island/DamagePoint"), one("Island/MaxHealthPoint")})
    for (const auto& [what, p] : list) onMesh(what, p);

  for (const auto& [what, p] : spawns)
    for (const auto& [tw, tp] : teleport) reach(what, p, tw, tp);
  // Spawns that reach the same teleport share one connected stretch of mesh, so the first can
  // stand for the rest. With 8 spawns and 20 way points this takes 20 searches instead of 160.
  if (!spawns.empty())
    for (const auto& [what, p] : ways) reach(spawns.front().first, spawns.front().second, what, p);
  return problems;
}

}  // namespace Kelvane
