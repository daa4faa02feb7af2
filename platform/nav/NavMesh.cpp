/*
 * Turns flat floor rectangles and obstacle footprints into a Detour navigation mesh, then answers
 * nearest-point and path queries on it. Build runs the Recast stages in order, from a voxel grid
 * through regions and contours to polygons, and stores the mesh and its query object only once
 * both are ready. Queries need a successful Build first; without one they return nothing or
 * Invalid. World height is treated as 0 throughout, and a Vector2 here holds world X and Z.
 */
#include "platform/nav/NavMesh.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Log.h"

namespace eng {
namespace {

// Size of the polygon corridor CalculatePath keeps on the stack. A longer route is cut off from
// the far end and so reported as partial.
constexpr int kMaxPathPolys = 256;
// Search nodes available to one path query. When they run out, Detour returns the best route found
// so far.
constexpr int kQueryNodes = 2048;
constexpr float kHeightTolerance = 0.1f;  // the surface is built at 0; its detail may differ slightly
// Set on walkable polygons by Build and required by the query filters; the two must agree or no
// polygon will ever match.
constexpr unsigned short kWalkFlag = 1;

// Recast objects must go back through their own free functions. These deleters let unique_ptr do
// that on every early return from Build.
struct HfDel { void operator()(rcHeightfield* p) const { rcFreeHeightField(p); } };
struct ChfDel { void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); } };
struct CsetDel { void operator()(rcContourSet* p) const { rcFreeContourSet(p); } };
struct PmDel { void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); } };
struct DmDel { void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); } };

bool Finite(float f) { return std::isfinite(f); }
bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Even-odd test of a point against a simple polygon.
bool Inside(const std::vector<Vector2>& poly, float x, float z) {
  // Casts a ray towards +X and flips the result at each edge crossed. For the square 0..2 and the
  // point (1, 1), only the edge at x = 2 lies ahead, so one flip means inside.
  bool in = false;
  const size_t n = poly.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const Vector2 a = poly[i], b = poly[j];
    // Comparing both ends the same way counts a shared corner once and skips edges of constant z,
    // so the division below never has a zero divisor.
    if ((a.y > z) != (b.y > z)) {
      const float xi = a.x + (z - a.y) / (b.y - a.y) * (b.x - a.x);
      if (x < xi) in = !in;
    }
  }
  return in;
}

// Removes obstacle cells from the walkable area: every cell whose centre lies in a footprint.
void MarkObstacle(rcCompactHeightfield& chf, const NavFootprint& f) {
  float minX, minZ, maxX, maxZ;
  const bool circle = f.radius > 0;
  if (circle) {
    minX = f.center.x - f.radius;
    maxX = f.center.x + f.radius;
    minZ = f.center.y - f.radius;
    maxZ = f.center.y + f.radius;
  } else {
    // Relies on Build having rejected outlines with fewer than 3 corners.
    minX = maxX = f.polygon[0].x;
    minZ = maxZ = f.polygon[0].y;
    for (Vector2 p : f.polygon) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minZ = std::min(minZ, p.y);
      maxZ = std::max(maxZ, p.y);
    }
  }
  const float cs = chf.cs;
  // Converts the footprint's bounds to cell indices, clamped to the grid. With the grid starting
  // at -0.25 and 0.25 cells, x = 1 falls in cell 5. A footprint wholly outside gives an empty
  // range, so the loops do nothing.
  const int x0 = std::max(0, static_cast<int>(std::floor((minX - chf.bmin[0]) / cs)));
  const int x1 = std::min(chf.width - 1, static_cast<int>(std::floor((maxX - chf.bmin[0]) / cs)));
  const int z0 = std::max(0, static_cast<int>(std::floor((minZ - chf.bmin[2]) / cs)));
  const int z1 = std::min(chf.height - 1, static_cast<int>(std::floor((maxZ - chf.bmin[2]) / cs)));
  const float r2 = f.radius * f.radius;
  for (int z = z0; z <= z1; ++z) {
    for (int x = x0; x <= x1; ++x) {
      // The half cell moves from the cell's corner to its centre: cell 5 in the example above has
      // its centre at 1.125.
      const float cx = chf.bmin[0] + (static_cast<float>(x) + 0.5f) * cs;
      const float cz = chf.bmin[2] + (static_cast<float>(z) + 0.5f) * cs;
      bool in;
      if (circle) {
        const float dx = cx - f.center.x, dz = cz - f.center.y;
        in = dx * dx + dz * dz <= r2;
      } else {
        in = Inside(f.polygon, cx, cz);
      }
      if (!in) continue;
      const rcCompactCell& c = chf.cells[x + z * chf.width];
      // A column can hold several spans at different heights, and all of them are blocked, so an
      // obstacle has no top or underside.
      for (unsigned i = c.index, ni = c.index + c.count; i < ni; ++i) chf.areas[i] = RC_NULL_AREA;
    }
  }
}

}  // namespace

NavMesh::NavMesh() = default;

NavMesh::~NavMesh() { Clear(); }

// The query refers to the mesh, so it is freed first. Nulling both makes repeated calls harmless
// and marks the object as empty for the query methods.
void NavMesh::Clear() {
  if (query_) dtFreeNavMeshQuery(query_);
  if (mesh_) dtFreeNavMesh(mesh_);
  query_ = nullptr;
  mesh_ = nullptr;
}

// One shared instance, created on first use. BuildFromScene replaces its contents, so references
// to it stay valid but answers change after a rebuild.
NavMesh& NavMesh::Current() {
  static NavMesh current;
  return current;
}

bool NavMesh::BuildFromScene(const std::vector<NavRect>& floors,
                             const std::vector<std::vector<Vector2>>& obstacleOutlines,
                             const NavBuildSettings& settings) {
  NavBuildInput in;
  in.floors = floors;
  for (const auto& o : obstacleOutlines) in.obstacles.push_back(NavFootprint::Polygon(o));
  in.settings = settings;
  return Current().Build(in);
}

// The old mesh is dropped before anything is checked, so a failed build leaves no mesh at all, not
// the previous one.
bool NavMesh::Build(const NavBuildInput& input) {
  Clear();
  settings_ = input.settings;
  NavBuildSettings& s = settings_;
  auto fail = [](const std::string& why) {
    Log::Warning("NavMesh: build failed: " + why);
    return false;
  };
  // Written as !(x > 0) so that NaN fails too, since any comparison with NaN is false. The Finite
  // calls then catch infinities. The minimum of 16 cells keeps the divisor used for the cell size
  // well above zero.
  if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentRadius >= 0) || !(s.agentHeight > 0) ||
      !(s.maxClimb >= 0) || s.maxCellsPerSide < 16 || !Finite(s.cellSize) || !Finite(s.cellHeight) ||
      !Finite(s.agentRadius) || !Finite(s.agentHeight) || !Finite(s.maxClimb) || !Finite(s.endpointSearch))
    return fail("bad settings");

  // Floor triangles at height 0, and the bounds of the floor.
  std::vector<float> verts;
  std::vector<int> tris;
  // The vertical range reaches one unit below the floor and one above the agent's height, leaving
  // headroom over the surface.
  float bmin[3] = {0, -1.0f, 0}, bmax[3] = {0, s.agentHeight + 1.0f, 0};
  bool any = false;
  for (const NavRect& r : input.floors) {
    if (!Finite(r.minX) || !Finite(r.minZ) || !Finite(r.maxX) || !Finite(r.maxZ)) return fail("non-finite floor");
    // Empty or inverted rectangles are skipped without failing the build, unless no usable floor
    // remains.
    if (!(r.maxX > r.minX) || !(r.maxZ > r.minZ)) continue;
    const int base = static_cast<int>(verts.size() / 3);
    const float v[] = {r.minX, 0, r.minZ, r.minX, 0, r.maxZ, r.maxX, 0, r.maxZ, r.maxX, 0, r.minZ};
    verts.insert(verts.end(), std::begin(v), std::end(v));
    // Two triangles share the diagonal of the rectangle. For the second floor base is 4, giving
    // corners 4, 5, 6 and 4, 6, 7.
    const int t[] = {base, base + 1, base + 2, base, base + 2, base + 3};
    tris.insert(tris.end(), std::begin(t), std::end(t));
    // The first usable rectangle sets the bounds outright. Taking the minimum with the initial 0
    // would stretch a floor spanning 10..20 back to the origin.
    if (!any) {
      bmin[0] = r.minX;
      bmin[2] = r.minZ;
      bmax[0] = r.maxX;
      bmax[2] = r.maxZ;
      any = true;
    } else {
      bmin[0] = std::min(bmin[0], r.minX);
      bmin[2] = std::min(bmin[2], r.minZ);
      bmax[0] = std::max(bmax[0], r.maxX);
      bmax[2] = std::max(bmax[2], r.maxZ);
    }
  }
  if (!any) return fail("no floor");
  // All footprints are checked before the grid is built, as MarkObstacle assumes finite values and
  // real outlines.
  for (const NavFootprint& f : input.obstacles) {
    if (f.radius > 0) {
      if (!Finite(f.center) || !Finite(f.radius)) return fail("non-finite obstacle");
    } else {
      if (f.polygon.size() < 3) return fail("obstacle outline with fewer than 3 corners");
      for (Vector2 p : f.polygon)
        if (!Finite(p)) return fail("non-finite obstacle");
    }
  }
  // A margin of one cell keeps the floor's own edges inside the grid.
  const float extent = std::max(bmax[0] - bmin[0], bmax[2] - bmin[2]);
  // Cells grow when the floor is too large for the grid limit. An extent of 200 with 1002 cells
  // per side gives 200 / 1000 = 0.2; the two cells held back are the margins added below.
  float cs = std::max(s.cellSize, extent / static_cast<float>(s.maxCellsPerSide - 2));
  bmin[0] -= cs;
  bmin[2] -= cs;
  bmax[0] += cs;
  bmax[2] += cs;
  const float ch = s.cellHeight;

  rcConfig cfg{};
  cfg.cs = cs;
  cfg.ch = ch;
  rcVcopy(cfg.bmin, bmin);
  rcVcopy(cfg.bmax, bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  cfg.walkableSlopeAngle = 45.0f;
  // Recast takes these limits in whole cells. Height and radius round up and climb rounds down, so
  // rounding never lets an agent through where it would not fit. A radius of 0.5 with 0.2 cells
  // becomes 3 cells, or 0.6 units.
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / ch)));
  cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
  cfg.maxSimplificationError = 1.3f;
  // Areas are counted in cells, so their real size follows the cell size: with 0.25 cells, 64
  // cells cover 4 square units. Isolated regions below this are discarded, and those under the
  // merge size are joined to neighbours where possible.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  // Detour accepts at most 6 vertices per polygon, so raising this would make the data step fail.
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cs * 6.0f;
  cfg.detailSampleMaxError = ch;

  // False turns off Recast's own logging and timers; failures are reported through fail instead.
  rcContext ctx(false);
  std::unique_ptr<rcHeightfield, HfDel> hf(rcAllocHeightfield());
  if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("heightfield");
  const int nt = static_cast<int>(tris.size() / 3);
  std::vector<unsigned char> areas(static_cast<size_t>(nt), RC_WALKABLE_AREA);
  if (!rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(), areas.data(), nt,
                            *hf, cfg.walkableClimb))
    return fail("rasterise");
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

  std::unique_ptr<rcCompactHeightfield, ChfDel> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
    return fail("compact heightfield");
  // The compact form replaces the voxel field, so its memory can be released before the later
  // stages.
  hf.reset();
  // Obstacles must be cut out before the erosion step, which then keeps the agent's radius clear
  // of them as well as of the floor's edges. Marked afterwards, paths could run right along an
  // obstacle.
  for (const NavFootprint& f : input.obstacles) MarkObstacle(*chf, f);
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("erode");
  // Region building reads this distance field, so it has to come first and after the last change
  // to the walkable areas.
  if (!rcBuildDistanceField(&ctx, *chf)) return fail("distance field");
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");

  std::unique_ptr<rcContourSet, CsetDel> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return fail("contours");
  std::unique_ptr<rcPolyMesh, PmDel> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("polygons");
  std::unique_ptr<rcPolyMeshDetail, DmDel> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return fail("detail");
  // Reached, for example, when obstacles and erosion together use up the entire floor.
  if (pmesh->npolys == 0) return fail("no walkable area");
  // Vertex indices are 16 bits wide, and Detour refuses meshes of this size or more.
  if (pmesh->nverts >= 0xffff) return fail("too many vertices");
  // Recast leaves the flags for the caller to fill in. A polygon whose flags stay 0 is passed over
  // by every query here.
  for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // Unlike the Recast configuration, these three are in world units, not cells.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.maxClimb;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;

  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) return fail("detour data");
  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh) {
    dtFree(data);
    return fail("detour mesh");
  }
  // With this flag the mesh takes ownership of data once init succeeds. Until then it must be
  // freed here, and afterwards freeing the mesh releases it too, which is why the next failure
  // path frees no data.
  if (dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);
    dtFreeNavMesh(mesh);
    return fail("detour init");
  }
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  if (!query || dtStatusFailed(query->init(mesh, kQueryNodes))) {
    if (query) dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    return fail("detour query");
  }
  // Members are set only after every step has succeeded, so a non-null query_ implies a usable
  // mesh.
  mesh_ = mesh;
  query_ = query;
  return true;
}

std::optional<Vector3> NavMesh::SamplePosition(Vector3 point, float maxDistance) const {
  if (!query_ || !Finite(point) || !Finite(maxDistance) || maxDistance < 0) return std::nullopt;
  dtQueryFilter filter;
  filter.setIncludeFlags(kWalkFlag);
  // The small minimum lets a distance of 0 still match a point that lies on the mesh.
  const float r = std::max(maxDistance, 1e-4f);
  const float ext[3] = {r, r + kHeightTolerance, r};
  const float c[3] = {point.x, point.y, point.z};
  dtPolyRef ref = 0;
  float nearest[3];
  // Detour reports success even when the box holds no polygon, so the reference has to be tested
  // as well.
  if (dtStatusFailed(query_->findNearestPoly(c, ext, &filter, &ref, nearest)) || ref == 0) return std::nullopt;
  const float dx = nearest[0] - point.x, dz = nearest[2] - point.z;
  // The box search also returns points in its corners, so the true distance is checked here with a
  // little height forgiven. With maxDistance 1, a point 0.8 away and 0.5 up gives 0.64 + 0.16 =
  // 0.8, which passes.
  const float dy = std::max(0.0f, std::fabs(nearest[1] - point.y) - kHeightTolerance);
  if (dx * dx + dz * dz + dy * dy > r * r) return std::nullopt;
  return Vector3(nearest[0], 0.0f, nearest[2]);  // the floor is flat at 0; the mesh keeps it to a cell
}

// Clears out first, so each early return leaves an empty Invalid path. Though const, it uses the
// search nodes inside query_, so calls on one NavMesh must not overlap between threads.
NavPathStatus NavMesh::CalculatePath(Vector3 from, Vector3 to, NavPath& out) const {
  out.corners.clear();
  out.status = NavPathStatus::Invalid;
  if (!query_ || !Finite(from) || !Finite(to)) return out.status;
  dtQueryFilter filter;
  filter.setIncludeFlags(kWalkFlag);
  const float e = std::max(settings_.endpointSearch, 1e-3f);
  // Endpoints may be off the mesh by endpointSearch sideways and the agent's height vertically;
  // both are snapped to the nearest polygon.
  const float ext[3] = {e, settings_.agentHeight, e};
  const float a[3] = {from.x, from.y, from.z};
  const float b[3] = {to.x, to.y, to.z};
  dtPolyRef startRef = 0, endRef = 0;
  float start[3], end[3];
  if (dtStatusFailed(query_->findNearestPoly(a, ext, &filter, &startRef, start)) || !startRef) return out.status;
  if (dtStatusFailed(query_->findNearestPoly(b, ext, &filter, &endRef, end)) || !endRef) return out.status;

  dtPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  if (dtStatusFailed(query_->findPath(startRef, endRef, start, end, &filter, polys, &npolys, kMaxPathPolys)) ||
      npolys == 0)
    return out.status;
  // When the goal cannot be reached, findPath still succeeds with a corridor to the polygon
  // nearest to it, so the last entry shows whether it arrived.
  const bool partial = polys[npolys - 1] != endRef;
  float goal[3] = {end[0], end[1], end[2]};
  // The straight path has to end inside the corridor, so a partial route aims for the point of its
  // last polygon closest to the goal.
  if (partial) query_->closestPointOnPoly(polys[npolys - 1], end, goal, nullptr);

  float straight[NavPath::kMaxCorners * 3];
  unsigned char flags[NavPath::kMaxCorners];
  dtPolyRef refs[NavPath::kMaxCorners];
  int n = 0;
  if (dtStatusFailed(query_->findStraightPath(start, goal, polys, npolys, straight, flags, refs, &n,
                                              NavPath::kMaxCorners)) ||
      n == 0)
    return out.status;
  out.corners.reserve(static_cast<size_t>(n));
  // Three floats per corner, with the height replaced by 0. The first corner is the snapped start,
  // which may differ from from.
  for (int i = 0; i < n; ++i) out.corners.emplace_back(straight[i * 3], 0.0f, straight[i * 3 + 2]);
  out.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
  return out.status;
}

}  // namespace eng
