/*
 * Runs the damage numbers out of a fixed pool, so that a hit creates no widgets. Awake binds each
 * slot to its text, parent rectangle and clip; ShowDamage claims a slot, and Update ages and moves
 * the claimed ones until their time is up. Both place a slot through `screenFactor`, which Update
 * measures after moving the slots, so a placement uses a factor measured earlier.
 */
#include "ui/HitDamageUI.h"

#include "core/Utils.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

namespace Kelvane {

void HitDamageUI::Awake() {
  Instance = this;
  for (int i = 0; i < kSlots; ++i) {
    TextObject& slot = textObjects[static_cast<size_t>(i)];
    eng::Text* text = i == 0 ? textTemplate.get() : (makeSlot ? makeSlot(gameObject()) : nullptr);
    // A slot that could not be made keeps a null text, and ShowDamage passes over it.
    if (!text) continue;
    slot.textField = text;
    slot.parentRt = eng::RectTransform::Of(text->gameObject()->parentObject());
    slot.animator = text->GetComponent<eng::ClipAnimation>();
    if (slot.animator) slot.animator->Stop();
    release(slot);
  }
}

void HitDamageUI::release(TextObject& slot) {
  slot.enabled = false;
  if (slot.animator) slot.animator->Stop();
  if (slot.textField) slot.textField->SetEnabled(false);
}

int HitDamageUI::SlotsInUse() const {
  int n = 0;
  for (const TextObject& slot : textObjects) n += slot.enabled ? 1 : 0;
  return n;
}

void HitDamageUI::ShowDamage(int64_t damage, bool isCritical, eng::Vector3 worldPosition) {
  for (TextObject& slot : textObjects) {
    if (slot.enabled || !slot.textField) continue;
    eng::Rng& rng = eng::Random::Cosmetic();  // a look only: the match's draws stay the same
    const float jitterZ = rng.Range(-kJitter, kJitter);  // one draw per statement: the same look under every compiler
    const float jitterX = rng.Range(-kJitter, kJitter);
    slot.worldPosition = worldPosition + eng::Vector3(jitterX, 0, jitterZ);
    place(slot);
    slot.enabled = true;
    slot.textField->SetEnabled(true);
    slot.textField->SetText(StringsCache::GetNumber(damage));
    slot.textField->color = isCritical ? criticalDamageColor : damageColor;
    slot.timer = 0;
    if (slot.animator && !slot.animator->IsPlaying(kClip)) slot.animator->Play(kClip);
    return;
  }
  // All 20 in use: this number is not shown.
}

void HitDamageUI::place(TextObject& slot) const {
  eng::Camera* cam = eng::Camera::main();
  if (!cam || !slot.parentRt) return;
  const eng::Vector3 s = cam->WorldToScreenPoint(slot.worldPosition);
  // From screen pixels to the units of the HUD's rectangle: a screen 1080 wide over a rectangle
  // 540 wide gives factor 2, so x = 300 is placed at 150.
  if (screenFactor > 0) slot.parentRt->SetAnchoredPosition({s.x / screenFactor, s.y / screenFactor});
}

void HitDamageUI::Update() {
  const float dt = eng::Time::deltaTime();
  for (TextObject& slot : textObjects) {
    if (!slot.enabled) continue;
    slot.timer += dt;
    place(slot);
    // The slot is free again; its text stays as its clip left it (faded out).
    if (slot.timer >= kLifetime) slot.enabled = false;
  }
  const auto* rt = eng::RectTransform::Of(gameObject());
  if (rt && rt->width() > 0) screenFactor = eng::Input::screenSize().x / rt->width();
}

// Numbers still in use are cut short and their texts hidden, so none reappears half-way through
// its time when the HUD comes back.
void HitDamageUI::OnDisable() {
  for (TextObject& slot : textObjects)
    if (slot.enabled) release(slot);
}

}  // namespace Kelvane
