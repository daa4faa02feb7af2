#pragma once
// Canvases (the roots of interface trees), their scaler, canvas groups and the screen size.
#include <tuple>

#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/ui/UiRegistry.h"

namespace eng {

// The screen the interface is laid out for, in pixels. The UI system keeps it equal to the
// renderer's output (or the input layer's screen size when headless).
class UiScreen {
 public:
  static Vector2 Size();
  static void SetSize(Vector2 pixels);
};

// The root of an interface tree, or (nested) a tree part with its own drawing order.
// A disabled canvas draws nothing and takes no pointer events. Root canvases cover the screen.
// Drawing order: canvases that sort (root canvases, and nested ones with overrideSorting) are
// drawn by ascending sortingOrder, ties in tree order; inside a canvas, later siblings are drawn
// over earlier ones.
class Canvas : public Component {
 public:
  bool overrideSorting = false;
  int sortingOrder = 0;

  // No Canvas on any ancestor.
  bool isRootCanvas() const;
  // The canvas whose order applies (this one when it sorts, else the nearest sorting ancestor).
  const Canvas* sortingCanvas() const;
  bool sorts() const { return overrideSorting || isRootCanvas(); }
  // Interface units to pixels (from a CanvasScaler on a root canvas, else 1; nested canvases
  // take their root's).
  float scaleFactor() const;
  Canvas* rootCanvas();

 protected:
  void OnEnabledStateChanged(bool on) override { UiRegistry::SetCanvasEnabled(this, slot_, on); }

 private:
  friend class UiRegistry;
  UiSlot slot_;
  bool layoutDirty_ = true;  // (root canvases) something under it changed since its last layout
};

// Scales a root canvas with the screen.
class CanvasScaler : public Component, public ILayoutInput {
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  float scaleFactor = 1;                 // ConstantPixelSize
  Vector2 referenceResolution{540, 960};  // ScaleWithScreenSize
  float matchWidthOrHeight = 0;          // 0 = match width, 1 = match height (log blend)
  float ComputeScale(Vector2 screen) const;
  bool LayoutInputsChanged() override;

 protected:
  void OnEnabledStateChanged(bool on) override { UiRegistry::SetLayoutInputEnabled(this, this, on); }

 private:
  std::tuple<ScaleMode, float, Vector2, float> seen_{};
};

// Alpha and interactivity for a whole subtree. Alpha multiplies down the tree; a group that
// does not block raycasts lets pointer events pass through its graphics; a group that is not
// interactable disables the selectables below it (they still block what is under them).
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // Effective values for an object: its own and its ancestors' groups.
  static float AlphaOf(const GameObject* go);
  static bool InteractableOf(const GameObject* go);
  static bool BlocksRaycastsOf(const GameObject* go);
};

// Switches pointer hit testing of its canvas off when disabled. Canvases without one are hit
// tested too.
class GraphicRaycaster : public Component {
 public:
  bool ignoreReversedGraphics = true;
};

}  // namespace eng
