#pragma once
// The rectangle of an interface object, relative to its parent's rectangle.
//
// Anchors (anchorMin, anchorMax) are fractions of the parent's rectangle; the object's pivot is
// a fraction of its own rectangle. sizeDelta is the size minus the anchors' span, and
// anchoredPosition is the pivot's offset from the anchor reference point. The Transform's
// local scale scales the rectangle around its pivot; sibling order is the Transform's.
//
// "World" coordinates of interface objects are screen pixels with the origin at the
// bottom-left (as touches are): the root canvas covers the screen, and its scale factor turns
// interface units into pixels.
//
// An object without a RectTransform inside an interface tree counts as stretched over its
// parent with no offsets.
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"

namespace eng {

class RectTransform : public Component {
 public:
  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 anchoredPosition() const { return anchoredPosition_; }
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetAnchors(Vector2 min, Vector2 max) { SetAnchorMin(min); SetAnchorMax(max); }
  void SetPivot(Vector2 v);
  void SetAnchoredPosition(Vector2 v);
  void SetSizeDelta(Vector2 v);
  // Offsets of the lower-left and upper-right corners from their anchors.
  Vector2 offsetMin() const { return anchoredPosition_ - Vector2{sizeDelta_.x * pivot_.x, sizeDelta_.y * pivot_.y}; }
  Vector2 offsetMax() const {
    return anchoredPosition_ + Vector2{sizeDelta_.x * (1 - pivot_.x), sizeDelta_.y * (1 - pivot_.y)};
  }
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  // Fills the parent: anchors 0..1 and zero offsets.
  void Stretch();
  // Size along one axis (0 = x, 1 = y) as the parent sees it; keeps anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);
  Vector2 localScale2() const;

  // The rectangle in local units, relative to the pivot (x, y = lower-left corner).
  Rect rect() const;
  float width() const { return rect().width; }
  float height() const { return rect().height; }

  // Screen-pixel placement (y up).
  Vector2 WorldPivot() const;
  Vector2 WorldScale() const;
  Rect WorldRect() const;
  // Lower-left, upper-left, upper-right, lower-right corners in screen pixels.
  void GetWorldCorners(Vector3 out[4]) const;
  // Moves the pivot to a screen point (changes anchoredPosition).
  void SetWorldPosition(Vector2 screen);
  // A screen point in this rectangle's local units (relative to the pivot).
  Vector2 ScreenToLocal(Vector2 screen) const;
  bool ContainsScreenPoint(Vector2 screen) const { return WorldRect().Contains(screen); }

  // The RectTransform of an object (null without one).
  static RectTransform* Of(const GameObject* go) { return go ? static_cast<RectTransform*>(go->uiRect()) : nullptr; }

  // Layout caching: while a pass is open, placements are computed once per object (until a
  // rectangle changes).
  static void BeginPass();
  static void EndPass();
  static uint64_t Generation();

  struct Placement {
    Vector2 pivotWorld, scaleWorld;
    Rect local;
  };

 protected:
  // A rectangle that appears or goes away changes its canvas's layout.
  void OnEnabledStateChanged(bool on) override;
  // The object's first rectangle is kept on it, for Of.
  void OnAttached() override {
    if (!gameObject()->uiRect()) gameObject()->SetUiRect(this);
  }

 private:
  static Placement PlacementOf(const GameObject* go);
  void Touch();

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_;
  Vector2 sizeDelta_{100, 100};
};

// A new interface object with a RectTransform under `parent` (null: a scene root).
GameObject* CreateUiObject(std::string_view name, GameObject* parent, Vector2 size = {100, 100});

}  // namespace eng
