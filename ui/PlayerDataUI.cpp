/*
 * Keeps a character's name, health and effect marks over its head on the screen. A plate belongs
 * to the character given to SetCharacter; while enabled it listens to the global late update,
 * which calls Follow to place it and refresh the effect marks, and switches the plate off once
 * that character is gone. Name, health and level-up are pushed in through their own methods and
 * are not read by Follow.
 */
#include "ui/PlayerDataUI.h"

#include <algorithm>

#include "core/GlobalEvents.h"
#include "core/Utils.h"
#include "match/Character.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/IRenderer.h"

namespace Kelvane {

// ---- tick marks ----------------------------------------------------------------------------------

void HealthTicks::SetFillAmount(float v) { fill_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

void HealthTicks::DrawContent(eng::IRenderer& r, const eng::Rect& px, float scale, const eng::Color* overrideColor,
                              float alpha) {
  eng::Color c = overrideColor ? *overrideColor : color * tint();
  c.a *= alpha;
  if (c.a <= 0 || px.width <= 0) return;
  const float step = px.width / kMarks;
  const float end = px.x + px.width * fill_;
  const float w = std::max(1.0f, scale);
  // The first mark stands one step in, so the left edge has none, and stopping half a line short
  // of the filled end leaves out a mark that would fall on it.
  for (float x = px.x + step; x < end - 0.5f * w; x += step) r.DrawLine({x, px.y}, {x, px.y + px.height}, c, w);
}

// ---- the plate ---------------------------------------------------------------------------------

void PlayerDataUI::Awake() {
  t = eng::RectTransform::Of(gameObject());
  cnvGroup = GetComponent<eng::CanvasGroup>();
}

void PlayerDataUI::OnEnable() {
  GlobalEvents::onLateUpdate.Add(this, &PlayerDataUI::lateUpdate);
  if (levelUpText) levelUpText->SetActive(false);
  // Placed at once, so that the plate does not stand at its old position until the next late
  // update.
  Follow();
}

void PlayerDataUI::OnDisable() { GlobalEvents::onLateUpdate.Remove(this, &PlayerDataUI::lateUpdate); }

void PlayerDataUI::OnDestroy() { GlobalEvents::onLateUpdate.Remove(this, &PlayerDataUI::lateUpdate); }

void PlayerDataUI::lateUpdate() {
  // The character went: the plate is free and goes too.
  if (!targetChar) {
    gameObject()->SetActive(false);
    return;
  }
  Follow();
}

bool PlayerDataUI::isBusy() const { return static_cast<bool>(targetChar); }

void PlayerDataUI::SetCharacter(Character* character) { targetChar = character; }

void PlayerDataUI::SetPlayerName(const std::string& name) {
  if (playerNameField) playerNameField->SetText(name);
}

void PlayerDataUI::PlayLevelUp() {
  if (levelUpAnimation) levelUpAnimation->Play(kLevelUpClip);
}

void PlayerDataUI::SetHealth(int64_t health, int64_t maxHealth, bool isMine) {
  if (healthField) {
    // Written into kept storage: a long text (big numbers) is not made anew each change.
    static std::string text;
    text.clear();
    text += StringsCache::GetNumber(health);
    text += " / ";
    text += StringsCache::GetNumber(maxHealth);
    healthField->SetText(text);
  }
  // An empty bar for a maximum of 0 (nothing to divide by).
  if (healthFill) {
    healthFill->SetFillAmount(maxHealth > 0 ? static_cast<float>(static_cast<double>(health) / static_cast<double>(maxHealth))
                                            : 0.0f);
    healthFill->color = isMine ? kMineColor : kOtherColor;
  }
  // A maximum of 500 gives a width of 205 and a fill of about 0.49; from 1000 up they stay at
  // 102.5 and about 0.98. A maximum of 0 hides the container and leaves the fill as it was.
  const int64_t m = std::min<int64_t>(maxHealth, 1000);
  if (healthBordersContainer) {
    healthBordersContainer->gameObject()->SetActive(m > 0);
    if (m > 0) healthBordersContainer->SetSizeDelta({1025.0f / static_cast<float>(m) * 100.0f, 15});
  }
  if (healthBordersImage && m > 0) healthBordersImage->SetFillAmount(static_cast<float>(m) / 1025.0f);
}

void PlayerDataUI::Follow() {
  Character* c = targetChar.get();
  if (!c || !t) return;
  eng::Camera* cam = eng::Camera::main();
  const auto* parent = eng::RectTransform::Of(gameObject()->parentObject());
  const float parentWidth = parent ? parent->width() : 0;
  // On a screen 1920 wide with a parent 960 wide the factor is 2, so a screen point at x = 600
  // becomes an anchored x of 300.
  screenFactor = parentWidth > 0 ? eng::Input::screenSize().x / parentWidth : 1;
  bool visible = c->Spawned && !c->isDead() && cam;
  if (cam) {
    const eng::Vector3 head = c->transform()->position() + eng::Vector3::up() * (kHeadHeight * c->scaleFactor());
    const eng::Vector3 s = cam->WorldToScreenPoint(head);
    // A point behind the camera has no usable screen position, so the plate keeps its last place
    // and is hidden.
    if (s.z <= 0) visible = false;
    else if (screenFactor > 0) t->SetAnchoredPosition({s.x / screenFactor, s.y / screenFactor});
  }
  // Hidden by alpha and not by switching the object off: that would end the late-update
  // subscription, and the plate could not come back by itself when the character is visible again.
  if (cnvGroup) cnvGroup->alpha = visible ? 1.0f : 0.0f;
  // The poison marks run down with the poisoning; the power-up marks show while one is active.
  const float poisonSpan = c->timeBeforePoison > 0 ? c->timeBeforePoison : 1;
  // Both poison marks use the same span: with a span of 4, a timer at 1 fills a quarter. A span of
  // 0 or less counts as 1, which avoids a division by zero.
  if (poisonMarkerImage) poisonMarkerImage->SetFillAmount(c->poisonTimer / poisonSpan);
  if (candyPoisonMarkerImage) candyPoisonMarkerImage->SetFillAmount(c->candyPoisonTimer / poisonSpan);
  // The power-up marks show while one runs, filled with the share of its time left.
  auto mark = [c](const eng::Ref<eng::Image>& img, bool on, PowerUpType type) {
    if (!img) return;
    if (img->gameObject()->activeSelf() != on) img->gameObject()->SetActive(on);
    if (on) img->SetFillAmount(c->GetPowerUpTimeLeft(type));
  };
  mark(powerUpRegeneration, c->isRegenPowerUpActive, PowerUpType::Regenerate);
  mark(powerUpHaste, c->isHastePowerUpActive, PowerUpType::Haste);
  mark(powerUpQuadDamage, c->isQuadDamagePowerUpActive, PowerUpType::QuadDamage);
}

}  // namespace Kelvane
