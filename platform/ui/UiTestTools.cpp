/*
 * Finds interface objects by path and drives them through the event system with synthetic pointer
 * events. Find splits a path once, then tries it from the scene roots and afterwards as a tail
 * anywhere in the trees. The calls that measure or touch the screen first synchronise the screen
 * size and run layout, so rectangles and hit tests agree with the current state. Click and
 * CanClick share clickPoint, which decides without sending events whether a tap would arrive; Tap
 * then does the pressing and releasing.
 */
#include "platform/ui/UiTestTools.h"

#include <optional>

#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

namespace eng::uitest {
namespace {

// Empty parts are dropped, so "/A//B/" gives the same two names as "A/B", and "" or "/" gives an
// empty list.
std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Backtracks over siblings of the same name: for "List/Row/Icon" with two Rows, where only the
// second has an Icon, the first Row fails and the search goes on to the second.
GameObject* Descend(GameObject* go, const std::vector<std::string>& parts, size_t i) {
  if (i == parts.size()) return go;
  for (auto& ch : go->children())
    if (ch->alive() && ch->name() == parts[i])
      if (GameObject* hit = Descend(ch.get(), parts, i + 1)) return hit;
  return nullptr;
}

// Depth first, parents before children, so the first match in tree order wins. `parts` must not be
// empty, which Find checks beforehand.
GameObject* FindTail(GameObject* go, const std::vector<std::string>& parts) {
  if (go->name() == parts.front())
    if (GameObject* hit = Descend(go, parts, 1)) return hit;
  for (auto& ch : go->children())
    if (ch->alive())
      if (GameObject* hit = FindTail(ch.get(), parts)) return hit;
  return nullptr;
}

}  // namespace

GameObject* Find(const std::string& path) {
  std::vector<std::string> parts = Split(path);
  if (parts.empty()) return nullptr;
  std::vector<GameObject*> roots = AllRootObjects();
  for (GameObject* r : roots)
    if (r->alive() && r->name() == parts.front())
      if (GameObject* hit = Descend(r, parts, 1)) return hit;
  // The tail search runs only after every root has failed, so a full path takes precedence over a
  // deeper object that happens to end in the same names.
  for (GameObject* r : roots)
    if (r->alive())
      if (GameObject* hit = FindTail(r, parts)) return hit;
  return nullptr;
}

Vector2 CenterOf(const std::string& path) {
  GameObject* go = Find(path);
  RectTransform* rt = RectTransform::Of(go);
  if (!rt) return {};
  UiSystem::SyncScreenSize();
  UiSystem::LayoutAll();
  return rt->WorldRect().center();
}

GameObject* Tap(Vector2 screen) {
  UiSystem::SyncScreenSize();
  UiSystem::LayoutAll();
  EventSystem::PointerDown(kToolPointer, screen);
  return EventSystem::PointerUp(kToolPointer, screen);
}

bool Click(const std::string& path) { return Click(Find(path)); }

namespace {
// The middle of the object when a tap there would reach its interactable click handler.
std::optional<Vector2> clickPoint(GameObject* go) {
  if (!go || !go->activeInHierarchy()) return std::nullopt;
  RectTransform* rt = RectTransform::Of(go);
  if (!rt) return std::nullopt;
  UiSystem::SyncScreenSize();
  UiSystem::LayoutAll();
  const Vector2 at = rt->WorldRect().center();
  // What counts is the click handler found from the topmost graphic, not the graphic itself, so
  // the object hit and the object clicked may differ. Anything else on top that leads to another
  // handler, or to none, makes the click impossible.
  GameObject* top = EventSystem::RaycastTop(at);
  if (EventSystem::FindHandler<IPointerClickHandler>(top) != go) return std::nullopt;
  // A click handler that is not a Selectable has no interactable state and passes.
  if (Selectable* s = go->GetComponent<Selectable>(); s && !s->IsInteractable()) return std::nullopt;
  return at;
}
}  // namespace

bool CanClick(GameObject* go) { return clickPoint(go).has_value(); }

bool Click(GameObject* go) {
  const std::optional<Vector2> at = clickPoint(go);
  if (!at) return false;
  // Handlers run inside Tap and may destroy the object, so it is held in a Ref that is tested
  // again before the comparison.
  Ref<GameObject> target(go);
  GameObject* clicked = Tap(*at);
  return target && clicked == target.get();
}

std::string TextOf(const std::string& path) {
  GameObject* go = Find(path);
  if (!go) return {};
  // The order matters: an input field answers with its own string before any Text on the object or
  // below it, such as a placeholder, is considered.
  if (InputField* f = go->GetComponent<InputField>()) return f->text();
  if (Text* t = go->GetComponent<Text>()) return t->text();
  if (Text* t = go->GetComponentInChildren<Text>(true)) return t->text();
  return {};
}

bool IsShown(const std::string& path) {
  GameObject* go = Find(path);
  if (!go || !go->activeInHierarchy()) return false;
  // An active object can still be hidden by a disabled Canvas component, which activeInHierarchy
  // does not cover, so the chain is checked from the object itself upwards.
  for (GameObject* g = go; g; g = g->parentObject())
    if (Canvas* c = g->GetComponent<Canvas>(); c && !c->enabled()) return false;
  return CanvasGroup::AlphaOf(go) > 0;
}

void Drag(Vector2 from, Vector2 to, int steps) {
  UiSystem::SyncScreenSize();
  UiSystem::LayoutAll();
  // At least one step keeps the division below valid. With 4 steps from x = 0 to x = 100 the moves
  // land on 25, 50, 75 and 100, so the last move reaches the release point.
  steps = std::max(1, steps);
  EventSystem::PointerDown(kToolPointer, from);
  for (int i = 1; i <= steps; ++i) {
    float k = static_cast<float>(i) / static_cast<float>(steps);
    EventSystem::PointerMove(kToolPointer, from + (to - from) * k);
  }
  EventSystem::PointerUp(kToolPointer, to);
}

}  // namespace eng::uitest
