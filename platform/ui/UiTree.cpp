/*
 * Flattens the canvases' object trees into one list of graphics in drawing order and answers
 * pointer hits from that list. CollectUiItems takes the sorting canvases from the registry, works
 * out the clip each one inherits, and lets Walk append its graphics. Clip, alpha and raycast state
 * are stored in each item, so the hit tests need no second tree walk. The items borrow their
 * graphics and canvases, so a list is meant for the current pass.
 */
#include "platform/ui/UiTree.h"

#include <algorithm>

#include "platform/ui/UiRegistry.h"

namespace eng {
namespace {

// No clip yet means unlimited, so the result is simply b. Rectangles that do not meet give a zero
// size, not a negative one: x ranges 0..100 and 150..200 give x0 = 150, x1 = 100 and width 0.
std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
  if (!a) return b;
  float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
  float x1 = std::min(a->xMax(), b.xMax()), y1 = std::min(a->yMax(), b.yMax());
  return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// A canvas without a GraphicRaycaster still takes pointer events; only a disabled one turns them
// off.
bool RaycasterEnabled(const Canvas* c) {
  const GraphicRaycaster* gr = c->GetComponent<GraphicRaycaster>();
  return !gr || gr->enabled();
}

// Appends an object's own graphics before its children's, so children and later siblings end up on
// top. `clip` is passed by value, so a mask narrows it for its own subtree and leaves siblings
// alone.
void Walk(GameObject* go, const Canvas* batch, std::optional<Rect> clip, bool raycaster, bool raycastOnly,
          std::vector<UiItem>& out) {
  if (!go->activeInHierarchy()) return;
  // The batch's own canvas sorts too, so without this exemption the walk would stop at its first
  // object.
  if (go != batch->gameObject()) {
    if (const Canvas* c = go->GetComponent<Canvas>()) {
      if (c->sorts() || !c->enabled()) return;  // drawn as its own batch, or hidden
    }
  }
  const Mask* mask = go->GetComponent<Mask>();
  bool masking = mask && mask->enabled();
  bool hasAlpha = false;
  float alpha = 1;
  for (size_t i = 0; i < go->components().size(); ++i) {
    Component* c = go->components()[i].get();
    auto* g = ObjectCast<Graphic>(c);
    if (!g || !c->alive() || !g->enabled()) continue;
    // The plain flags are tested first, which spares the canvas group lookup for graphics a hit
    // test would drop anyway.
    if (raycastOnly && !(raycaster && g->raycastTarget)) continue;
    const bool raycast = raycaster && g->raycastTarget && CanvasGroup::BlocksRaycastsOf(go);
    if (raycastOnly && !raycast) continue;
    // Alpha belongs to the object, so it is looked up once, and only when a graphic is actually
    // listed.
    if (!hasAlpha) {
      alpha = CanvasGroup::AlphaOf(go);
      hasAlpha = true;
    }
    UiItem it;
    it.graphic = g;
    it.canvas = batch;
    it.clip = clip;
    it.alpha = alpha;
    // A mask's hidden graphic stays in the list, because it can still take pointer events.
    it.draw = !(masking && !mask->showMaskGraphic);
    it.raycast = raycast;
    out.push_back(it);
  }
  // Narrowed only after the object's own graphics were added: a mask clips its children, not
  // itself.
  if (masking) {
    if (const RectTransform* rt = RectTransform::Of(go)) clip = Intersect(clip, rt->WorldRect());
  }
  const auto& kids = go->children();
  for (size_t i = 0; i < kids.size(); ++i) Walk(kids[i].get(), batch, clip, raycaster, raycastOnly, out);
}

}  // namespace

std::vector<Canvas*> SortingCanvasesInOrder() { return UiRegistry::SortingCanvases(); }

std::vector<UiItem> CollectUiItems() {
  std::vector<UiItem> out;
  CollectUiItems(out);
  return out;
}

void CollectUiItems(std::vector<UiItem>& out, bool raycastOnly) {
  out.clear();
  for (Canvas* c : UiRegistry::SortingCanvases()) {
    // Masks above a nested sorting canvas still clip it.
    std::optional<Rect> clip;
    // Walk starts at the canvas and never sees its ancestors, so their masks are gathered here.
    for (GameObject* g = c->gameObject()->parentObject(); g; g = g->parentObject()) {
      const Mask* m = g->GetComponent<Mask>();
      const RectTransform* rt = RectTransform::Of(g);
      if (m && m->enabled() && rt) clip = Intersect(clip, rt->WorldRect());
    }
    const bool raycaster = RaycasterEnabled(c);
    if (raycastOnly && !raycaster) continue;
    Walk(c->gameObject(), c, clip, raycaster, raycastOnly, out);
  }
}

std::vector<GameObject*> UiRaycastAll(Vector2 screen, const std::vector<UiItem>& items) {
  std::vector<GameObject*> hits;
  // Counts down from the last item, the top-most one; the test before the decrement also handles
  // an empty list.
  for (size_t i = items.size(); i-- > 0;) {
    const UiItem& it = items[i];
    if (!it.raycast || !it.graphic->alive()) continue;
    if (it.clip && !it.clip->Contains(screen)) continue;
    if (!it.graphic->Raycast(screen)) continue;
    GameObject* go = it.graphic->gameObject();
    // Walk adds one object's graphics next to each other, so comparing with the last hit is enough
    // to list an object with several graphics once.
    if (hits.empty() || hits.back() != go) hits.push_back(go);
  }
  return hits;
}

GameObject* UiRaycastTop(Vector2 screen, const std::vector<UiItem>& items) {
  for (size_t i = items.size(); i-- > 0;) {
    const UiItem& it = items[i];
    if (!it.raycast || !it.graphic->alive()) continue;
    if (it.clip && !it.clip->Contains(screen)) continue;
    if (it.graphic->Raycast(screen)) return it.graphic->gameObject();
  }
  return nullptr;
}

}  // namespace eng
