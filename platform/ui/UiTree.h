#pragma once
// The flattened interface: every visible graphic of every enabled canvas in drawing order,
// with its clip rectangle and alpha. Drawing walks it forwards; pointer hit tests walk it
// backwards, so what is drawn on top takes the pointer.
#include <optional>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace eng {

struct UiItem {
  Graphic* graphic = nullptr;  // borrowed for the current pass
  const Canvas* canvas = nullptr;  // the sorting canvas it belongs to
  std::optional<Rect> clip;    // screen pixels (y up), from masks above it
  float alpha = 1;             // canvas groups' alpha
  bool draw = true;            // false for a mask's hidden graphic
  bool raycast = true;         // the graphic can take pointer events
};

// Every sorting canvas (root canvases and nested ones with overrideSorting), enabled and
// active, in drawing order.
std::vector<Canvas*> SortingCanvasesInOrder();
std::vector<UiItem> CollectUiItems();
// The same into a caller's vector (contents replaced, storage reused). With raycastOnly, only
// the graphics that take pointer events are listed (for hit tests).
void CollectUiItems(std::vector<UiItem>& out, bool raycastOnly = false);
// The top-most raycast target under a screen point (pixels, y up), or null.
GameObject* UiRaycastTop(Vector2 screen, const std::vector<UiItem>& items);
std::vector<GameObject*> UiRaycastAll(Vector2 screen, const std::vector<UiItem>& items);

}  // namespace eng
