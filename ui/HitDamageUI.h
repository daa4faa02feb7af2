#pragma once
// The floating damage numbers of a match: 20 slots, each a text under its own parent rectangle
// with the number's clip. A number takes the first free slot (none free: it is dropped), starts
// at the hit's world position with a small random offset on the ground plane, follows that
// point on the screen every frame (the main camera moves) and frees its slot 2 seconds later.
#include <array>
#include <cstdint>
#include <functional>

#include "platform/engine/Engine.h"
#include "platform/math/Color.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Graphic.h"

namespace Kelvane {

class HitDamageUI : public eng::Behaviour {
 public:
  static constexpr int kSlots = 20;
  static constexpr float kLifetime = 2;     // seconds a slot stays in use
  static constexpr float kJitter = 0.25f;   // world units, either way on x and z
  static constexpr const char* kClip = "Damage";

  struct TextObject {
    bool enabled = false;  // in use
    eng::Ref<eng::Text> textField;
    eng::Ref<eng::ClipAnimation> animator;
    eng::Ref<eng::RectTransform> parentRt;
    eng::Vector3 worldPosition;
    float timer = 0;
  };

  // The last one created.
  static inline eng::Ref<HitDamageUI> Instance;
  static inline float screenFactor = 1;

  // ---- set when the widget tree is built ----
  eng::Ref<eng::Text> textTemplate;  // slot 0's text, under its own parent rectangle
  // Makes one more slot like the template's parent, under `parent`; returns its text.
  std::function<eng::Text*(eng::GameObject* parent)> makeSlot;
  eng::Color damageColor{1, 0.95f, 0.85f, 1};
  eng::Color criticalDamageColor{1, 0.35f, 0.2f, 1};

  std::array<TextObject, kSlots> textObjects;

  void ShowDamage(int64_t damage, bool isCritical, eng::Vector3 worldPosition);
  int SlotsInUse() const;

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  void place(TextObject& slot) const;
  static void release(TextObject& slot);
};

}  // namespace Kelvane
