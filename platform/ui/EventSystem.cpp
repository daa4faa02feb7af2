/*
 * Turns touches into press, drag, click and selection callbacks on UI objects. ProcessInput feeds
 * each touch to PointerDown, PointerMove, PointerUp or CancelPointer, which keep one
 * PointerEventData per pointer id from press to release in a shared map. Each press and move
 * hit-tests the UI anew, and the selection is shared by all pointers. Handlers may call back into
 * these methods, so map entries are looked up again or copied around several of the callbacks.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <map>

#include "platform/input/Input.h"
#include "platform/ui/UiTree.h"

namespace eng {
namespace {

// A std::map keeps references to an entry valid while other pointers are added or removed, which
// PointerDown relies on during its callbacks.
std::map<int, PointerEventData>& Pointers() {
  static std::map<int, PointerEventData> p;
  return p;
}
Ref<GameObject>& Selected() {
  static Ref<GameObject> s;
  return s;
}

// The raycast targets of the last hit test (kept storage).
std::vector<UiItem>& HitItems() {
  static std::vector<UiItem> items;
  return items;
}

// Collects the items again on each call, so the test sees the UI as it is now. Collecting and
// testing must both stay between BeginPass and EndPass.
GameObject* HitNow(Vector2 screen) {
  RectTransform::BeginPass();
  CollectUiItems(HitItems(), true);
  GameObject* hit = UiRaycastTop(screen, HitItems());
  RectTransform::EndPass();
  return hit;
}

}  // namespace

GameObject* EventSystem::RaycastTop(Vector2 screen) { return HitNow(screen); }

std::vector<GameObject*> EventSystem::RaycastAll(Vector2 screen) {
  RectTransform::BeginPass();
  CollectUiItems(HitItems(), true);
  auto hits = UiRaycastAll(screen, HitItems());
  RectTransform::EndPass();
  return hits;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) {
  // An id of -1 stands for any pointer. The stored hit is used here, so the answer is as old as
  // that pointer's last press or move.
  for (auto& [id, p] : Pointers()) {
    if (pointerId != -1 && id != pointerId) continue;
    if (p.pointerCurrentRaycast) return true;
  }
  // Covers touches not yet fed in as pointers by testing their positions directly; this is done
  // for ids -1 and 0 only.
  if (pointerId == -1 || pointerId == 0) {
    if (Input::touchCount() == 0) return false;
    for (const Touch& t : Input::touches())
      if ((pointerId == -1 || t.fingerId == pointerId) && HitNow(t.position)) return true;
  }
  return false;
}

GameObject* EventSystem::currentSelected() { return Selected().get(); }

void EventSystem::SetSelected(GameObject* go) {
  GameObject* prev = Selected().get();
  if (prev == go) return;
  // Stored before the callbacks, so a handler that asks for the current selection gets the new
  // object, and one that selects it again returns early.
  Selected() = go;
  if (prev) Execute<ISelectHandler>(prev, [](ISelectHandler* h) { h->OnDeselect(); });
  if (go) Execute<ISelectHandler>(go, [](ISelectHandler* h) { h->OnSelect(); });
}

const PointerEventData* EventSystem::Pointer(int pointerId) {
  auto it = Pointers().find(pointerId);
  return it == Pointers().end() ? nullptr : &it->second;
}

void EventSystem::PointerDown(int pointerId, Vector2 screen) {
  // A second press without a release first ends the old one in full, which may still produce its
  // click.
  if (Pointers().count(pointerId)) PointerUp(pointerId, screen);
  PointerEventData& e = Pointers()[pointerId];
  e = PointerEventData{};
  e.pointerId = pointerId;
  e.position = e.pressPosition = screen;
  GameObject* hit = HitNow(screen);
  e.pointerCurrentRaycast = hit;
  e.rawPointerPress = hit;
  e.eligibleForClick = true;
  e.clickCount = 1;
  GameObject* press = ExecuteUpwards<IPointerDownHandler>(hit, [&](IPointerDownHandler* h) { h->OnPointerDown(e); });
  // Lets an object that handles clicks but not presses be remembered as pressed; PointerUp needs
  // that to deliver the click.
  if (!press) press = FindHandler<IPointerClickHandler>(hit);
  // The state may have been replaced by a handler that fed the same pointer.
  auto it = Pointers().find(pointerId);
  if (it == Pointers().end()) return;
  PointerEventData& s = it->second;
  s.pointerPress = press;
  s.pointerDrag = FindHandler<IDragHandler>(hit);
  GameObject* selectable = FindHandler<ISelectHandler>(hit);
  // Pressing where nothing is selectable passes null and clears the selection. This comes last
  // because its callbacks may remove the pointer that `s` refers to.
  SetSelected(selectable);
}

void EventSystem::PointerMove(int pointerId, Vector2 screen) {
  auto it = Pointers().find(pointerId);
  if (it == Pointers().end()) return;
  PointerEventData& e = it->second;
  e.delta = screen - e.position;
  e.position = screen;
  e.pointerCurrentRaycast = HitNow(screen);
  // Measured from the press position, not the last one, so many small moves add up to a drag.
  if (e.pointerDrag && !e.dragging && (screen - e.pressPosition).magnitude() >= kDragThreshold) {
    Execute<IBeginDragHandler>(e.pointerDrag.get(), [&](IBeginDragHandler* h) { h->OnBeginDrag(e); });
    e.dragging = true;
    // When another object takes the drag, such as a list around a button, the pressed one is
    // released and the click is given up. If both are the same object, a click can still follow
    // the drag.
    if (e.pointerPress && e.pointerPress != e.pointerDrag) {
      Execute<IPointerUpHandler>(e.pointerPress.get(), [&](IPointerUpHandler* h) { h->OnPointerUp(e); });
      e.eligibleForClick = false;
      e.pointerPress = nullptr;
    }
  }
  if (e.dragging && e.pointerDrag && e.delta != Vector2{})
    Execute<IDragHandler>(e.pointerDrag.get(), [&](IDragHandler* h) { h->OnDrag(e); });
}

GameObject* EventSystem::PointerUp(int pointerId, Vector2 screen) {
  auto it = Pointers().find(pointerId);
  if (it == Pointers().end()) return nullptr;
  if (it->second.position != screen) {
    // Handles the last stretch as a normal move, so a drag can begin or advance before the
    // release. Its handlers may remove the pointer, hence the second lookup.
    PointerMove(pointerId, screen);
    it = Pointers().find(pointerId);
    if (it == Pointers().end()) return nullptr;
  }
  // Copied and erased before any callback, so handlers find the pointer already gone and may start
  // it afresh without disturbing this release.
  PointerEventData e = it->second;
  Pointers().erase(it);
  GameObject* clicked = nullptr;
  if (e.pointerPress)
    Execute<IPointerUpHandler>(e.pointerPress.get(), [&](IPointerUpHandler* h) { h->OnPointerUp(e); });
  GameObject* hit = HitNow(screen);
  GameObject* clickTarget = FindHandler<IPointerClickHandler>(hit);
  // A click needs the release to resolve to the same object as the press. The hit was tested after
  // OnPointerUp, so changes made by that handler count.
  if (e.eligibleForClick && e.pointerPress && clickTarget == e.pointerPress.get()) {
    if (Execute<IPointerClickHandler>(clickTarget, [&](IPointerClickHandler* h) { h->OnPointerClick(e); }))
      clicked = clickTarget;
  }
  if (e.dragging && e.pointerDrag)
    Execute<IEndDragHandler>(e.pointerDrag.get(), [&](IEndDragHandler* h) { h->OnEndDrag(e); });
  return clicked;
}

// Unlike PointerUp it makes no final move and no click, but the pressed and dragged objects still
// get their closing callbacks.
void EventSystem::CancelPointer(int pointerId) {
  auto it = Pointers().find(pointerId);
  if (it == Pointers().end()) return;
  PointerEventData e = it->second;
  Pointers().erase(it);
  if (e.pointerPress)
    Execute<IPointerUpHandler>(e.pointerPress.get(), [&](IPointerUpHandler* h) { h->OnPointerUp(e); });
  if (e.dragging && e.pointerDrag)
    Execute<IEndDragHandler>(e.pointerDrag.get(), [&](IEndDragHandler* h) { h->OnEndDrag(e); });
}

void EventSystem::ProcessInput() {
  static std::vector<int> seen, stale;  // kept storage
  seen.clear();
  stale.clear();
  for (const Touch& t : Input::touches()) {
    seen.push_back(t.fingerId);
    switch (t.phase) {
      case TouchPhase::Began: PointerDown(t.fingerId, t.position); break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        // A touch whose beginning was never seen is treated as a press at its current position.
        if (!Pointers().count(t.fingerId)) PointerDown(t.fingerId, t.position);
        else PointerMove(t.fingerId, t.position);
        break;
      case TouchPhase::Ended: PointerUp(t.fingerId, t.position); break;
      case TouchPhase::Canceled: CancelPointer(t.fingerId); break;
    }
  }
  // A finger that vanished without an end (input reset) is released without a click.
  for (auto& [id, p] : Pointers())
    if (id >= 0 && std::find(seen.begin(), seen.end(), id) == seen.end()) stale.push_back(id);
  for (int id : stale) CancelPointer(id);
}

// Forgets all state without callbacks: no object hears of a release, a drag's end or a
// deselection.
void EventSystem::Reset() {
  Pointers().clear();
  Selected() = nullptr;
}

}  // namespace eng
