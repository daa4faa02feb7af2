/*
 * Places and sizes interface objects in two walks over a tree, widths first and then heights. On
 * each object a fitter may set the object's own size, its layout groups divide that size among the
 * children, and the walk moves on to those children. Groups learn what a child wants by merging
 * the layout sources on it; a nested group is such a source too, so requests are gathered from
 * below while sizes are written from above. The LayoutInputsChanged methods stand apart from the
 * walks and report edited settings.
 */
#include "platform/ui/Layout.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
// True (and `seen` updated) when `now` differs from what was seen last.
template <typename T>
bool Changed(T& seen, const T& now) {
  // Asking uses the change up: a second call with the same values returns false. A NaN never
  // equals itself, so a field holding one is reported on every call.
  if (seen == now) return false;
  seen = now;
  return true;
}
}  // namespace

// A new layout field must join this tuple and the type of seen_, or edits to it go unreported.
bool LayoutElement::LayoutInputsChanged() {
  return Changed(seen_, std::make_tuple(ignoreLayout, minWidth, minHeight, preferredWidth, preferredHeight,
                                        flexibleWidth, flexibleHeight, priority));
}

bool LayoutGroup::LayoutInputsChanged() {
  // Both parts are compared (and remembered) every time.
  bool own = OwnInputsChanged();
  bool base = Changed(seen_, std::make_tuple(padding.left, padding.right, padding.top, padding.bottom, childAlignment));
  // Calling both parts inside the || would skip the base part whenever the own part changed, and a
  // padding edit made at the same time would be reported only by the next call.
  return own || base;
}

bool HorizontalOrVerticalLayoutGroup::OwnInputsChanged() {
  return Changed(seenOwn_, std::make_tuple(spacing, childControlWidth, childControlHeight, childForceExpandWidth,
                                           childForceExpandHeight, reverseArrangement));
}

bool GridLayoutGroup::OwnInputsChanged() {
  return Changed(seenOwn_, std::make_tuple(cellSize, spacing, startCorner, startAxis, constraint, constraintCount));
}

bool ContentSizeFitter::LayoutInputsChanged() { return Changed(seen_, std::make_pair(horizontalFit, verticalFit)); }

void LayoutElement::CalcLayout(int axis, LayoutProps& out) {
  out.min = axis == 0 ? minWidth : minHeight;
  out.preferred = axis == 0 ? preferredWidth : preferredHeight;
  out.flexible = axis == 0 ? flexibleWidth : flexibleHeight;
}

// Each of the three values is decided separately. If a source of priority 0 prefers 64 and an
// element of priority 1 prefers 100, the result is 100; if the element leaves it at -1, 64 stays.
// Equal priorities take the larger value, and a value nobody gives is 0.
LayoutProps GetLayoutProps(const GameObject* go, int axis) {
  LayoutProps result;
  int prio[3] = {-1000000, -1000000, -1000000};
  for (auto& c : go->components()) {
    if (!c->alive() || !c->enabled()) continue;
    auto* src = ObjectCast<ILayoutSource>(c.get());
    if (!src) continue;
    if (auto* le = ObjectCast<LayoutElement>(c.get()); le && le->ignoreLayout) continue;
    LayoutProps p{-1, -1, -1};
    src->CalcLayout(axis, p);
    int pr = src->layoutPriority();
    float* dst[3] = {&result.min, &result.preferred, &result.flexible};
    float val[3] = {p.min, p.preferred, p.flexible};
    for (int k = 0; k < 3; ++k) {
      if (val[k] < 0) continue;
      if (pr > prio[k]) {
        prio[k] = pr;
        *dst[k] = val[k];
      } else if (pr == prio[k]) {
        *dst[k] = std::max(*dst[k], val[k]);
      }
    }
  }
  return result;
}

// ---- LayoutGroup -----------------------------------------------------------------------------

const std::vector<RectTransform*>& LayoutGroup::Children() const {
  std::vector<RectTransform*>& out = children_;
  out.clear();
  for (auto& ch : gameObject()->children()) {
    if (!ch->alive() || !ch->activeSelf()) continue;
    RectTransform* rt = RectTransform::Of(ch.get());
    if (!rt) continue;
    bool ignore = false;
    for (auto& c : ch->components())
      if (auto* le = ObjectCast<LayoutElement>(c.get()); le && c->alive() && le->enabled() && le->ignoreLayout)
        ignore = true;
    if (!ignore) out.push_back(rt);
  }
  return out;
}

// Pins both anchors to the start edge, so sizeDelta becomes the child's size and the position runs
// from that edge to the pivot. With pos 10 and pivot 0.5, a width of 100 gives x = 60; a height of
// 40 gives y = -10 - 20 = -30, since y points up.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
  Vector2 aMin = child->anchorMin(), aMax = child->anchorMax(), sd = child->sizeDelta(),
          ap = child->anchoredPosition();
  Vector2 pivot = child->pivot();
  if (axis == 0) {
    aMin.x = aMax.x = 0;
    sd.x = size;
    ap.x = pos + size * pivot.x;
  } else {
    aMin.y = aMax.y = 1;
    sd.y = size;
    ap.y = -pos - size * (1 - pivot.y);
  }
  child->SetAnchors(aMin, aMax);
  child->SetSizeDelta(sd);
  child->SetAnchoredPosition(ap);
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
  int a = static_cast<int>(childAlignment);
  return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

namespace {

struct ChildSize {
  float min, preferred, flexible;
};

// A child the group does not control reports its current size as both minimum and preferred.
// Expand raises flexible to at least 1, so even that child can get a larger slot to be aligned in.
ChildSize GetChildSize(RectTransform* child, int axis, bool control, bool expand) {
  ChildSize s;
  if (control) {
    LayoutProps p = GetLayoutProps(child->gameObject(), axis);
    s = {p.min, std::max(p.min, p.preferred), p.flexible};
  } else {
    float cur = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
    s = {cur, cur, 0};
  }
  if (expand) s.flexible = std::max(s.flexible, 1.0f);
  return s;
}

float StartOffset(const LayoutGroup& g, const RectOffset& pad, float available, int axis, float requiredWithoutPadding,
                  float alignment) {
  float required = requiredWithoutPadding + (axis == 0 ? pad.horizontal() : pad.vertical());
  float surplus = available - required;
  (void)g;
  return (axis == 0 ? pad.left : pad.top) + surplus * alignment;
}

}  // namespace

// Along the group's direction sizes and gaps add up; across it the largest child decides. Three
// children of minimum 20 with spacing 5 and total padding 10 need 10 + 60 + 10 = 80 along and 30
// across.
void HorizontalOrVerticalLayoutGroup::CalcLayout(int axis, LayoutProps& out) {
  bool main = (axis == 1) == vertical_;
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float pad = axis == 0 ? padding.horizontal() : padding.vertical();
  float tMin = pad, tPref = pad, tFlex = 0;
  const auto& kids = Children();
  bool first = true;
  for (RectTransform* c : kids) {
    ChildSize s = GetChildSize(c, axis, control, expand);
    if (main) {
      float sp = first ? 0 : spacing;
      tMin += s.min + sp;
      tPref += s.preferred + sp;
      tFlex += s.flexible;
    } else {
      tMin = std::max(tMin, s.min + pad);
      tPref = std::max(tPref, s.preferred + pad);
      tFlex = std::max(tFlex, s.flexible);
    }
    first = false;
  }
  out.min = tMin;
  out.preferred = std::max(tMin, tPref);
  out.flexible = tFlex;
}

void HorizontalOrVerticalLayoutGroup::SetLayout(int axis) {
  RectTransform* self = RectTransform::Of(gameObject());
  if (!self) return;
  Rect r = self->rect();
  float size = axis == 0 ? r.width : r.height;
  bool main = (axis == 1) == vertical_;
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float align = AlignmentOnAxis(axis);
  float pad = axis == 0 ? padding.horizontal() : padding.vertical();
  // Children() is recomputed (to the same list) by CalcLayout below; a reversed order is kept
  // apart.
  const std::vector<RectTransform*>* list = &Children();
  if (main && reverseArrangement) {
    order_.assign(list->rbegin(), list->rend());
    list = &order_;
  }
  const std::vector<RectTransform*>& kids = *list;
  if (!main) {
    float inner = size - pad;
    for (RectTransform* c : kids) {
      ChildSize s = GetChildSize(c, axis, control, expand);
      // With 180 inside the padding, a child of minimum 50 and preferred 100 gets 100, or the full
      // 180 when it is flexible.
      float required = std::clamp(inner, s.min, s.flexible > 0 ? size : s.preferred);
      float start = StartOffset(*this, padding, size, axis, required, align);
      if (control) {
        SetChildAlongAxis(c, axis, start, required);
      } else {
        float cur = axis == 0 ? c->sizeDelta().x : c->sizeDelta().y;
        SetChildAlongAxis(c, axis, start + (required - cur) * align, cur);
      }
    }
    return;
  }
  LayoutProps total;
  CalcLayout(axis, total);
  float pos = axis == 0 ? padding.left : padding.top;
  // Extra size per unit of flexible: a surplus of 60 over a total of 3 gives 20, so a child with
  // flexible 2 grows by 40.
  float flexMul = 0;
  float surplus = size - total.preferred;
  if (surplus > 0) {
    // StartOffset adds the padding itself, so it is taken out of the total here. The test for 0
    // also guards the division below.
    if (total.flexible == 0) pos = StartOffset(*this, padding, size, axis, total.preferred - pad, align);
    else flexMul = surplus / total.flexible;
  }
  // How far children grow from minimum to preferred: totals of 100 and 200 in a size of 150 give
  // 0.5. Below the total minimum it stays 0, so children keep their minimum and run past the edge.
  float lerp = 0;
  if (total.min != total.preferred) lerp = Mathf::Clamp01((size - total.min) / (total.preferred - total.min));
  for (RectTransform* c : kids) {
    ChildSize s = GetChildSize(c, axis, control, expand);
    float childSize = s.min + (s.preferred - s.min) * lerp + s.flexible * flexMul;
    if (control) {
      SetChildAlongAxis(c, axis, pos, childSize);
    } else {
      float cur = axis == 0 ? c->sizeDelta().x : c->sizeDelta().y;
      SetChildAlongAxis(c, axis, pos + (childSize - cur) * align, cur);
    }
    pos += childSize + spacing;
  }
}

// ---- Grid ------------------------------------------------------------------------------------

void GridLayoutGroup::CellCounts(int n, int& columns, int& rows) const {
  RectTransform* self = RectTransform::Of(gameObject());
  Rect r = self ? self->rect() : Rect{};
  int cx = 1, cy = 1;
  if (constraint == Constraint::FixedColumnCount) {
    cx = std::max(1, constraintCount);
    cy = std::max(1, (n + cx - 1) / cx);
  } else if (constraint == Constraint::FixedRowCount) {
    cy = std::max(1, constraintCount);
    cx = std::max(1, (n + cy - 1) / cy);
  } else {
    // One spacing is added because n cells have n - 1 gaps: width 320 with cells of 100 and
    // spacing 10 gives 330 / 110 = 3. The 0.001 keeps rounding errors from losing a column that
    // fits exactly.
    float w = r.width - padding.horizontal() + spacing.x + 0.001f;
    float h = r.height - padding.vertical() + spacing.y + 0.001f;
    cx = cellSize.x + spacing.x <= 0 ? 1000000 : std::max(1, static_cast<int>(std::floor(w / (cellSize.x + spacing.x))));
    cy = cellSize.y + spacing.y <= 0 ? 1000000 : std::max(1, static_cast<int>(std::floor(h / (cellSize.y + spacing.y))));
  }
  int perMain = startAxis == Axis::Horizontal ? cx : cy;
  perMain = std::max(1, perMain);
  // Counts the lines really filled: five cells with a fixed row count of 4, running horizontally,
  // get 2 columns and so only 3 rows.
  int lines = std::max(1, (n + perMain - 1) / perMain);
  if (startAxis == Axis::Horizontal) {
    columns = std::clamp(cx, 1, std::max(1, n));
    rows = std::clamp(cy, 1, lines);
    if (constraint != Constraint::Flexible) rows = lines;
  } else {
    rows = std::clamp(cy, 1, std::max(1, n));
    columns = std::clamp(cx, 1, lines);
    if (constraint != Constraint::Flexible) columns = lines;
  }
}

void GridLayoutGroup::CalcLayout(int axis, LayoutProps& out) {
  int n = static_cast<int>(Children().size());
  if (axis == 0) {
    int minCols = 1, prefCols = 1;
    if (constraint == Constraint::FixedColumnCount) {
      minCols = prefCols = std::max(1, constraintCount);
    } else if (constraint == Constraint::FixedRowCount) {
      minCols = prefCols = std::max(1, (n + std::max(1, constraintCount) - 1) / std::max(1, constraintCount));
    } else {
      prefCols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
    }
    out.min = padding.horizontal() + (cellSize.x + spacing.x) * minCols - spacing.x;
    out.preferred = padding.horizontal() + (cellSize.x + spacing.x) * prefCols - spacing.x;
    out.flexible = 0;
  } else {
    int rows = 1;
    if (constraint == Constraint::FixedColumnCount) {
      rows = std::max(1, (n + std::max(1, constraintCount) - 1) / std::max(1, constraintCount));
    } else if (constraint == Constraint::FixedRowCount) {
      rows = std::max(1, constraintCount);
    } else {
      RectTransform* self = RectTransform::Of(gameObject());
      // The row count follows from the columns that fit the current width, so the width must be
      // settled before the height is asked for.
      float w = (self ? self->rect().width : 0) - padding.horizontal() + spacing.x + 0.001f;
      int cx = cellSize.x + spacing.x <= 0 ? 1 : std::max(1, static_cast<int>(std::floor(w / (cellSize.x + spacing.x))));
      rows = std::max(1, (n + cx - 1) / cx);
    }
    out.min = out.preferred = padding.vertical() + (cellSize.y + spacing.y) * rows - spacing.y;
    out.flexible = 0;
  }
}

void GridLayoutGroup::SetLayout(int axis) {
  RectTransform* self = RectTransform::Of(gameObject());
  if (!self) return;
  const auto& kids = Children();
  int n = static_cast<int>(kids.size());
  if (n == 0) return;
  int cols = 1, rows = 1;
  CellCounts(n, cols, rows);
  Rect r = self->rect();
  float reqX = cols * cellSize.x + (cols - 1) * spacing.x;
  float reqY = rows * cellSize.y + (rows - 1) * spacing.y;
  float startX = StartOffset(*this, padding, r.width, 0, reqX, AlignmentOnAxis(0));
  float startY = StartOffset(*this, padding, r.height, 1, reqY, AlignmentOnAxis(1));
  int corner = static_cast<int>(startCorner);
  int perMain = startAxis == Axis::Horizontal ? cols : rows;
  for (int i = 0; i < n; ++i) {
    int px, py;
    if (startAxis == Axis::Horizontal) {
      px = i % perMain;
      py = i / perMain;
    } else {
      px = i / perMain;
      py = i % perMain;
    }
    // The corner holds two switches: odd means right, 2 or more means lower. Starting from the
    // right in 3 columns, column 0 becomes 2.
    if (corner % 2 == 1) px = cols - 1 - px;
    if (corner / 2 == 1) py = rows - 1 - py;
    if (axis == 0) SetChildAlongAxis(kids[i], 0, startX + (cellSize.x + spacing.x) * px, cellSize.x);
    else SetChildAlongAxis(kids[i], 1, startY + (cellSize.y + spacing.y) * py, cellSize.y);
  }
}

// ---- The pass --------------------------------------------------------------------------------

namespace {

// What a class is to the layout pass, by class id (learned once per class): the pass reads one
// table entry per component instead of a cast per kind.
enum class LayoutKind : uint8_t { Unknown = 0, None, Fitter, Group };
LayoutKind KindOf(const Component* c) {
  static std::vector<LayoutKind> kinds;
  const uint32_t id = c->typeId();
  if (id >= kinds.size()) kinds.resize(id + 1, LayoutKind::Unknown);
  // Taken after the resize, which can move the entries and would leave an earlier reference
  // dangling.
  LayoutKind& k = kinds[id];
  if (k == LayoutKind::Unknown) {
    Component* m = const_cast<Component*>(c);
    k = ObjectCast<ContentSizeFitter>(m) ? LayoutKind::Fitter : ObjectCast<LayoutGroup>(m) ? LayoutKind::Group : LayoutKind::None;
  }
  return k;
}

}  // namespace

bool HasEnabledLayoutGroup(const GameObject* go) {
  for (const auto& c : go->components())
    if (KindOf(c.get()) == LayoutKind::Group && c->alive() && c->enabled()) return true;
  return false;
}

namespace {

// Parents come before children because SetLayout writes the sizes the children's own fitters and
// groups then read. The fitter likewise precedes the groups on its object. An inactive object ends
// the walk for its subtree; one without a rectangle is passed over, but its children are visited.
void WalkAxis(GameObject* go, int axis) {
  if (!go->activeInHierarchy()) return;
  if (RectTransform* rt = RectTransform::Of(go)) {
    const auto& comps = go->components();
    // Only the first live fitter counts; when it is disabled, a later one is not tried.
    ContentSizeFitter* f = nullptr;
    for (size_t i = 0; i < comps.size() && !f; ++i)
      if (comps[i]->alive() && KindOf(comps[i].get()) == LayoutKind::Fitter)
        f = static_cast<ContentSizeFitter*>(comps[i].get());
    if (f && f->enabled()) {
      auto mode = axis == 0 ? f->horizontalFit : f->verticalFit;
      if (mode != ContentSizeFitter::FitMode::Unconstrained) {
        LayoutProps p = GetLayoutProps(go, axis);
        float size = mode == ContentSizeFitter::FitMode::MinSize ? p.min : std::max(p.min, p.preferred);
        rt->SetSizeWithCurrentAnchors(axis, size);
      }
    }
    for (size_t i = 0; i < go->components().size(); ++i)
      if (Component* c = go->components()[i].get(); KindOf(c) == LayoutKind::Group && c->alive() && c->enabled())
        ObjectCast<LayoutGroup>(c)->SetLayout(axis);
  }
  const auto& kids = go->children();
  for (size_t i = 0; i < kids.size(); ++i) WalkAxis(kids[i].get(), axis);
}

}  // namespace

// The width walk must cover the whole tree before heights start, because asking for a height
// descends through nested groups, and grids there read their own widths.
void RunLayout(GameObject* root) {
  if (!root) return;
  WalkAxis(root, 0);
  WalkAxis(root, 1);
}

}  // namespace eng
