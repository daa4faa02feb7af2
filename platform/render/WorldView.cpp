#include "platform/render/WorldView.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Screenshots.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/WorldEffects.h"
#include "platform/ui/UiSystem.h"

namespace eng {
namespace {

constexpr int kCircleSegments = 24;
constexpr float kLift = 0.02f;  // flat shapes sit this far above their level, so they cover the floor
// Pictures of discs: the side of the picture against the disc's diameter, how far a standing
// picture is lifted above the disc's centre (times the radius), and the shadow under it.
constexpr float kDiscPictureSize = 1.25f;
constexpr float kDiscPictureLift = 0.35f;
const Color kShadow{0, 0, 0, 0.32f};
// A ring's pictures: their side against the ring's line width.
constexpr float kRingPictureSize = 4.0f;
// Cells of a tiled picture on one shape, at most.
constexpr int kMaxTiles = 64;

// A registered component and the id that proves it is still the same live object.
struct Listed {
  ObjectId id;
  Component* c = nullptr;
  int* slot = nullptr;
  bool live() const { return ObjectTable::Lookup(id) == c; }
};

// Batched pictures of one sprite name, and the discs that stand in for them when the renderer
// has no picture for the name.
struct PictureGroup {
  const std::string* name = nullptr;
  std::vector<PictureDraw> draws;
  std::vector<DiscDraw> standIns;
};

struct State {
  Engine* engine = nullptr;
  std::vector<int> hooks;
  WorldView::Stats last;
  std::vector<Listed> lists[3];  // sprites, trails, particle systems, in the order enabled
  // Kept storage of a draw (a steady frame allocates nothing).
  struct Item {
    int order;
    float depth;
    uint32_t seq;
    const WorldSprite* sprite;
  };
  std::vector<Item> items;
  std::vector<Vector2> rim;
  DiscBatch discs;
  std::vector<PictureGroup> groups;  // the first `usedGroups` hold this run's batched pictures
  size_t usedGroups = 0;
  std::vector<PictureDraw> places;   // the places of one sprite's pictures
  // Projection: world points, camera points, the cut polygon, output pixels.
  std::vector<Vector3> world, loc, cut;
  std::vector<Vector2> px;
  // A block's side faces.
  struct Face {
    float depth;
    Vector3 quad[4];
  };
  std::vector<Face> faces;
  std::vector<SDL_Vertex> verts;
  std::vector<int> idx;
  // The points of the trail being drawn, with its head.
  std::vector<TrailRenderer::Point> trail;
};
State& S() {
  static State s;
  return s;
}

Color Shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

// Projection of one draw: world -> output pixels (top-left origin) through the camera.
struct View {
  const Camera& cam;
  float outH;
  Vector3 camRight;
  Rect screen;  // the viewport, output pixels

  Vector2 Px(Vector3 world) const {
    Vector3 s = cam.WorldToScreenPoint(world);
    return {s.x, outH - s.y};
  }
  // Output pixels per world unit across the view at a world point.
  float PixelsPerUnit(Vector3 world) const {
    return (Px(world + camRight) - Px(world)).magnitude();
  }
  // A world polygon (a closed loop) as output pixels, cut at the near plane; empty when wholly
  // behind it. The answer is kept storage, valid until the next call.
  const std::vector<Vector2>& Project(const Vector3* world, size_t n) const {
    State& st = S();
    std::vector<Vector3>& loc = st.loc;
    std::vector<Vector3>& cut = st.cut;
    std::vector<Vector2>& px = st.px;
    loc.clear();
    cut.clear();
    px.clear();
    for (size_t i = 0; i < n; ++i) loc.push_back(cam.WorldToCameraPoint(world[i]));
    const float nearZ = cam.nearClipPlane + 1e-4f;
    if (cam.orthographic) {
      cut.assign(loc.begin(), loc.end());
    } else {
      for (size_t i = 0; i < loc.size(); ++i) {
        const Vector3& a = loc[i];
        const Vector3& b = loc[(i + 1) % loc.size()];
        const bool ina = a.z >= nearZ, inb = b.z >= nearZ;
        if (ina) cut.push_back(a);
        if (ina != inb) {
          const float t = (nearZ - a.z) / (b.z - a.z);
          cut.push_back(Vector3::LerpUnclamped(a, b, t));
        }
      }
    }
    for (const Vector3& l : cut) px.push_back(Px(cam.CameraToWorldPoint(l)));
    return px;
  }
  // A level outline (x, z) at height y, as output pixels (kept storage, as Project).
  const std::vector<Vector2>& ProjectAt(const Vector2* xz, size_t n, float y) const {
    std::vector<Vector3>& w = S().world;
    w.clear();
    for (size_t i = 0; i < n; ++i) w.push_back({xz[i].x, y, xz[i].y});
    return Project(w.data(), w.size());
  }
  bool Sees(Vector3 world, float radius) const {
    return cam.IsVisible(Bounds{world, {radius, radius, radius}});
  }
  bool InFront(Vector3 world) const {
    return cam.orthographic || cam.WorldToCameraPoint(world).z >= cam.nearClipPlane;
  }
  // Whether a square of `size` pixels centred on `at` touches the viewport.
  bool OnScreen(Vector2 at, float size) const {
    const float h = size * 0.5f;
    return at.x + h >= screen.x && at.x - h <= screen.xMax() && at.y + h >= screen.y && at.y - h <= screen.yMax();
  }
  // A world yaw (degrees clockwise seen from above) as degrees clockwise on the screen at a
  // world point.
  float ScreenAngle(Vector3 at, float yawDeg) const {
    const float yaw = yawDeg * Mathf::Deg2Rad;
    const Vector2 d = Px(at + Vector3{std::sin(yaw), 0, std::cos(yaw)}) - Px(at);
    if (d.sqrMagnitude() < 1e-12f) return 0;
    return std::atan2(d.x, -d.y) * Mathf::Rad2Deg;
  }
};

// How far a sprite's picture is turned on the screen at `at`.
float PictureAngle(const View& v, const WorldSprite& s, Vector3 at) {
  if (!s.spriteTurns) return 0;
  return v.ScreenAngle(at, s.spriteAngle + s.spriteTurn + s.spriteSpin * Time::time());
}

void FillProjected(IRenderer& r, const View& v, const std::vector<Vector2>& outline, float y, Color c) {
  WorldView::FillConvex(r, v.ProjectAt(outline.data(), outline.size(), y), c);
}

void DrawBlock(IRenderer& r, const View& v, const std::vector<Vector2>& outline, float base, float height,
               Color c) {
  if (height <= 0) {
    FillProjected(r, v, outline, base + kLift, c);
    return;
  }
  // Side faces farthest first, then the top.
  std::vector<State::Face>& faces = S().faces;
  faces.clear();
  const size_t n = outline.size();
  for (size_t i = 0; i < n; ++i) {
    const Vector2 a = outline[i], b = outline[(i + 1) % n];
    State::Face f{0, {{a.x, base, a.y}, {b.x, base, b.y}, {b.x, base + height, b.y}, {a.x, base + height, a.y}}};
    f.depth = v.cam.WorldToCameraPoint((f.quad[0] + f.quad[2]) * 0.5f).z;
    faces.push_back(f);
  }
  // A stable insertion sort (a few faces; std::stable_sort would take a buffer every time).
  for (size_t i = 1; i < faces.size(); ++i)
    for (size_t j = i; j > 0 && faces[j - 1].depth < faces[j].depth; --j) std::swap(faces[j - 1], faces[j]);
  for (const State::Face& f : faces) WorldView::FillConvex(r, v.Project(f.quad, 4), Shade(c, 0.62f));
  FillProjected(r, v, outline, base + height, c);
}

// A batched disc: its rim and body as round discs on the screen (output pixels).
bool BatchedDisc(const View& v, const WorldSprite& s, DiscDraw out[2]) {
  const Transform* t = s.transform();
  const Vector3 pos = t->position();
  const Vector3 centre{pos.x, pos.y + kLift, pos.z};
  if (!v.InFront(centre)) return false;
  const float px = s.radius * std::fabs(t->lossyScale().x) * v.PixelsPerUnit(centre);
  const Vector2 at = v.Px(centre);
  out[0] = {at, px * 1.12f, Shade(s.color, 0.55f)};
  out[1] = {at, px, s.color};
  return true;
}

void AddBatchedDisc(const View& v, const WorldSprite& s, DiscBatch& batch) {
  DiscDraw d[2];
  if (!BatchedDisc(v, s, d)) return;
  batch.Add(d[0].center, d[0].radius, d[0].color);
  batch.Add(d[1].center, d[1].radius, d[1].color);
}

// A batched disc with a picture: into its name's group, with its disc as the stand-in.
void AddBatchedPicture(const View& v, const WorldSprite& s) {
  DiscDraw d[2];
  if (!BatchedDisc(v, s, d)) return;
  State& st = S();
  PictureGroup* g = nullptr;
  for (size_t i = 0; i < st.usedGroups && !g; ++i)
    if (*st.groups[i].name == s.sprite) g = &st.groups[i];
  if (!g) {
    if (st.usedGroups == st.groups.size()) st.groups.emplace_back();
    g = &st.groups[st.usedGroups++];
    g->name = &s.sprite;
  }
  const Vector3 pos = s.transform()->position();
  g->draws.push_back({d[1].center, 2 * d[1].radius * kDiscPictureSize * s.spriteScale, PictureAngle(v, s, pos),
                      Color(1, 1, 1, s.color.a)});
  g->standIns.push_back(d[0]);
  g->standIns.push_back(d[1]);
}

// Draws the batched pictures of this run, group by group; a name without a picture draws its
// discs instead (into `discs`, flushed by the caller).
void FlushPictures(IRenderer& r, DiscBatch& discs, WorldView::Stats& stats) {
  State& st = S();
  for (size_t i = 0; i < st.usedGroups; ++i) {
    PictureGroup& g = st.groups[i];
    if (!g.draws.empty() && r.DrawPictures(*g.name, g.draws.data(), g.draws.size())) {
      ++stats.pictureCalls;
      stats.pictures += static_cast<int>(g.draws.size());
    } else {
      for (const DiscDraw& d : g.standIns) discs.Add(d.center, d.radius, d.color);
    }
    g.draws.clear();
    g.standIns.clear();
    g.name = nullptr;
  }
  st.usedGroups = 0;
}

// The places in `S().places`, drawn as `s`'s picture; false when the renderer has none for it.
bool DrawPlaces(IRenderer& r, const WorldSprite& s, WorldView::Stats& stats) {
  std::vector<PictureDraw>& places = S().places;
  if (places.empty()) return true;
  if (!r.DrawPictures(s.sprite, places.data(), places.size())) return false;
  ++stats.pictureCalls;
  ++stats.pictures;
  return true;
}

// A disc as its picture: the shadow and the picture standing over it, the pointer where it faces.
// False (nothing drawn) when the renderer has no picture for it.
bool DrawDiscPicture(IRenderer& r, const View& v, const WorldSprite& s, WorldView::Stats& stats) {
  if (!r.DrawPictures(s.sprite, nullptr, 0)) return false;
  const Transform* t = s.transform();
  const Vector3 pos = t->position();
  const float y = pos.y + kLift;
  const Vector3 centre{pos.x, y, pos.z};
  if (!v.InFront(centre)) return true;
  const float radius = s.radius * std::fabs(t->lossyScale().x);
  const float alpha = s.color.a;
  if (s.facingMark) FillProjected(r, v, s.CachedOutline(), y, WithAlpha(kShadow, alpha));
  const float ppu = v.PixelsPerUnit(centre);
  const Vector3 stand = centre + Vector3::up() * (radius * kDiscPictureLift);
  std::vector<PictureDraw>& places = S().places;
  places.clear();
  places.push_back({v.Px(stand), 2 * radius * kDiscPictureSize * s.spriteScale * ppu, PictureAngle(v, s, stand),
                    Color(1, 1, 1, alpha)});
  if (!DrawPlaces(r, s, stats)) return false;
  if (s.facingMark && !s.spriteTurns) {
    Vector3 fwd = t->forward();
    fwd.y = 0;
    fwd = fwd.normalized();
    if (fwd.sqrMagnitude() == 0) fwd = Vector3::forward();
    const Vector3 right{fwd.z, 0, -fwd.x};
    const Vector3 tri[3] = {centre + fwd * (radius * 1.6f), centre + fwd * (radius * 1.12f) + right * (radius * 0.34f),
                            centre + fwd * (radius * 1.12f) - right * (radius * 0.34f)};
    WorldView::FillConvex(r, v.Project(tri, 3), WithAlpha(s.facingColor, alpha));
  }
  return true;
}

// A box or polygon as its picture: one in its place, or cells over the drawn shape. False
// (nothing drawn) when the renderer has no picture for it.
bool DrawShapePicture(IRenderer& r, const View& v, const WorldSprite& s, WorldView::Stats& stats) {
  if (!r.DrawPictures(s.sprite, nullptr, 0)) return false;
  const Transform* t = s.transform();
  const Vector3 pos = t->position();
  const Vector3 scale = t->lossyScale();
  const std::vector<Vector2>& outline = s.CachedOutline();
  // The shape's extents on its own axes.
  Vector2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
  if (s.shape == WorldSprite::Shape::Box) {
    lo = {-s.size.x * 0.5f, -s.size.y * 0.5f};
    hi = {s.size.x * 0.5f, s.size.y * 0.5f};
  } else {
    for (const Vector2& p : s.points) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    if (s.points.empty()) return true;
  }
  const float sx = std::fabs(scale.x), sz = std::fabs(scale.z);
  const float w = (hi.x - lo.x) * sx, d = (hi.y - lo.y) * sz;
  const float top = pos.y + std::max(s.height, kLift);
  auto toWorld = [&](float lx, float lz) {
    return pos + t->rotation() * Vector3{lx * sx, 0, lz * sz} + Vector3{0, top - pos.y, 0};
  };
  std::vector<PictureDraw>& places = S().places;
  places.clear();
  const Color tint(1, 1, 1, s.color.a);
  if (s.spriteTile <= 0) {
    const Vector3 at = toWorld((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f);
    if (!v.InFront(at)) return true;
    places.push_back({v.Px(at), std::max(w, d) * s.spriteScale * v.PixelsPerUnit(at), PictureAngle(v, s, at), tint});
    return DrawPlaces(r, s, stats);
  }
  DrawBlock(r, v, outline, pos.y, s.height, s.color);
  const int nx = std::clamp(static_cast<int>(std::lround(w / s.spriteTile)), 1, kMaxTiles);
  const int nz = std::clamp(static_cast<int>(std::lround(d / s.spriteTile)), 1, kMaxTiles / nx);
  const float cell = std::min(w / static_cast<float>(nx), d / static_cast<float>(nz)) * s.spriteScale;
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) {
      const float lx = lo.x + (hi.x - lo.x) * (static_cast<float>(i) + 0.5f) / static_cast<float>(nx);
      const float lz = lo.y + (hi.y - lo.y) * (static_cast<float>(j) + 0.5f) / static_cast<float>(nz);
      const Vector3 at = toWorld(lx, lz);
      if (!v.InFront(at)) continue;
      const float size = cell * v.PixelsPerUnit(at);
      const Vector2 px = v.Px(at);
      if (v.OnScreen(px, size)) places.push_back({px, size, PictureAngle(v, s, at), tint});
    }
  DrawPlaces(r, s, stats);  // the shape is drawn either way
  return true;
}

void DrawSprite(IRenderer& r, const View& v, const WorldSprite& s, WorldView::Stats& stats) {
  const Transform* t = s.transform();
  const Vector3 pos = t->position();
  const bool picture = !s.sprite.empty();
  switch (s.shape) {
    case WorldSprite::Shape::Box:
    case WorldSprite::Shape::Polygon:
      if (picture && DrawShapePicture(r, v, s, stats)) break;
      DrawBlock(r, v, s.CachedOutline(), pos.y, s.height, s.color);
      break;
    case WorldSprite::Shape::Disc: {
      if (picture && DrawDiscPicture(r, v, s, stats)) break;
      const std::vector<Vector2>& outline = s.CachedOutline();
      const float y = pos.y + kLift;
      // A darker rim, then the body.
      std::vector<Vector2>& rim = S().rim;
      rim.clear();
      const Vector2 c{pos.x, pos.z};
      for (const Vector2& p : outline) rim.push_back(c + (p - c) * 1.12f);
      FillProjected(r, v, rim, y, Shade(s.color, 0.55f));
      FillProjected(r, v, outline, y, s.color);
      const float radius = s.radius * std::fabs(t->lossyScale().x);
      Vector3 fwd = t->forward();
      fwd.y = 0;
      fwd = fwd.normalized();
      if (fwd.sqrMagnitude() == 0) fwd = Vector3::forward();
      const Vector3 right{fwd.z, 0, -fwd.x};
      const Vector3 centre{pos.x, y, pos.z};
      if (!v.InFront(centre)) break;
      const float ppu = v.PixelsPerUnit(centre);
      if (s.facingMark) {
        r.DrawLine(v.Px(centre), v.Px(centre + fwd * (radius * 1.05f)), s.facingColor,
                   std::max(1.0f, radius * 0.22f * ppu));
      }
      if (s.weaponMark) {
        Vector3 hand = centre + right * (radius * 0.7f) + fwd * (radius * 0.55f);
        if (v.InFront(hand)) r.FillDisc(v.Px(hand), std::max(1.5f, radius * 0.3f * ppu), s.weaponColor);
      }
      break;
    }
    case WorldSprite::Shape::Ring: {
      const std::vector<Vector2>& outline = s.CachedOutline();
      const float y = pos.y + kLift;
      const Vector3 centre{pos.x, y, pos.z};
      const float w = std::max(1.0f, s.lineWidth * (v.InFront(centre) ? v.PixelsPerUnit(centre) : 1.0f));
      for (size_t i = 0; i < outline.size(); ++i) {
        Vector3 a{outline[i].x, y, outline[i].y};
        Vector3 b{outline[(i + 1) % outline.size()].x, y, outline[(i + 1) % outline.size()].y};
        if (!v.InFront(a) || !v.InFront(b)) continue;
        r.DrawLine(v.Px(a), v.Px(b), s.color, w);
      }
      if (picture) {
        std::vector<PictureDraw>& places = S().places;
        places.clear();
        for (const Vector2& p : outline) {
          const Vector3 at{p.x, y, p.y};
          if (!v.InFront(at)) continue;
          const float size = s.lineWidth * kRingPictureSize * s.spriteScale * v.PixelsPerUnit(at);
          const Vector2 px = v.Px(at);
          if (v.OnScreen(px, size)) places.push_back({px, size, PictureAngle(v, s, at), Color(1, 1, 1, s.color.a)});
        }
        DrawPlaces(r, s, stats);
      }
      break;
    }
  }
}

int DrawParticles(IRenderer& r, const View& v, const ParticleSystem& ps) {
  int n = 0;
  for (const ParticleSystem::Particle& p : ps.particles()) {
    if (p.color.a <= 0 || p.size <= 0 || !v.Sees(p.position, p.size * 0.5f)) continue;
    const float radius = std::max(0.75f, p.size * 0.5f * v.PixelsPerUnit(p.position));
    r.FillDisc(v.Px(p.position), radius, p.color);
    ++n;
  }
  return n;
}

bool DrawTrail(IRenderer& r, const View& v, const TrailRenderer& tr, float now) {
  std::vector<TrailRenderer::Point>& pts = S().trail;
  pts.assign(tr.points().begin(), tr.points().end());
  if (tr.emitting && !pts.empty()) pts.push_back({tr.transform()->position(), now});
  if (pts.size() < 2) return false;
  const float life = std::max(1e-3f, tr.time);
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const Vector3 a = pts[i].position, b = pts[i + 1].position;
    if (!v.InFront(a) || !v.InFront(b)) continue;
    // Newest point = head (start values), oldest = tail (end values).
    const float age = Mathf::Clamp01((now - pts[i + 1].bornAt) / life);
    const float width = Mathf::LerpUnclamped(tr.startWidth, tr.endWidth, age);
    const Color c = Color::Lerp(tr.startColor, tr.endColor, age);
    if (width <= 0 || c.a <= 0) continue;
    r.DrawLine(v.Px(a), v.Px(b), c, std::max(1.0f, width * v.PixelsPerUnit((a + b) * 0.5f)));
  }
  return true;
}

}  // namespace

// ---- WorldSprite -----------------------------------------------------------------------------

namespace {
void ComputeOutline(const WorldSprite& sp, std::vector<Vector2>& out) {
  using Shape = WorldSprite::Shape;
  const Shape shape = sp.shape;
  const float radius = sp.radius;
  const Vector2 size = sp.size;
  const std::vector<Vector2>& points = sp.points;
  const Transform* t = sp.transform();
  const Vector3 s = t->lossyScale();
  out.clear();
  auto toWorld = [&](Vector2 local) {
    Vector3 w = t->position() + t->rotation() * Vector3{local.x * std::fabs(s.x), 0, local.y * std::fabs(s.z)};
    return Vector2{w.x, w.z};
  };
  switch (shape) {
    case Shape::Disc:
    case Shape::Ring: {
      const float rr = radius * std::fabs(s.x);
      const Vector3 p = t->position();
      for (int i = 0; i < kCircleSegments; ++i) {
        const float a = static_cast<float>(i) * 2.0f * Mathf::PI / kCircleSegments;
        out.push_back({p.x + std::cos(a) * rr, p.z + std::sin(a) * rr});
      }
      break;
    }
    case Shape::Box: {
      const float hx = size.x * 0.5f, hz = size.y * 0.5f;
      for (Vector2 c : {Vector2{-hx, -hz}, Vector2{hx, -hz}, Vector2{hx, hz}, Vector2{-hx, hz}}) out.push_back(toWorld(c));
      break;
    }
    case Shape::Polygon:
      for (Vector2 c : points) out.push_back(toWorld(c));
      break;
  }
}
}  // namespace

std::vector<Vector2> WorldSprite::WorldOutline() const { return CachedOutline(); }

bool WorldSprite::Key::operator==(const Key& o) const {
  return position == o.position && scale == o.scale && rotation.x == o.rotation.x && rotation.y == o.rotation.y &&
         rotation.z == o.rotation.z && rotation.w == o.rotation.w && shape == o.shape && radius == o.radius &&
         height == o.height && size == o.size;
}

void WorldSprite::Refresh() const {
  const Transform* t = transform();
  Key k{t->position(), t->lossyScale(), t->rotation(), shape, radius, height, size};
  if (cached_ && k == key_ && keyPoints_ == points) return;
  cached_ = true;
  key_ = k;
  keyPoints_ = points;
  ComputeOutline(*this, outline_);
  // The world box of the outline, up to the shape's height.
  const std::vector<Vector2>& o = outline_;
  const Vector3 p = k.position;
  if (o.empty()) {
    bounds_ = {p, Vector3::zero()};
    return;
  }
  Vector2 lo = o[0], hi = o[0];
  for (const Vector2& q : o) {
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
  }
  float top = p.y + std::max(height, kLift);
  if (shape == Shape::Disc) top = p.y + std::max(radius * std::fabs(k.scale.x), kLift);
  bounds_ = {{(lo.x + hi.x) * 0.5f, (p.y + top) * 0.5f, (lo.y + hi.y) * 0.5f},
             {(hi.x - lo.x) * 0.5f, (top - p.y) * 0.5f, (hi.y - lo.y) * 0.5f}};
}

const std::vector<Vector2>& WorldSprite::CachedOutline() const {
  Refresh();
  return outline_;
}

Bounds WorldSprite::bounds() const {
  Refresh();
  return bounds_;
}

void WorldSprite::OnEnabledStateChanged(bool on) { WorldView::SetListed(this, slot_, 0, on); }
void TrailRenderer::OnEnabledStateChanged(bool on) { WorldView::SetListed(this, viewSlot_, 1, on); }
void ParticleSystem::OnEnabledStateChanged(bool on) { WorldView::SetListed(this, viewSlot_, 2, on); }

void WorldView::SetListed(Component* c, int& slot, int kind, bool on) {
  std::vector<Listed>& list = S().lists[kind];
  if (on) {
    if (slot >= 0) return;
    slot = static_cast<int>(list.size());
    list.push_back({c->id(), c, &slot});
    return;
  }
  // Removal keeps the order of the others (ties in drawing order follow it).
  if (slot < 0 || static_cast<size_t>(slot) >= list.size() || list[static_cast<size_t>(slot)].c != c) {
    slot = -1;
    return;
  }
  list.erase(list.begin() + slot);
  for (size_t i = static_cast<size_t>(slot); i < list.size(); ++i)
    if (list[i].live()) *list[i].slot = static_cast<int>(i);
  slot = -1;
}

bool WorldSprite::IsVisibleToAnyCamera() const {
  if (!enabled() || !gameObject()->activeInHierarchy()) return false;
  return Camera::IsVisibleToAnyCamera(bounds());
}

// ---- WorldView -------------------------------------------------------------------------------

void WorldView::FillConvex(IRenderer& r, const std::vector<Vector2>& pts, Color c) {
  if (pts.size() < 3 || c.a <= 0) return;
  if (auto* sdl = dynamic_cast<SdlRenderer*>(&r); sdl && sdl->sdlRenderer()) {
    std::vector<SDL_Vertex>& verts = S().verts;
    verts.clear();
    const SDL_Color col{c.R8(), c.G8(), c.B8(), c.A8()};
    for (const Vector2& p : pts) verts.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, col, SDL_FPoint{0, 0}});
    std::vector<int>& idx = S().idx;
    idx.clear();
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
      idx.push_back(0);
      idx.push_back(static_cast<int>(i));
      idx.push_back(static_cast<int>(i + 1));
    }
    SDL_SetRenderDrawBlendMode(sdl->sdlRenderer(), SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(sdl->sdlRenderer(), nullptr, verts.data(), static_cast<int>(verts.size()), idx.data(),
                       static_cast<int>(idx.size()));
    return;
  }
  // Any other back end: one-pixel rows across the polygon.
  float minY = pts[0].y, maxY = pts[0].y;
  for (const Vector2& p : pts) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  minY = std::max(minY, 0.0f);
  maxY = std::min(maxY, static_cast<float>(r.Height()));
  for (int y = static_cast<int>(std::floor(minY)); y < static_cast<int>(std::ceil(maxY)); ++y) {
    const float sy = static_cast<float>(y) + 0.5f;
    float xl = INFINITY, xr = -INFINITY;
    for (size_t i = 0; i < pts.size(); ++i) {
      const Vector2 a = pts[i], b = pts[(i + 1) % pts.size()];
      if ((a.y <= sy) == (b.y <= sy)) continue;
      const float x = a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x);
      xl = std::min(xl, x);
      xr = std::max(xr, x);
    }
    if (xr > xl) r.FillRect({xl, static_cast<float>(y), xr - xl, 1}, c);
  }
}

WorldView::Stats WorldView::Draw(IRenderer& r, Camera* camera) {
  Stats st;
  Camera* cam = camera ? camera : Camera::main();
  if (!cam || !cam->isActiveAndEnabled()) {
    S().last = st;
    return st;
  }
  // The camera maps to this picture for the draw.
  const int oldW = cam->targetWidth(), oldH = cam->targetHeight();
  Camera::onPreRender.Invoke(*cam);
  cam->SetTargetSize(r.Width(), r.Height());
  const float H = static_cast<float>(r.Height());
  const Rect vp = cam->pixelRect();
  const Rect vpPx{vp.x, H - vp.yMax(), vp.width, vp.height};
  if (vp.width > 0 && vp.height > 0) {
    r.PushClip(vpPx);
    r.FillRect(vpPx, cam->backgroundColor);
    struct Hold {
      Camera* c;
      explicit Hold(Camera* cam) : c(cam) { c->HoldPose(true); }
      ~Hold() { c->HoldPose(false); }
    } hold(cam);
    View v{*cam, H, cam->transform()->right(), vpPx};

    State& state = S();
    std::vector<State::Item>& items = state.items;
    items.clear();
    std::vector<Listed>& sprites = state.lists[0];
    for (size_t i = 0; i < sprites.size(); ++i) {
      if (!sprites[i].live()) {  // died without being disabled (a torn-down scene)
        sprites.erase(sprites.begin() + static_cast<long>(i));
        for (size_t j = i; j < sprites.size(); ++j)
          if (sprites[j].live()) *sprites[j].slot = static_cast<int>(j);
        --i;
        continue;
      }
      const auto* s = static_cast<const WorldSprite*>(sprites[i].c);
      const Bounds b = s->bounds();
      if (!cam->IsVisible(b)) {
        ++st.culled;
        continue;
      }
      items.push_back({s->order, cam->WorldToCameraPoint(b.center).z, static_cast<uint32_t>(i), s});
    }
    // Equal order and depth: in the order enabled (a total order, so the sort is stable).
    std::sort(items.begin(), items.end(), [](const State::Item& a, const State::Item& b) {
      if (a.order != b.order) return a.order < b.order;
      if (a.depth != b.depth) return a.depth > b.depth;
      return a.seq < b.seq;
    });
    DiscBatch& batch = state.discs;
    // Batched discs and batched pictures wait for the next sprite that is drawn on its own.
    auto flush = [&] {
      if (batch.empty() && state.usedGroups == 0) return;
      if (!batch.empty()) {
        batch.Flush(r);
        ++st.batches;
      }
      FlushPictures(r, batch, st);
      if (!batch.empty()) {
        batch.Flush(r);
        ++st.batches;
      }
    };
    for (const State::Item& it : items) {
      const WorldSprite& sp = *it.sprite;
      if (sp.batched && sp.shape == WorldSprite::Shape::Disc) {
        if (sp.sprite.empty()) AddBatchedDisc(v, sp, batch);
        else AddBatchedPicture(v, sp);
      } else {
        flush();
        DrawSprite(r, v, sp, st);
      }
      ++st.sprites;
    }
    flush();
    const float now = Time::time();
    for (const Listed& l : state.lists[1])
      if (l.live() && static_cast<TrailRenderer*>(l.c)->enabled() && DrawTrail(r, v, *static_cast<TrailRenderer*>(l.c), now))
        ++st.trails;
    for (const Listed& l : state.lists[2])
      if (l.live() && static_cast<ParticleSystem*>(l.c)->enabled())
        st.particles += DrawParticles(r, v, *static_cast<ParticleSystem*>(l.c));
    r.PopClip();
  }
  cam->SetTargetSize(oldW, oldH);
  Camera::onPostRender.Invoke(*cam);
  S().last = st;
  return st;
}

const WorldView::Stats& WorldView::lastStats() { return S().last; }

void WorldView::Install() {
  State& s = S();
  Engine* e = Engine::Current();
  if (!e || installed()) return;
  s.hooks.clear();
  s.engine = e;
  // The world goes under the interface: its render hook must come first.
  const bool ui = UiSystem::installed();
  if (ui) UiSystem::Uninstall();
  s.hooks.push_back(e->AddHook(EnginePhase::Render, [] {
    if (IRenderer* r = UiSystem::renderer()) Draw(*r);
  }));
  s.hooks.push_back(e->AddHook(EnginePhase::Shutdown, [] {
    S().hooks.clear();
    S().engine = nullptr;
  }));
  if (ui) UiSystem::Install();
  SetScreenshotWorldDrawer([](IRenderer& r) { Draw(r); });
}

void WorldView::Uninstall() {
  State& s = S();
  if (s.engine && Engine::Current() == s.engine)
    for (int id : s.hooks) s.engine->RemoveHook(id);
  s.hooks.clear();
  s.engine = nullptr;
  SetScreenshotWorldDrawer(nullptr);
}

bool WorldView::installed() { return S().engine && S().engine == Engine::Current() && !S().hooks.empty(); }

}  // namespace eng
