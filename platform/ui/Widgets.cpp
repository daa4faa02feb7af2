/*
 * Turns pointer events, key presses and calls from code into widget state, visuals and change
 * events. Selectable holds the interactable and pressed state that Button, Toggle, Slider and
 * InputField build on, and each of those checks IsInteractable before acting on a press or click.
 * Setters store the new state and refresh the visuals before invoking their event, so a handler
 * reads current values. ScrollRect stands apart: its drag handlers place the content and Tick
 * moves it once the drag has ended. Toggles share state through their group, and input fields
 * through a single focus slot.
 */
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"

namespace eng {

// ---- Selectable ------------------------------------------------------------------------------

void Selectable::SetInteractable(bool on) {
  interactable_ = on;
  // Drops the press too, so a widget disabled under a finger does not look pressed when it is
  // enabled again.
  if (!on) pressed_ = false;
  UpdateLook();
}

bool Selectable::IsInteractable() const {
  return interactable_ && alive() && isActiveAndEnabled() && CanvasGroup::InteractableOf(gameObject());
}

Graphic* Selectable::targetGraphic() const {
  // The flag tells "never set" from "set to null": an explicit null stays null and nothing is
  // tinted, instead of falling back to the object's own graphic.
  if (targetSet_) return targetGraphic_.get();
  return gameObject()->GetComponent<Graphic>();
}

void Selectable::UpdateLook() {
  Graphic* g = targetGraphic();
  if (!g) return;
  // Without a color transition the tint goes back to white, so one left from an earlier ColorTint
  // state does not linger.
  if (transition != Transition::ColorTint) {
    g->SetTint(Color::white());
    return;
  }
  Color c = !IsInteractable() ? colors.disabledColor : pressed_ ? colors.pressedColor : colors.normalColor;
  float m = colors.colorMultiplier;
  // The multiplier scales alpha as well, and each channel is capped at 1: 0.784 with a multiplier
  // of 2 would be 1.568 and becomes 1.
  g->SetTint({std::min(1.0f, c.r * m), std::min(1.0f, c.g * m), std::min(1.0f, c.b * m), std::min(1.0f, c.a * m)});
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  UpdateLook();
}

void Selectable::OnPointerUp(PointerEventData&) {
  pressed_ = false;
  UpdateLook();
}

// ---- Button ----------------------------------------------------------------------------------

void Button::OnPointerClick(PointerEventData&) { Press(); }

bool Button::Press() {
  if (!IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

// ---- Toggle ----------------------------------------------------------------------------------

void Toggle::SetGroup(ToggleGroup* g) {
  // Leaves the old group before joining the new one. A toggle that is already on then switches the
  // others in the new group off without events, which keeps a single one on.
  if (ToggleGroup* old = group_.get()) old->Unregister(this);
  group_ = g;
  if (g) {
    g->Register(this);
    if (isOn_) g->NotifyToggleOn(this, false);
  }
}

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  ToggleGroup* g = group_.get();
  // The last toggle of a group that may not be empty stays on.
  if (!on && g && !g->allowSwitchOff) {
    bool another = false;
    for (Toggle* t : g->ActiveToggles())
      if (t != this) another = true;
    if (!another) return;
  }
  // Stored before anyone is told. The group then switches the others off, so their handlers run
  // before this toggle's own, and they already see it on.
  isOn_ = on;
  ShowGraphic();
  if (on && g) g->NotifyToggleOn(this, notify);
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
  if (Graphic* gr = graphic.get()) gr->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (!IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  ShowGraphic();
}

void Toggle::OnDestroy() {
  if (ToggleGroup* g = group_.get()) g->Unregister(this);
}

void ToggleGroup::Register(Toggle* t) {
  for (auto& r : toggles_)
    if (r.get() == t) return;
  toggles_.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
  // Entries whose toggle is gone are swept out along with the one asked for.
  std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r || r.get() == t; });
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (auto& r : toggles_)
    if (Toggle* t = r.get(); t && t->isOn() && t->group() == this) out.push_back(t);
  return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  bool old = allowSwitchOff;
  // Raised for the length of the loop, because Set would otherwise refuse to switch off the last
  // toggle that is on.
  allowSwitchOff = true;
  // Loops over a copy, since a handler may register or unregister toggles and so change the list
  // during the loop.
  for (auto& r : std::vector<Ref<Toggle>>(toggles_))
    if (Toggle* t = r.get()) notify ? t->SetIsOn(false) : t->SetIsOnWithoutNotify(false);
  allowSwitchOff = old;
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
  for (auto& r : std::vector<Ref<Toggle>>(toggles_)) {
    Toggle* t = r.get();
    if (!t || t == on || !t->isOn()) continue;
    // Written directly, so the last-toggle check in Set is not run and the group is not notified
    // again.
    t->isOn_ = false;
    t->ShowGraphic();
    if (notify) t->onValueChanged.Invoke(false);
  }
}

// ---- Slider ----------------------------------------------------------------------------------

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  return Mathf::InverseLerp(minValue, maxValue, value_);
}

void Slider::Set(float v, bool notify) {
  // NaN and infinity fall back to minValue before the clamp. The ends are sorted because
  // std::clamp needs lo <= hi, so a slider with minValue above maxValue works too.
  if (!std::isfinite(v)) v = minValue;
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  bool changed = v != value_;
  value_ = v;
  // Runs even when the value is unchanged, since the range or direction may have been altered
  // since the last call.
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
  if (RectTransform* f = fillRect.get()) {
    Vector2 mn{0, 0}, mx{1, 1};
    // The fill spans from the starting side to the value. At n = 0.25, LeftToRight anchors x from
    // 0 to 0.25, and RightToLeft from 0.75 to 1.
    if (reverse) (axis == 0 ? mn.x : mn.y) = 1 - n;
    else (axis == 0 ? mx.x : mx.y) = n;
    f->SetAnchors(mn, mx);
  }
  if (RectTransform* h = handleRect.get()) {
    Vector2 mn{0, 0}, mx{1, 1};
    // Both anchors of the handle get the same coordinate along the axis, so it sits at a point
    // there and still spans the other axis.
    float at = reverse ? 1 - n : n;
    (axis == 0 ? mn.x : mn.y) = at;
    (axis == 0 ? mx.x : mx.y) = at;
    h->SetAnchors(mn, mx);
  }
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  UpdateDrag(e.position);
}

void Slider::UpdateDrag(Vector2 screen) {
  if (!IsInteractable()) return;
  // The area the fill (or handle) moves in: its parent's rectangle, else the slider's own.
  RectTransform* area = nullptr;
  if (RectTransform* f = fillRect.get()) area = RectTransform::Of(f->gameObject()->parentObject());
  else if (RectTransform* h = handleRect.get()) area = RectTransform::Of(h->gameObject()->parentObject());
  if (!area) area = RectTransform::Of(gameObject());
  if (!area) return;
  Rect r = area->WorldRect();
  int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
  float len = axis == 0 ? r.width : r.height;
  if (len <= 0) return;
  // With the area at x = 100 and 200 wide, a pointer at 150 gives 0.25, which RightToLeft turns
  // into 0.75. Positions outside the area stop at its ends.
  float n = Mathf::Clamp01(axis == 0 ? (screen.x - r.x) / len : (screen.y - r.y) / len);
  if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) n = 1 - n;
  SetNormalizedValue(n);
}

// ---- ScrollRect ------------------------------------------------------------------------------

float ScrollRect::Time_unscaledDelta() { return Time::unscaledDeltaTime(); }

RectTransform* ScrollRect::View() const {
  if (RectTransform* v = viewport.get()) return v;
  return RectTransform::Of(gameObject());
}

ScrollRect::Bounds2 ScrollRect::ViewBounds() const {
  RectTransform* v = View();
  if (!v) return {};
  Rect r = v->rect();
  return {{r.x, r.y}, {r.xMax(), r.yMax()}};
}

ScrollRect::Bounds2 ScrollRect::ContentBounds() const {
  RectTransform* c = content.get();
  RectTransform* v = View();
  if (!c || !v) return {};
  Rect w = c->WorldRect();
  // The corners go through screen space into the view's local units, so they can be compared with
  // ViewBounds even when content and view are scaled differently.
  Vector2 a = v->ScreenToLocal({w.x, w.y});
  Vector2 b = v->ScreenToLocal({w.xMax(), w.yMax()});
  Bounds2 cb{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
  Bounds2 vb = ViewBounds();
  // Content smaller than the view behaves as if it were as large, placed by its pivot.
  Vector2 pivot = c->pivot();
  for (int axis = 0; axis < 2; ++axis) {
    float& mn = axis == 0 ? cb.min.x : cb.min.y;
    float& mx = axis == 0 ? cb.max.x : cb.max.y;
    float viewSize = axis == 0 ? vb.size().x : vb.size().y;
    float excess = viewSize - (mx - mn);
    if (excess > 0) {
      float p = axis == 0 ? pivot.x : pivot.y;
      // For a view 100 high, content 60 high and pivot y = 1, the excess is 40: the minimum drops
      // by 40 and the maximum stays, so short content rests against the top.
      mn -= excess * p;
      mx += excess * (1 - p);
    }
  }
  return cb;
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  Bounds2 vb = ViewBounds(), cb = ContentBounds();
  // The result is the correction that makes the content cover the view again after moving by
  // delta. With the view at 0..100, content at 0..300 and delta 20, the left edge lands at 20 and
  // the offset is -20. ContentBounds is at least as large as the view, so both edges cannot be
  // uncovered at once beyond rounding.
  cb.min += delta;
  cb.max += delta;
  if (horizontal) {
    float maxOffset = vb.max.x - cb.max.x, minOffset = vb.min.x - cb.min.x;
    if (minOffset < -0.001f) offset.x = minOffset;
    else if (maxOffset > 0.001f) offset.x = maxOffset;
  }
  if (vertical) {
    float maxOffset = vb.max.y - cb.max.y, minOffset = vb.min.y - cb.min.y;
    if (maxOffset > 0.001f) offset.y = maxOffset;
    else if (minOffset < -0.001f) offset.y = minOffset;
  }
  return offset;
}

Vector2 ScrollRect::ViewToContentParent(Vector2 d) const {
  RectTransform* c = content.get();
  RectTransform* v = View();
  if (!c || !v) return d;
  RectTransform* cp = RectTransform::Of(c->gameObject()->parentObject());
  // Anchored positions count in the units of the content's parent. With a view scale of 2 and a
  // parent scale of 1, 10 view units become 20; an axis whose parent scale is zero passes through
  // unchanged.
  Vector2 vs = v->WorldScale();
  Vector2 ps = cp ? cp->WorldScale() : vs;
  return {ps.x != 0 ? d.x * vs.x / ps.x : d.x, ps.y != 0 ? d.y * vs.y / ps.y : d.y};
}

void ScrollRect::SetContentPosition(Vector2 pos) {
  RectTransform* c = content.get();
  if (!c) return;
  Vector2 cur = c->anchoredPosition();
  // A switched-off axis keeps its coordinate, and the event fires only if the position still
  // differs after that.
  if (!horizontal) pos.x = cur.x;
  if (!vertical) pos.y = cur.y;
  if (pos != cur) {
    c->SetAnchoredPosition(pos);
    onValueChanged.Invoke(normalizedPosition());
  }
}

Vector2 ScrollRect::normalizedPosition() const {
  Bounds2 vb = ViewBounds(), cb = ContentBounds();
  Vector2 out;
  for (int axis = 0; axis < 2; ++axis) {
    float cs = axis == 0 ? cb.size().x : cb.size().y;
    float vs = axis == 0 ? vb.size().x : vb.size().y;
    float cmin = axis == 0 ? cb.min.x : cb.min.y;
    float vmin = axis == 0 ? vb.min.x : vb.min.y;
    // With the view at 0..100 and content at -50..250, this is 50 / 200 = 0.25. Content no larger
    // than the view has nothing to scroll, so the result is 0 or 1 and the division is avoided.
    float v = cs <= vs + 0.001f ? (vmin > cmin + 0.001f ? 1.0f : 0.0f) : (vmin - cmin) / (cs - vs);
    (axis == 0 ? out.x : out.y) = v;
  }
  return out;
}

void ScrollRect::SetNormalizedPositionAxis(float value, int axis) {
  RectTransform* c = content.get();
  if (!c) return;
  Bounds2 vb = ViewBounds(), cb = ContentBounds();
  float hidden = axis == 0 ? cb.size().x - vb.size().x : cb.size().y - vb.size().y;
  float vmin = axis == 0 ? vb.min.x : vb.min.y;
  float cmin = axis == 0 ? cb.min.x : cb.min.y;
  // The inverse of normalizedPosition: for 0.25 with 200 units hidden and the view starting at 0,
  // the content's lower edge must go to -50.
  float target = vmin - value * hidden;
  float d = target - cmin;
  if (std::fabs(d) < 1e-4f) return;
  Vector2 dv = axis == 0 ? Vector2{d, 0} : Vector2{0, d};
  Vector2 dl = ViewToContentParent(dv);
  Vector2 pos = c->anchoredPosition() + dl;
  // Setting a position ignores the axis switches (the game scrolls by code).
  if (pos != c->anchoredPosition()) {
    c->SetAnchoredPosition(pos);
    onValueChanged.Invoke(normalizedPosition());
  }
  // Stops the axis just placed, so leftover inertia does not carry the content away; the other
  // axis keeps its speed.
  velocity = axis == 0 ? Vector2{0, velocity.y} : Vector2{velocity.x, 0};
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
  // Each axis measures the bounds afresh and raises its own event, so setting both can invoke
  // onValueChanged twice.
  SetNormalizedPositionAxis(p.x, 0);
  SetNormalizedPositionAxis(p.y, 1);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  RectTransform* v = View();
  RectTransform* c = content.get();
  if (!v || !c || !isActiveAndEnabled()) return;
  // From the press, so the content stays under the finger (the drag threshold is not lost).
  pointerStartLocal_ = v->ScreenToLocal(e.pressPosition);
  contentStartPosition_ = c->anchoredPosition();
  dragging_ = true;
  velocity = {};
}

void ScrollRect::OnDrag(PointerEventData& e) {
  RectTransform* v = View();
  RectTransform* c = content.get();
  if (!dragging_ || !v || !c) return;
  Vector2 local = v->ScreenToLocal(e.position);
  Vector2 pointerDelta = ViewToContentParent(local - pointerStartLocal_);
  // Counted from the start of the drag, not from the last event, so the rubber band's resistance
  // does not build up from one event to the next.
  Vector2 pos = contentStartPosition_ + pointerDelta;
  if (!horizontal) pos.x = c->anchoredPosition().x;
  if (!vertical) pos.y = c->anchoredPosition().y;
  Vector2 offset = ViewToContentParent(CalculateOffset(pos - c->anchoredPosition()));
  if (movementType == MovementType::Clamped) {
    pos += offset;
  } else if (movementType == MovementType::Elastic) {
    Bounds2 vb = ViewBounds();
    // Rubber band: the further past the edge, the less the content follows.
    auto rubber = [](float over, float viewSize) {
      if (viewSize <= 0) return over;
      return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
    };
    // Adding the offset puts the content back at the edge, and subtracting the rubber value lets
    // part of the overshoot through. In a view 100 wide, a pull 50 past the edge shows about 21.6,
    // and the overshoot never reaches the view's size.
    if (offset.x != 0) pos.x = pos.x + offset.x - rubber(offset.x, vb.size().x);
    if (offset.y != 0) pos.y = pos.y + offset.y - rubber(offset.y, vb.size().y);
  }
  SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::Tick(float dt) {
  RectTransform* c = content.get();
  if (!c || dt <= 0) return;
  Vector2 pos = c->anchoredPosition();
  if (!dragging_) {
    Vector2 offset = ViewToContentParent(CalculateOffset({}));
    Vector2 next = pos;
    for (int axis = 0; axis < 2; ++axis) {
      float& v = axis == 0 ? velocity.x : velocity.y;
      float& p = axis == 0 ? next.x : next.y;
      float off = axis == 0 ? offset.x : offset.y;
      bool enabledAxis = axis == 0 ? horizontal : vertical;
      if (!enabledAxis) {
        v = 0;
        continue;
      }
      if (movementType == MovementType::Elastic && off != 0) {
        // The exponential makes the spring-back independent of frame rate: two half steps leave
        // the same remainder as one whole step. With elasticity 0.1 and dt 0.1, k is about 0.63. A
        // remainder under half a unit is covered at once, since the curve alone would never
        // arrive.
        float k = elasticity > 0 ? 1 - std::exp(-dt / elasticity) : 1;
        p += off * k;
        if (std::fabs(off * (1 - k)) < 0.5f) p += off * (1 - k);
        v = 0;
      } else if (inertia) {
        // The decay compounds over time, so frame length does not change how fast speed is lost:
        // at a rate of 0.135, half a second keeps about 0.37 of it. Below 1 unit per second the
        // content stops.
        v *= std::pow(decelerationRate, dt);
        if (std::fabs(v) < 1) v = 0;
        p += v * dt;
      } else {
        v = 0;
      }
    }
    // The move is passed as the delta, so the correction is measured where the content is about to
    // be, before it is placed.
    if (movementType == MovementType::Clamped) next += ViewToContentParent(CalculateOffset(next - pos));
    SetContentPosition(next);
  } else if (inertia) {
    // The first tick has no earlier position to measure speed from.
    if (hasPrev_) {
      Vector2 nv = (pos - prevPosition_) / dt;
      // Blends towards the measured speed so that one uneven frame does not decide the throw: at
      // dt 0.02 a fifth of the difference is taken, and from 0.1 up the whole.
      velocity = Vector2::Lerp(velocity, nv, std::min(1.0f, dt * 10));
    }
  }
  prevPosition_ = c->anchoredPosition();
  hasPrev_ = true;
}

// ---- InputField ------------------------------------------------------------------------------

namespace {
// One slot for the whole program, which is what keeps a single field focused and tells FeedText
// where typed text goes.
Ref<InputField>& Focused() {
  static Ref<InputField> f;
  return f;
}
size_t CodePoints(std::string_view s) {
  size_t n = 0;
  // Counts the bytes that start a character by skipping UTF-8 continuation bytes (10xxxxxx): "é"
  // takes two bytes and counts once.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

void InputField::SetText(std::string_view t) {
  std::string v(t);
  if (characterLimit > 0) {
    // Cuts by decoded characters, not bytes, so a multi-byte character is never split. A limit of
    // 3 turns "abcde" into "abc".
    std::u32string cps = DecodeUtf8(v);
    if (cps.size() > static_cast<size_t>(characterLimit)) {
      v.clear();
      for (size_t i = 0; i < static_cast<size_t>(characterLimit); ++i) AppendUtf8(v, cps[i]);
    }
  }
  if (v == text_) {
    Refresh();
    return;
  }
  text_ = std::move(v);
  Refresh();
  onValueChanged.Invoke(text_);
}

void InputField::Refresh() {
  if (Text* t = textComponent.get()) t->SetText(text_);
  if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
  if (!IsInteractable() || focused_) return;
  focused_ = true;
  // The old field clears the slot as it lets go and may run its onEndEdit handler, so this field
  // is stored only afterwards.
  if (InputField* old = Focused().get(); old && old != this) old->DeactivateInputField();
  Focused() = this;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a handler that deactivates the field again returns early and
  // onEndEdit runs once per edit.
  focused_ = false;
  if (Focused().get() == this) Focused() = nullptr;
  onEndEdit.Invoke(text_);
}

void InputField::Type(std::string_view utf8) {
  if (!focused_) return;
  std::string add;
  for (char32_t cp : DecodeUtf8(utf8))
    if (cp >= 0x20 && cp != 0x7F) AppendUtf8(add, cp);  // one line: no control characters
  if (add.empty()) return;
  if (characterLimit > 0) {
    // Compared before subtracting because the sizes are unsigned; text already over the limit
    // leaves room for 0. With a limit of 5 and 3 characters present, typing "wxyz" adds "wx".
    size_t room = static_cast<size_t>(characterLimit) > CodePoints(text_) ? characterLimit - CodePoints(text_) : 0;
    std::u32string cps = DecodeUtf8(add);
    if (cps.size() > room) {
      add.clear();
      for (size_t i = 0; i < room; ++i) AppendUtf8(add, cps[i]);
    }
  }
  if (!add.empty()) SetText(text_ + add);
}

void InputField::Backspace() {
  if (!focused_ || text_.empty()) return;
  size_t i = text_.size();
  while (i > 0 && (static_cast<unsigned char>(text_[i - 1]) & 0xC0) == 0x80) --i;
  // The loop above passed the continuation bytes, and this step takes the lead byte. For "aé", 3
  // bytes long, i goes 3, 2, 1 and "a" remains.
  if (i > 0) --i;
  SetText(text_.substr(0, i));
}

void InputField::FeedText(std::string_view utf8) {
  if (InputField* f = Focused().get()) f->Type(utf8);
}

void InputField::OnPointerClick(PointerEventData&) {
  if (!IsInteractable()) return;
  ActivateInputField();
}

void InputField::Update() {
  if (!focused_) return;
  if (Input::GetKeyDown(KeyCode::Backspace)) Backspace();
  if (Input::GetKeyDown(KeyCode::Return)) {
    // Ends the edit before the selection is cleared, so an OnDeselect that follows finds the field
    // unfocused and does not raise onEndEdit again.
    DeactivateInputField();
    if (EventSystem::currentSelected() == gameObject()) EventSystem::SetSelected(nullptr);
  }
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  Refresh();
}

}  // namespace eng
