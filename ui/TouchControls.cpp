/*
 * Turns the touch list into axis values and a virtual button, one frame at a time. The zone base
 * class picks at most one touch per frame and chooses between Step and Release; the stick, the
 * drag zone and the fire control supply what those two write. The flag holding_ links the frames:
 * it tells the base whether a Release is still owed, and the drag zone whether the finger was
 * already down. It is updated after Step, so during Step it describes the previous frame.
 */
#include "ui/TouchControls.h"

#include "core/Core.h"
#include "core/GlobalEvents.h"
#include "core/InputManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "ui/UICore.h"

namespace Kelvane {

bool MatchControlsSilenced() { return Core::UI && !Core::UI->GameInputAvailable(); }

// ---- the zone ----------------------------------------------------------------------------------

void TouchZone::Awake() { rt = eng::RectTransform::Of(gameObject()); }

void TouchZone::OnEnable() {
  RefreshZone();
  GlobalEvents::onUpdateDelta.Add(this, &TouchZone::onUpdateDelta);
}

// Release has to run here because a disabled control gets no further frame in which to write its
// zero. Clearing holding_ makes the first touch after the next enable count as a new one.
void TouchZone::OnDisable() {
  GlobalEvents::onUpdateDelta.Remove(this, &TouchZone::onUpdateDelta);
  if (holding_) Release();
  holding_ = false;
  zoneTouch = -1;
}

void TouchZone::RefreshZone() {
  const eng::Vector2 screen = eng::Input::screenSize();
  // On a 1920 by 1080 screen, anchors from (0, 0) to (0.5, 1) give a zone from (0, 0) to (960,
  // 1080). Without a rectangle the previous bounds stay.
  if (rt) {
    minScreenCoords = {rt->anchorMin().x * screen.x, rt->anchorMin().y * screen.y};
    maxScreenCoords = {rt->anchorMax().x * screen.x, rt->anchorMax().y * screen.y};
  }
  screenFactor = screen.y > 0 ? 1.0f / screen.y : 0.0f;
}

bool PressTakenByInterface(int fingerId, const eng::GameObject* control) {
  const eng::PointerEventData* p = eng::EventSystem::Pointer(fingerId);
  eng::GameObject* hit = p ? p->rawPointerPress.get() : nullptr;
  if (!hit || !control || hit == control || hit->transform()->IsChildOf(control->transform())) return false;
  // A control (a button, a card, a slider, a strip) took the press; a handler on an object that
  // holds the control is not another control.
  const auto another = [control](eng::GameObject* g) {
    return g && g != control && !control->transform()->IsChildOf(g->transform());
  };
  return another(eng::EventSystem::FindHandler<eng::IPointerClickHandler>(hit)) ||
         another(eng::EventSystem::FindHandler<eng::IPointerDownHandler>(hit)) ||
         another(eng::EventSystem::FindHandler<eng::IDragHandler>(hit));
}

bool TouchZone::TakenByInterface(int fingerId) const { return PressTakenByInterface(fingerId, gameObject()); }

// List order decides: when two fingers are in the zone and the first lifts, the other takes over
// with no Release in between.
std::optional<eng::Touch> TouchZone::FirstTouchInZone() const {
  for (const eng::Touch& t : eng::Input::touches()) {
    if (t.phase == eng::TouchPhase::Ended || t.phase == eng::TouchPhase::Canceled) continue;
    if (TakenByInterface(t.fingerId)) continue;
    if (t.position.x >= minScreenCoords.x && t.position.x <= maxScreenCoords.x && t.position.y >= minScreenCoords.y &&
        t.position.y <= maxScreenCoords.y)
      return t;
  }
  return std::nullopt;
}

bool TouchZone::onScreen() const {
  if (!gameObject()->activeInHierarchy()) return false;
  for (eng::GameObject* g = gameObject(); g; g = g->parentObject())
    if (const eng::Canvas* c = g->GetComponent<eng::Canvas>(); c && !c->enabled()) return false;
  return true;
}

void TouchZone::onUpdateDelta(float deltaTime) {
  // The screen may change size (a window): the zone follows.
  RefreshZone();
  std::optional<eng::Touch> touch;
  if (onScreen() && Listening()) touch = FirstTouchInZone();
  zoneTouch = touch ? touch->fingerId : -1;
  if (touch) {
    Step(touch, deltaTime);
  } else if (holding_) {
    Release();
  }
  holding_ = touch.has_value();
}

// ---- the stick ---------------------------------------------------------------------------------

bool Joystick::Listening() const { return !MatchControlsSilenced(); }

void Joystick::Step(const std::optional<eng::Touch>& touch, float) {
  // The middle of the centre element, in screen pixels.
  centerPosition = center ? center->WorldRect().center() : (rt ? rt->WorldRect().center() : eng::Vector2());
  const eng::Vector2 d = touch->position - centerPosition;
  // Direction counts, distance does not: a finger 30 pixels right and 40 up of the centre gives
  // (0.6, 0.8), and with radius 60 the knob moves to (36, 48). A finger exactly on the centre has
  // no direction and gives zero.
  write(d.magnitude() > 0 ? d.normalized() : eng::Vector2());
}

void Joystick::Release() { write({}); }

void Joystick::write(eng::Vector2 value) {
  inputValue = value;
  InputManager::WriteAxis(axisName, value);
  if (handler) handler->SetAnchoredPosition(value * joystickRadius);
}

// ---- the drag zone -------------------------------------------------------------------------------

void MoveArea::Step(const std::optional<eng::Touch>& touch, float) {
  // The frame a finger lands it has not moved yet.
  const eng::Vector2 moved = holding_ ? touch->deltaPosition : eng::Vector2();
  // With resetWhenZeroInput off, a resting finger takes the other branch, where an accumulating
  // zone keeps its value and a plain one gets zero.
  if (resetWhenZeroInput && moved.magnitude() < 1e-4f) {
    inputValue = {};
  } else {
    // With senseFactor 1, a move of 108 pixels on a screen 1080 pixels high gives 0.1, so the same
    // share of the height turns equally far at any resolution.
    const eng::Vector2 delta = moved * (screenFactor * senseFactor);
    inputValue = accumulate ? inputValue + delta : delta;
    if (inputValue.magnitude() > 1) inputValue = inputValue.normalized();
  }
  InputManager::WriteAxis(axisName, inputValue);
}

void MoveArea::Release() {
  inputValue = {};
  InputManager::WriteAxis(axisName, inputValue);
}

// ---- the fire control ----------------------------------------------------------------------------

bool FireControl::Listening() const { return !MatchControlsSilenced(); }

void FireControl::Step(const std::optional<eng::Touch>&, float) {
  eng::Input::SetButton(kButton, true);
  if (look) look->SetLocalScale({0.9f, 0.9f, 1});
}

void FireControl::Release() {
  eng::Input::SetButton(kButton, false);
  if (look) look->SetLocalScale(eng::Vector3::one());
}

}  // namespace Kelvane
