#pragma once
// The interface layer's bookkeeping, so that a frame's work follows what is shown and what
// changed rather than how many objects exist:
// - canvases register while they are enabled and active; layout, drawing and hit tests start
//   from them (no walk over every object);
// - a root canvas is laid out only when something under it changed: a rectangle, a text, a
//   layout value, an object made, destroyed, moved, re-ordered or (de)activated under it, a
//   layout component enabled or disabled, or the screen size;
// - layout values kept in public fields (a font size, a layout element's sizes, a group's
//   spacing) are compared once a pass by the enabled components that hold them (ILayoutInput);
// - selectables register while enabled, so the per-frame state tint visits only those.
// Entries keep their object ids: a component destroyed without being disabled (a torn-down
// scene) is dropped, never touched.
#include <cstdint>
#include <vector>

#include "platform/engine/GameObject.h"

namespace eng {

class Canvas;
class Selectable;

// Where a component sits in one of the registry's lists (-1: not listed).
struct UiSlot {
  int index = -1;
};

// A component whose public fields feed layout: reports (and forgets) a change since last asked.
class ILayoutInput {
 public:
  virtual ~ILayoutInput() = default;
  virtual bool LayoutInputsChanged() = 0;
  UiSlot layoutInputSlot;
};

class UiRegistry {
 public:
  static void SetCanvasEnabled(Canvas* c, UiSlot& slot, bool on);
  static void SetSelectableEnabled(Selectable* s, UiSlot& slot, bool on);
  static void SetLayoutInputEnabled(Component* c, ILayoutInput* input, bool on);

  // Something under `go` changed: its root canvas is laid out again before it is next used.
  static void MarkLayoutDirty(const GameObject* go);
  static void MarkAllLayoutDirty();

  // Compares the layout inputs, then runs `layout` on every enabled, active root canvas that
  // needs it. Returns how many were laid out.
  static int LayoutDirtyRoots(void (*layout)(GameObject* root));

  // Enabled, active sorting canvases (root canvases, and nested ones with overrideSorting)
  // whose canvases above are enabled too, in drawing order: by sortingOrder, ties in tree order.
  static const std::vector<Canvas*>& SortingCanvases();

  // Calls f(Selectable*) for each enabled, active selectable (f may enable or disable some:
  // those join or leave from the next call).
  template <typename F>
  static void ForEachSelectable(F&& f) {
    const size_t n = SelectableCount();
    for (size_t i = 0; i < n && i < SelectableCount(); ++i)
      if (Selectable* s = SelectableAt(i)) f(s);
  }

  // Forgets everything (the engine is going away).
  static void Clear();

 private:
  static size_t SelectableCount();
  static Selectable* SelectableAt(size_t i);
};

}  // namespace eng
