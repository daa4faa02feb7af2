#pragma once
// Interactive widgets: Button, Toggle and ToggleGroup, Slider, ScrollRect and InputField.
//
// A selectable is interactable when its own flag is set, it is active and enabled, and no
// canvas group above it says otherwise. Its target graphic (by default the graphic on the same
// object) is tinted to show the state: normal, pressed, or disabled (greyed, half transparent).
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace eng {

struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.784f, 0.784f, 0.784f, 1};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
  float colorMultiplier = 1;
};

class Selectable : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
 public:
  enum class Transition { None = 0, ColorTint = 1 };
  Transition transition = Transition::ColorTint;
  ColorBlock colors;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  bool IsInteractable() const;
  bool isPressed() const { return pressed_; }

  Graphic* targetGraphic() const;
  void SetTargetGraphic(Graphic* g) { targetGraphic_ = g; targetSet_ = true; UpdateLook(); }
  // Applies the state's tint to the target graphic (the UI system calls it every frame).
  void UpdateLook();

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnEnable() override { UpdateLook(); }
  void OnDisable() override { pressed_ = false; UpdateLook(); }

 protected:
  void OnEnabledStateChanged(bool on) override { UiRegistry::SetSelectableEnabled(this, slot_, on); }

 private:
  UiSlot slot_;
  bool interactable_ = true;
  bool pressed_ = false;
  Ref<Graphic> targetGraphic_;
  bool targetSet_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  Event<> onClick;
  void OnPointerClick(PointerEventData& e) override;
  // Runs the click as a tap would (nothing when not interactable); true when it ran.
  bool Press();
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  Event<bool> onValueChanged;
  Ref<Graphic> graphic;  // the check mark: shown while on

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* g);

  void OnPointerClick(PointerEventData& e) override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic();
  bool isOn_ = false;
  Ref<ToggleGroup> group_;
};

// At most one toggle of the group is on; with allowSwitchOff false one stays on.
class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool notify = true);
  void NotifyToggleOn(Toggle* t, bool notify = true);
  void Register(Toggle* t);
  void Unregister(Toggle* t);

 private:
  std::vector<Ref<Toggle>> toggles_;
};

class Slider : public Selectable, public IDragHandler, public IBeginDragHandler {
 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
  Direction direction = Direction::LeftToRight;
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Event<float> onValueChanged;

  float value() const { return value_; }
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float normalizedValue() const;
  void SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * n); }
  void UpdateVisuals();

  void OnPointerDown(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override { UpdateDrag(e.position); }
  void OnDrag(PointerEventData& e) override { UpdateDrag(e.position); }

 private:
  void Set(float v, bool notify);
  void UpdateDrag(Vector2 screen);
  float value_ = 0;
};

// A scroll view: dragging moves `content` inside `viewport` (its own rectangle by default),
// with inertia after release; Clamped keeps the content covering the view, Elastic lets it
// stretch past and springs back.
class ScrollRect : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  Vector2 velocity;                  // interface units per second
  Event<Vector2> onValueChanged;

  // 0..1 per axis: 0 = left / bottom edge of the content in view, 1 = right / top.
  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(Vector2 p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPositionAxis(v, 0); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPositionAxis(v, 1); }
  void StopMovement() { velocity = {}; }
  bool dragging() const { return dragging_; }

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void LateUpdate() override { Tick(Time_unscaledDelta()); }
  void OnDisable() override { dragging_ = false; velocity = {}; }
  // One step of inertia and spring-back (LateUpdate calls it with the frame time).
  void Tick(float dt);

 private:
  static float Time_unscaledDelta();
  struct Bounds2 {
    Vector2 min, max;
    Vector2 size() const { return max - min; }
  };
  RectTransform* View() const;
  Bounds2 ViewBounds() const;
  Bounds2 ContentBounds() const;  // in view units, grown to the view's size around the pivot
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetContentPosition(Vector2 pos);
  Vector2 ViewToContentParent(Vector2 d) const;
  void SetNormalizedPositionAxis(float v, int axis);

  bool dragging_ = false;
  Vector2 pointerStartLocal_, contentStartPosition_, prevPosition_;
  bool hasPrev_ = false;
};

// A one-line text entry: a press focuses it; typed text arrives through FeedText (the app
// passes its text-input events), Backspace deletes, Return ends the edit, and so does a press
// elsewhere. onEndEdit gets the final text.
class InputField : public Selectable, public IPointerClickHandler, public ISelectHandler {
 public:
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;  // shown while the text is empty
  int characterLimit = 0;    // 0 = no limit (in characters)
  Event<std::string> onValueChanged;
  Event<std::string> onEndEdit;

  const std::string& text() const { return text_; }
  void SetText(std::string_view t);
  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();
  // Typing into the field (only while focused); Backspace() removes the last character.
  void Type(std::string_view utf8);
  void Backspace();

  // Text typed on the keyboard goes to the focused field.
  static void FeedText(std::string_view utf8);

  void OnPointerClick(PointerEventData& e) override;
  void OnSelect() override { ActivateInputField(); }
  void OnDeselect() override { DeactivateInputField(); }
  void Update() override;
  void OnEnable() override;

 private:
  void Refresh();
  std::string text_;
  bool focused_ = false;
};

}  // namespace eng
