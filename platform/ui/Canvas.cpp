/*
 * Answers layout, drawing order and input questions for interface objects by walking up their
 * ancestors. Results are worked out on each call, so they follow changes in the tree, while a new
 * screen size marks all layouts dirty through UiRegistry.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/engine/Scene.h"

namespace eng {
namespace {
Vector2 gScreen{540, 960};
}

Vector2 UiScreen::Size() { return gScreen; }
void UiScreen::SetSize(Vector2 pixels) {
  // Written as a negated test so that NaN is refused too; an unchanged size causes no new layout.
  if (!(pixels.x >= 1 && pixels.y >= 1) || pixels == gScreen) return;
  gScreen = pixels;
  UiRegistry::MarkAllLayoutDirty();
}

bool Canvas::isRootCanvas() const {
  for (GameObject* g = gameObject()->parentObject(); g; g = g->parentObject())
    if (g->GetComponent<Canvas>()) return false;
  return true;
}

const Canvas* Canvas::sortingCanvas() const {
  for (const GameObject* g = gameObject(); g; g = g->parentObject())
    if (const Canvas* c = g->GetComponent<Canvas>(); c && c->sorts()) return c;
  return this;
}

// Walks to the very top, so the outermost canvas wins rather than the nearest.
Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (GameObject* g = gameObject()->parentObject(); g; g = g->parentObject())
    if (Canvas* c = g->GetComponent<Canvas>()) root = c;
  return root;
}

float Canvas::scaleFactor() const {
  const Canvas* root = const_cast<Canvas*>(this)->rootCanvas();
  const CanvasScaler* s = root->GetComponent<CanvasScaler>();
  if (!s) return 1;
  return s->ComputeScale(UiScreen::Size());
}

// Reports a change once, then remembers it. A further field read by ComputeScale must join this
// tuple, or changing it would go unnoticed here.
bool CanvasScaler::LayoutInputsChanged() {
  auto now = std::make_tuple(uiScaleMode, scaleFactor, referenceResolution, matchWidthOrHeight);
  if (now == seen_) return false;
  seen_ = now;
  return true;
}

float CanvasScaler::ComputeScale(Vector2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  if (!(referenceResolution.x > 0 && referenceResolution.y > 0 && screen.x > 0 && screen.y > 0)) return 1;
  float lw = std::log2(screen.x / referenceResolution.x);
  float lh = std::log2(screen.y / referenceResolution.y);
  float m = Mathf::Clamp01(matchWidthOrHeight);
  // For reference 540x960 and screen 1080x960, lw = 1 and lh = 0: match 0 gives 2, match 1 gives
  // 1, and 0.5 gives about 1.41.
  return std::exp2(lw + (lh - lw) * m);
}

float CanvasGroup::AlphaOf(const GameObject* go) {
  float a = 1;
  for (const GameObject* g = go; g; g = g->parentObject()) {
    if (const CanvasGroup* cg = g->GetComponent<CanvasGroup>(); cg && cg->enabled()) {
      a *= Mathf::Clamp01(cg->alpha);
      // Tested after the group's own alpha is applied, so the group itself still counts. A
      // disabled group is passed over, this flag included.
      if (cg->ignoreParentGroups) break;
    }
  }
  return a;
}

bool CanvasGroup::InteractableOf(const GameObject* go) {
  for (const GameObject* g = go; g; g = g->parentObject()) {
    if (const CanvasGroup* cg = g->GetComponent<CanvasGroup>(); cg && cg->enabled()) {
      // One refusing group decides for the whole subtree, unless a nearer enabled group ignores
      // its parents.
      if (!cg->interactable) return false;
      if (cg->ignoreParentGroups) break;
    }
  }
  return true;
}

bool CanvasGroup::BlocksRaycastsOf(const GameObject* go) {
  for (const GameObject* g = go; g; g = g->parentObject()) {
    if (const CanvasGroup* cg = g->GetComponent<CanvasGroup>(); cg && cg->enabled()) {
      if (!cg->blocksRaycasts) return false;
      if (cg->ignoreParentGroups) break;
    }
  }
  return true;
}

}  // namespace eng
