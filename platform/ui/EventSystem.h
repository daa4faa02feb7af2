#pragma once
// Pointer events for the interface: touches (the mouse is touch 0) become down, up, click and
// begin-drag / drag / end-drag events on the objects under them.
//
// Rules: the object hit is the top-most raycast target (UiTree.h). A down goes to the nearest
// object, from the hit upwards, with a down handler (else a click handler); that object is
// "pressed". Moving the pointer 10 pixels or more from the press starts a drag on the nearest
// object with a drag handler; when that is not the pressed object, the press is released
// (up sent) and no click follows. An up goes to the pressed object, and a click follows when
// the object under the pointer at release leads to the same click handler. Handlers run on
// every enabled component of the first object that has one.
#include <functional>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/math/Vector.h"

namespace eng {

struct PointerEventData {
  int pointerId = 0;
  Vector2 position;       // screen pixels, y up
  Vector2 delta;          // since the last event
  Vector2 pressPosition;
  Ref<GameObject> pointerCurrentRaycast;  // top-most hit now
  Ref<GameObject> pointerPress;           // pressed object (null once released by a drag)
  Ref<GameObject> rawPointerPress;        // the object hit at the down
  Ref<GameObject> pointerDrag;            // the drag handler object
  bool dragging = false;
  bool eligibleForClick = false;
  int clickCount = 0;
  bool used = false;
  void Use() { used = true; }
};

class IPointerDownHandler { public: virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
class IPointerUpHandler { public: virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
class IPointerClickHandler { public: virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
class IBeginDragHandler { public: virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
class IDragHandler { public: virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
class IEndDragHandler { public: virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };
// Focus for text entry: the selected object gets OnSelect, and OnDeselect when a press lands
// elsewhere.
class ISelectHandler { public: virtual ~ISelectHandler() = default; virtual void OnSelect() = 0; virtual void OnDeselect() = 0; };

class EventSystem {
 public:
  static constexpr float kDragThreshold = 10;  // pixels

  // Top-most raycast target under a screen point, and every hit from the top down.
  static GameObject* RaycastTop(Vector2 screen);
  static std::vector<GameObject*> RaycastAll(Vector2 screen);
  // True while that pointer (any pointer for -1) is over an interface graphic or pressed.
  static bool IsPointerOverGameObject(int pointerId = -1);

  // Pointer feed. PointerUp returns the object that received a click (null when none).
  static void PointerDown(int pointerId, Vector2 screen);
  static void PointerMove(int pointerId, Vector2 screen);
  static GameObject* PointerUp(int pointerId, Vector2 screen);
  static void CancelPointer(int pointerId);
  // Reads this frame's touches from the input layer and feeds them.
  static void ProcessInput();
  static void Reset();

  static GameObject* currentSelected();
  static void SetSelected(GameObject* go);
  // The live state of a pointer (null when it is not down).
  static const PointerEventData* Pointer(int pointerId);

  // The first object from `start` upwards with an enabled component of type H; null if none.
  template <typename H>
  static GameObject* FindHandler(GameObject* start) {
    for (GameObject* g = start; g; g = g->parentObject())
      for (auto& c : g->components())
        if (c->alive() && c->isActiveAndEnabled() && ObjectCast<H>(c.get())) return g;
    return nullptr;
  }
  // Runs `f` on every enabled H of the first object from `start` upwards that has one.
  template <typename H, typename F>
  static GameObject* ExecuteUpwards(GameObject* start, F&& f) {
    GameObject* g = FindHandler<H>(start);
    if (g) Execute<H>(g, f);
    return g;
  }
  template <typename H, typename F>
  static bool Execute(GameObject* g, F&& f) {
    if (!g) return false;
    Ref<GameObject> keep(g);
    std::vector<Ref<Component>> targets;
    for (auto& c : g->components())
      if (c->alive() && c->isActiveAndEnabled() && ObjectCast<H>(c.get())) targets.emplace_back(c.get());
    for (auto& t : targets) {
      Component* c = t.get();
      if (!c || !keep) continue;
      f(ObjectCast<H>(c));
    }
    return !targets.empty();
  }
};

}  // namespace eng
