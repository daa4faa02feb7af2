#pragma once
// The layout of an arena scene, read from assets/Scenes/<Scene>.json: the floor, the obstacles,
// the points the match uses, the ring's values, the end island and the camera.
//
// Coordinates are world units on the ground plane: x to the right, z up the screen (the camera
// looks north). Angles are degrees; yaw turns +Z towards +X.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Json.h"
#include "platform/nav/NavMesh.h"

namespace Kelvane {

struct ArenaPoint {
  float x = 0, z = 0;
  KV_JSON(ArenaPoint, x, z)
};

struct ArenaRect {
  float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
  KV_JSON(ArenaRect, minX, minZ, maxX, maxZ)
};

// A block: a box (sizeX x sizeZ, turned by yaw) or, with a radius, a round pillar.
struct ArenaObstacle {
  float x = 0, z = 0;
  float sizeX = 1, sizeZ = 1;
  float radius = 0;  // > 0: round
  float yaw = 0;
  float height = 1;  // for drawing
  KV_JSON(ArenaObstacle, x, z, sizeX, sizeZ, radius, yaw, height)
};

struct ArenaTrap {
  float x = 0, z = 0;
  float sizeX = 2, sizeZ = 2;
  int damage = 10;  // per second, percent of the victim's maximum health
  KV_JSON(ArenaTrap, x, z, sizeX, sizeZ, damage)
};

struct ArenaStand {
  float x = 0, z = 0;
  float radius = 0.8f;  // the pick-up zone
  KV_JSON(ArenaStand, x, z, radius)
};

// The shrinking safe ring: radius = scale x baseRadius.
struct ArenaRing {
  std::vector<ArenaPoint> spawnPoints;  // where its centre may be
  float startScale = 150;
  float scaleSpeed = 1.5f;  // scale units per second
  float minScale = 30;
  float baseRadius = 0.13f;
  KV_JSON(ArenaRing, spawnPoints, startScale, scaleSpeed, minScale, baseRadius)
};

// The end island: where the winner is placed, with its bonus points and the way to the next
// arena. Its floor is walkable and joined to the arena (the layout's floors include the way).
struct ArenaIsland {
  ArenaRect floor;
  ArenaPoint teleport;           // where the winner is placed
  ArenaPoint nextArenaTeleport;  // the trigger that leads on
  float nextArenaRadius = 1.0f;
  ArenaPoint heal, perk, damage, maxHealth;  // the bonus points
  float pointRadius = 0.7f;
  KV_JSON(ArenaIsland, floor, teleport, nextArenaTeleport, nextArenaRadius, heal, perk, damage, maxHealth,
          pointRadius)
};

struct ArenaCameraValues {
  bool orthographic = true;
  float size = 9;            // orthographic half height, world units
  float fieldOfView = 40;    // perspective, vertical degrees
  float pitch = 55;          // degrees down from level
  float yaw = 0;
  float distance = 20;       // from the followed point back along the view
  float nearClip = 0.3f, farClip = 200;
  KV_JSON(ArenaCameraValues, orthographic, size, fieldOfView, pitch, yaw, distance, nearClip, farClip)
};

struct ArenaColors {
  std::string background = "#1F3A57";
  std::string floor = "#8FBF6A";
  std::string island = "#C9B07A";
  std::string obstacle = "#7A6A58";
  std::string lowObstacle = "#A89276";
  std::string trap = "#C0392B";
  std::string powerUp = "#3FA9F5";
  std::string ring = "#E74C3C";
  KV_JSON(ArenaColors, background, floor, island, obstacle, lowObstacle, trap, powerUp, ring)
};

struct ArenaLayout {
  std::string name;
  std::vector<ArenaRect> floor;           // walkable rectangles (the arena, ways, the island's way)
  std::vector<ArenaObstacle> obstacles;   // block characters and projectiles
  std::vector<ArenaObstacle> lowObstacles;  // block characters only
  std::vector<ArenaPoint> spawnPoints;
  std::vector<ArenaPoint> tutorialPoints;
  std::vector<ArenaPoint> wayPoints;
  ArenaRing ring;
  ArenaIsland island;
  std::vector<ArenaTrap> traps;
  std::vector<ArenaStand> powerUps;
  ArenaPoint gemLeftBottom, gemRightTop;  // the corners of the gem grid
  ArenaCameraValues camera;
  ArenaColors colors;
  KV_JSON(ArenaLayout, name, floor, obstacles, lowObstacles, spawnPoints, tutorialPoints, wayPoints, ring, island,
          traps, powerUps, gemLeftBottom, gemRightTop, camera, colors)

  // Every walkable rectangle: the floor and the island's.
  std::vector<eng::NavRect> NavFloors() const;
  // Bounds of everything walkable.
  ArenaRect Extent() const;
  // Sound values: finite numbers, positive sizes, sane counts, at least one spawn and way point.
  // False with the first problem in `error`.
  bool Validate(std::string* error) const;
};

// Limits a layout file must keep.
inline constexpr float kArenaMaxCoordinate = 1000;
inline constexpr size_t kArenaMaxItems = 512;  // of each list

// Scene names usable as layout names: letters, digits and '_' only (so a name never changes
// which file is read).
bool IsArenaSceneName(std::string_view name);

// Reads "Scenes/<scene>" through the resources and checks it; none (error logged) when the
// name is not a scene name, the file is missing or malformed, or the values are unsound.
std::optional<ArenaLayout> LoadArenaLayout(const std::string& scene);

}  // namespace Kelvane
