/*
 * Turns anchors, pivot, offsets and local scale into screen-pixel placements by recursing from an
 * object up to its root canvas. Setters act only on a changed value: they bump a shared generation
 * counter, empty the placement cache and, except for a plain move outside a layout group, mark the
 * layout dirty. Rectangle queries go through PlacementOf, which reads and fills the cache only
 * between BeginPass and EndPass. Cache, counter and pass depth are shared by all objects without a
 * lock, so one thread must make these calls.
 */
#include "platform/ui/RectTransform.h"

#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"

namespace eng {
namespace {
uint64_t gGeneration = 1;
int gPassDepth = 0;

// The placements of one pass: an open-addressing table by object id whose entries count only
// when stamped with the current pass, so emptying it is one increment and its storage is kept
// from pass to pass.
class PlacementCache {
 public:
  using Placement = RectTransform::Placement;
  void Clear() {
    // Stamp 0 belongs to slots that were never written, so the live stamp must not be 0, or Find
    // would accept them.
    if (++stamp_ == 0) {  // wrapped: forget every old stamp
      for (Slot& s : slots_) s.stamp = 0;
      stamp_ = 1;
    }
    used_ = 0;
  }
  // Probes linearly from the hashed slot. The loop ends because Put keeps at least half of the
  // slots free. The pointer holds only until a Put grows the table.
  const Placement* Find(uint64_t key) const {
    if (slots_.empty()) return nullptr;
    for (size_t i = Hash(key) & mask();; i = (i + 1) & mask()) {
      const Slot& s = slots_[i];
      if (s.stamp != stamp_) return nullptr;
      if (s.key == key) return &s.value;
    }
  }
  void Put(uint64_t key, const Placement& p) {
    // Doubles before the load passes one half: with 256 slots, the 129th entry grows the table to
    // 512. An empty table gets its first slots here too.
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    for (size_t i = Hash(key) & mask();; i = (i + 1) & mask()) {
      Slot& s = slots_[i];
      if (s.stamp != stamp_) {
        s = {key, stamp_, p};
        ++used_;
        return;
      }
      if (s.key == key) {
        s.value = p;
        return;
      }
    }
  }

 private:
  struct Slot {
    uint64_t key = 0;
    uint32_t stamp = 0;
    Placement value;
  };
  // The low bits of the product depend only on the key's low bits, so the shift drops them in
  // favour of better mixed ones.
  static size_t Hash(uint64_t k) { return static_cast<size_t>((k * 0x9E3779B97F4A7C15ull) >> 20); }
  // Works as a mask because the size starts at 256 and only doubles, so it stays a power of two.
  size_t mask() const { return slots_.size() - 1; }
  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 256 : old.size() * 2, Slot{});
    const uint32_t live = stamp_;
    stamp_ = 1;
    used_ = 0;
    // Only entries of the live stamp move over; the stamp restarts at 1, as the new slots hold 0.
    for (const Slot& s : old)
      if (s.stamp == live) Put(s.key, s.value);
  }
  std::vector<Slot> slots_;
  uint32_t stamp_ = 1;
  size_t used_ = 0;
};
PlacementCache& Cache() {
  static PlacementCache cache;
  return cache;
}
}  // namespace

void RectTransform::Touch() {
  ++gGeneration;
  Cache().Clear();
  // Before the component is attached there is no object to mark, and the setter just stores its
  // value.
  if (gameObject()) UiRegistry::MarkLayoutDirty(gameObject());
}

void RectTransform::OnEnabledStateChanged(bool) {
  Cache().Clear();
  UiRegistry::MarkLayoutDirty(gameObject());
}

uint64_t RectTransform::Generation() { return gGeneration; }

void RectTransform::BeginPass() {
  // Passes may nest: inner ones share the outer one's placements, and only the outermost clears
  // them.
  if (gPassDepth++ == 0) Cache().Clear();
}

void RectTransform::EndPass() {
  if (gPassDepth > 0 && --gPassDepth == 0) Cache().Clear();
}

void RectTransform::SetAnchorMin(Vector2 v) { if (v != anchorMin_) { anchorMin_ = v; Touch(); } }
void RectTransform::SetAnchorMax(Vector2 v) { if (v != anchorMax_) { anchorMax_ = v; Touch(); } }
void RectTransform::SetPivot(Vector2 v) { if (v != pivot_) { pivot_ = v; Touch(); } }
void RectTransform::SetAnchoredPosition(Vector2 v) {
  if (v == anchoredPosition_) return;
  anchoredPosition_ = v;
  // A new place of the same size changes no layout, unless a group places this object (it puts
  // it back): plates and numbers that follow the world move without a layout pass.
  const GameObject* parent = gameObject() ? gameObject()->parentObject() : nullptr;
  if (parent && HasEnabledLayoutGroup(parent)) {
    Touch();
  } else {
    // The cache still has to go: placements of this object and its descendants computed in an open
    // pass hold the old pivot.
    ++gGeneration;
    Cache().Clear();
  }
}
void RectTransform::SetSizeDelta(Vector2 v) { if (v != sizeDelta_) { sizeDelta_ = v; Touch(); } }

void RectTransform::SetOffsetMin(Vector2 v) {
  // The upper-right corner stays put. It must be read before SetSizeDelta, since it is derived
  // from the size. With pivot 0.5 and offsets -50..50, a new minimum of -70 gives size 120 and
  // position -70 + 60 = -10.
  Vector2 max = offsetMax();
  Vector2 size = max - v;
  SetSizeDelta(size);
  SetAnchoredPosition(v + Vector2{size.x * pivot_.x, size.y * pivot_.y});
}

void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 min = offsetMin();
  Vector2 size = v - min;
  SetSizeDelta(size);
  SetAnchoredPosition(min + Vector2{size.x * pivot_.x, size.y * pivot_.y});
}

void RectTransform::Stretch() {
  SetAnchors({0, 0}, {1, 1});
  SetSizeDelta({0, 0});
  SetAnchoredPosition({0, 0});
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  GameObject* parent = gameObject()->parentObject();
  float parentSize = 0;
  if (parent) {
    Rect pr = PlacementOf(parent).local;
    parentSize = axis == 0 ? pr.width : pr.height;
  }
  // Solves the placement formula for sizeDelta: in a parent 400 wide with anchors 0.25 to 0.75, a
  // size of 300 needs 300 - 200 = 100. Without a parent the size is stored as it is.
  Vector2 sd = sizeDelta_;
  float span = axis == 0 ? anchorMax_.x - anchorMin_.x : anchorMax_.y - anchorMin_.y;
  (axis == 0 ? sd.x : sd.y) = size - parentSize * span;
  SetSizeDelta(sd);
}

Vector2 RectTransform::localScale2() const {
  Vector3 s = transform()->localScale();
  return {s.x, s.y};
}

RectTransform::Placement RectTransform::PlacementOf(const GameObject* go) {
  uint64_t key = go->id().key();
  if (gPassDepth > 0)
    if (const Placement* cached = Cache().Find(key)) return *cached;
  Placement p;
  Canvas* canvas = go->GetComponent<Canvas>();
  GameObject* parent = go->parentObject();
  bool rootCanvas = canvas && canvas->isRootCanvas();
  if (rootCanvas || !parent) {
    Vector2 screen = UiScreen::Size();
    float scale = canvas ? canvas->scaleFactor() : 1.0f;
    // Written as a negation so that NaN, like zero and negative scales, falls back to 1.
    if (!(scale > 0)) scale = 1;
    // A 1920x1080 screen at scale 2 gives a root of 960x540 units with its pivot at pixel (960,
    // 540).
    Vector2 size = screen / scale;
    p.local = {-size.x / 2, -size.y / 2, size.x, size.y};
    p.pivotWorld = screen / 2;
    p.scaleWorld = {scale, scale};
  } else {
    Placement pp = PlacementOf(parent);
    const RectTransform* rt = Of(go);
    Vector2 aMin = rt ? rt->anchorMin_ : Vector2{0, 0};
    Vector2 aMax = rt ? rt->anchorMax_ : Vector2{1, 1};
    Vector2 piv = rt ? rt->pivot_ : Vector2{0.5f, 0.5f};
    Vector2 sd = rt ? rt->sizeDelta_ : Vector2{0, 0};
    Vector2 ap = rt ? rt->anchoredPosition_ : Vector2{0, 0};
    Vector3 ls3 = go->transform()->localScale();
    const Rect& pr = pp.local;
    float w = pr.width * (aMax.x - aMin.x) + sd.x;
    float h = pr.height * (aMax.y - aMin.y) + sd.y;
    p.local = {-piv.x * w, -piv.y * h, w, h};
    // The anchor reference point in the parent's units, picked between the anchors by the pivot: a
    // parent from -200, 400 wide, with anchors 0.25 to 0.75 and pivot 0.5 gives 0.
    Vector2 ref{pr.x + pr.width * (aMin.x + (aMax.x - aMin.x) * piv.x),
                pr.y + pr.height * (aMin.y + (aMax.y - aMin.y) * piv.y)};
    Vector2 lp = ref + ap;
    // The offset is scaled by the parent only; the object's own scale acts on its rectangle and
    // its children.
    p.pivotWorld = pp.pivotWorld + Vector2{pp.scaleWorld.x * lp.x, pp.scaleWorld.y * lp.y};
    p.scaleWorld = {pp.scaleWorld.x * ls3.x, pp.scaleWorld.y * ls3.y};
  }
  if (gPassDepth > 0) Cache().Put(key, p);
  return p;
}

Rect RectTransform::rect() const { return PlacementOf(gameObject()).local; }
Vector2 RectTransform::WorldPivot() const { return PlacementOf(gameObject()).pivotWorld; }
Vector2 RectTransform::WorldScale() const { return PlacementOf(gameObject()).scaleWorld; }

Rect RectTransform::WorldRect() const {
  Placement p = PlacementOf(gameObject());
  // A negative scale swaps the edges, so the result is sorted to keep width and height
  // non-negative.
  float x0 = p.pivotWorld.x + p.scaleWorld.x * p.local.x;
  float x1 = p.pivotWorld.x + p.scaleWorld.x * p.local.xMax();
  float y0 = p.pivotWorld.y + p.scaleWorld.y * p.local.y;
  float y1 = p.pivotWorld.y + p.scaleWorld.y * p.local.yMax();
  return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  Rect r = WorldRect();
  out[0] = {r.x, r.y, 0};
  out[1] = {r.x, r.yMax(), 0};
  out[2] = {r.xMax(), r.yMax(), 0};
  out[3] = {r.xMax(), r.y, 0};
}

void RectTransform::SetWorldPosition(Vector2 screen) {
  GameObject* parent = gameObject()->parentObject();
  if (!parent) return;
  Placement pp = PlacementOf(parent);
  Vector2 cur = WorldPivot();
  // The pixel distance becomes parent units: 10 pixels under a parent scale of 2 move the position
  // by 5. A zero scale counts as 1 to avoid dividing by zero.
  Vector2 d = screen - cur;
  float sx = pp.scaleWorld.x != 0 ? pp.scaleWorld.x : 1, sy = pp.scaleWorld.y != 0 ? pp.scaleWorld.y : 1;
  SetAnchoredPosition(anchoredPosition_ + Vector2{d.x / sx, d.y / sy});
}

Vector2 RectTransform::ScreenToLocal(Vector2 screen) const {
  Placement p = PlacementOf(gameObject());
  float sx = p.scaleWorld.x != 0 ? p.scaleWorld.x : 1, sy = p.scaleWorld.y != 0 ? p.scaleWorld.y : 1;
  return {(screen.x - p.pivotWorld.x) / sx, (screen.y - p.pivotWorld.y) / sy};
}

GameObject* CreateUiObject(std::string_view name, GameObject* parent, Vector2 size) {
  GameObject* go = GameObject::Create(name, parent ? parent->transform() : nullptr);
  RectTransform* rt = go->AddComponent<RectTransform>();
  // The default anchors coincide, so sizeDelta is the whole size, whatever the parent's.
  rt->SetSizeDelta(size);
  return go;
}

}  // namespace eng
