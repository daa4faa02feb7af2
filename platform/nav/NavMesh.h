#pragma once
// The navigation mesh of a match scene, on Recast/Detour.
//
// Built from the scene's floor (rectangles on X/Z at height 0) and its obstacle footprints
// (polygons or circles on X/Z, the same outlines the physics colliders use). Obstacles are cut out
// of the floor and the walkable area keeps `agentRadius` away from every obstacle and floor edge,
// so a character's centre can follow any path. The walkable surface is at height 0.
//
// Queries: the nearest walkable point within a distance, and a path between two points as a list
// of corners (at most 100, from the start to the goal). Every query on an empty or failed mesh
// fails cleanly (no point, status Invalid).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/math/Vector.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace eng {

// An axis-aligned floor rectangle on X/Z.
struct NavRect {
  float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
};

// An obstacle's outline on X/Z: a simple polygon (x, z corners, any winding, may be concave) or a
// circle.
struct NavFootprint {
  std::vector<Vector2> polygon;  // (x, z)
  Vector2 center;                // circle centre (x, z)
  float radius = 0;              // > 0 makes this a circle

  static NavFootprint Polygon(std::vector<Vector2> pts) {
    NavFootprint f;
    f.polygon = std::move(pts);
    return f;
  }
  static NavFootprint Circle(Vector2 c, float r) {
    NavFootprint f;
    f.center = c;
    f.radius = r;
    return f;
  }
};

struct NavBuildSettings {
  float cellSize = 0.1f;      // grid cell on X/Z; raised automatically to keep at most maxCellsPerSide
  float cellHeight = 0.05f;
  float agentRadius = 0.5f;   // clearance kept from obstacles and edges
  float agentHeight = 2.0f;
  float maxClimb = 0.4f;
  int maxCellsPerSide = 1500;
  // How far from the mesh a path's start and goal may lie (they are moved onto the mesh).
  float endpointSearch = 1.0f;
};

struct NavBuildInput {
  std::vector<NavRect> floors;
  std::vector<NavFootprint> obstacles;
  NavBuildSettings settings;
};

enum class NavPathStatus { Complete = 0, Partial = 1, Invalid = 2 };

struct NavPath {
  static constexpr int kMaxCorners = 100;
  NavPathStatus status = NavPathStatus::Invalid;
  std::vector<Vector3> corners;  // start (on the mesh) ... goal (or the nearest reachable point)
};

class NavMesh {
 public:
  NavMesh();
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Replaces the mesh. False (logged, mesh empty) when the input gives no walkable area or
  // holds non-finite numbers.
  bool Build(const NavBuildInput& input);
  void Clear();
  bool IsBuilt() const { return mesh_ != nullptr; }
  const NavBuildSettings& Settings() const { return settings_; }

  // Nearest point of the walkable surface within `maxDistance` of `point`, or none.
  std::optional<Vector3> SamplePosition(Vector3 point, float maxDistance) const;
  // Path from `from` to `to`: Complete when it reaches the goal, Partial when it ends at the
  // reachable point nearest to it, Invalid when either end is off the mesh. `out` is reused.
  NavPathStatus CalculatePath(Vector3 from, Vector3 to, NavPath& out) const;
  NavPath CalculatePath(Vector3 from, Vector3 to) const {
    NavPath p;
    CalculatePath(from, to, p);
    return p;
  }

  // The mesh of the match scene that is loaded now (built by the scene's set-up).
  static NavMesh& Current();
  // Rebuilds Current() from a scene's floor and its obstacles' outlines (x, z polygons, as the
  // physics colliders give them). False (and an empty mesh) when nothing walkable is left.
  static bool BuildFromScene(const std::vector<NavRect>& floors,
                             const std::vector<std::vector<Vector2>>& obstacleOutlines,
                             const NavBuildSettings& settings = {});

 private:
  NavBuildSettings settings_;
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
};

}  // namespace eng
