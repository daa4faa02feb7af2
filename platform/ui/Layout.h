#pragma once
// Automatic layout: horizontal, vertical and grid groups place their active children in
// sibling order; LayoutElement gives a child fixed minimum / preferred / flexible sizes;
// ContentSizeFitter sizes an object to its preferred size. The UI system runs the layout of
// every canvas once a frame before drawing (and before hit tests), widths first, then heights
// (a wrapped text's height depends on the width it got).
#include <tuple>
#include <utility>

#include "platform/ui/Graphic.h"

namespace eng {

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
};

class LayoutElement : public Component, public ILayoutSource, public ILayoutInput {
 public:
  bool ignoreLayout = false;
  // Below 0: not set.
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  int priority = 1;
  void CalcLayout(int axis, LayoutProps& out) override;
  int layoutPriority() const override { return priority; }
  bool LayoutInputsChanged() override;

 protected:
  void OnEnabledStateChanged(bool on) override { UiRegistry::SetLayoutInputEnabled(this, this, on); }

 private:
  std::tuple<bool, float, float, float, float, float, float, int> seen_{};
};

class LayoutGroup : public Component, public ILayoutSource, public ILayoutInput {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  // Sets the children's positions (and sizes when the group controls them) along one axis.
  virtual void SetLayout(int axis) = 0;
  bool LayoutInputsChanged() override;

 protected:
  void OnEnabledStateChanged(bool on) override { UiRegistry::SetLayoutInputEnabled(this, this, on); }
  // This group's own layout values changed since last asked (the subclasses' fields).
  virtual bool OwnInputsChanged() = 0;
  // Active children that take part in layout, in sibling order (kept storage: valid until the
  // next call on this group).
  const std::vector<RectTransform*>& Children() const;
  // Places a child along an axis at `pos` from the start edge (left, or top) with `size`.
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
  float AlignmentOnAxis(int axis) const;

 private:
  mutable std::vector<RectTransform*> children_;
  std::tuple<float, float, float, float, TextAnchor> seen_{};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = true, childControlHeight = true;
  bool childForceExpandWidth = true, childForceExpandHeight = true;
  bool reverseArrangement = false;
  void CalcLayout(int axis, LayoutProps& out) override;
  void SetLayout(int axis) override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
  bool OwnInputsChanged() override;

 private:
  bool vertical_;
  std::vector<RectTransform*> order_;  // kept storage for a reversed arrangement
  std::tuple<float, bool, bool, bool, bool, bool> seenOwn_{};
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
  Vector2 cellSize{100, 100};
  Vector2 spacing;
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;
  void CalcLayout(int axis, LayoutProps& out) override;
  void SetLayout(int axis) override;

 protected:
  bool OwnInputsChanged() override;

 private:
  void CellCounts(int n, int& columns, int& rows) const;
  std::tuple<Vector2, Vector2, Corner, Axis, Constraint, int> seenOwn_{};
};

class ContentSizeFitter : public Component, public ILayoutInput {
 public:
  enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  bool LayoutInputsChanged() override;

 protected:
  void OnEnabledStateChanged(bool on) override { UiRegistry::SetLayoutInputEnabled(this, this, on); }

 private:
  std::pair<FitMode, FitMode> seen_{};
};

// Layout values of an object along an axis, combined from its layout sources.
LayoutProps GetLayoutProps(const GameObject* go, int axis);
inline float GetPreferredSize(const GameObject* go, int axis) {
  LayoutProps p = GetLayoutProps(go, axis);
  return std::max(p.min, p.preferred);
}
// Runs fitters and groups for the tree under `root` (both axes).
void RunLayout(GameObject* root);
// An enabled layout group on the object (its children's sizes and presence feed it).
bool HasEnabledLayoutGroup(const GameObject* go);

}  // namespace eng
