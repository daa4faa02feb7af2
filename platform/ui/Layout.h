#pragma once
// Automatic layout: horizontal, vertical and grid groups place their active children in
// sibling order; LayoutElement gives a child fixed minimum / preferred / flexible sizes;
// ContentSizeFitter sizes an object to its preferred size. The UI system runs the layout of
// every canvas once a frame before drawing (and before hit tests), widths first, then heights
// (a wrapped text's height depends on the width it got).
#include "platform/ui/Graphic.h"

namespace eng {

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
};

class LayoutElement : public Component, public ILayoutSource {
 public:
  bool ignoreLayout = false;
  // Below 0: not set.
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  int priority = 1;
  void CalcLayout(int axis, LayoutProps& out) override;
  int layoutPriority() const override { return priority; }
};

class LayoutGroup : public Component, public ILayoutSource {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  // Sets the children's positions (and sizes when the group controls them) along one axis.
  virtual void SetLayout(int axis) = 0;

 protected:
  // Active children that take part in layout, in sibling order.
  std::vector<RectTransform*> Children() const;
  // Places a child along an axis at `pos` from the start edge (left, or top) with `size`.
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
  float AlignmentOnAxis(int axis) const;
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

 private:
  bool vertical_;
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

 private:
  void CellCounts(int n, int& columns, int& rows) const;
};

class ContentSizeFitter : public Component {
 public:
  enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
};

// Layout values of an object along an axis, combined from its layout sources.
LayoutProps GetLayoutProps(const GameObject* go, int axis);
inline float GetPreferredSize(const GameObject* go, int axis) {
  LayoutProps p = GetLayoutProps(go, axis);
  return std::max(p.min, p.preferred);
}
// Runs fitters and groups for the tree under `root` (both axes).
void RunLayout(GameObject* root);

}  // namespace eng
