#pragma once
// The overhead plate of one character: its name, its health bar with the health text and a
// strip of tick marks (one mark per 100 health, for up to 1000), the level-up text, the two
// poison marks and the three power-up marks.
//
// A plate belongs to the character in `targetChar` from UIGame::GetPlayerUI until that
// character is destroyed (busy while the character exists). Every late frame it follows the
// character: the point 3 units (x the character's scale) above its feet is projected by the main
// camera and the plate's anchor is put there; the plate is fully transparent while its character
// is dead or not in play, or behind the camera. The marks follow the character's poison timers
// and power-ups.
#include <cstdint>

#include "platform/engine/Engine.h"
#include "platform/math/Color.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace Kelvane {

class Character;

// Tick marks over a health bar: 10.25 marks across the whole rectangle, drawn as far as the
// fill reaches.
class HealthTicks : public eng::Graphic {
 public:
  static constexpr float kMarks = 10.25f;
  HealthTicks() { raycastTarget = false; }
  float fillAmount() const { return fill_; }
  void SetFillAmount(float v);
  void DrawContent(eng::IRenderer& r, const eng::Rect& px, float scale, const eng::Color* overrideColor,
                   float alpha) override;

 private:
  float fill_ = 1;
};

class PlayerDataUI : public eng::Behaviour {
 public:
  // Health-bar colours of the local character and of the others.
  static constexpr eng::Color kMineColor{163 / 255.0f, 253 / 255.0f, 37 / 255.0f, 1};
  static constexpr eng::Color kOtherColor{219 / 255.0f, 75 / 255.0f, 61 / 255.0f, 1};
  // World units above the feet at scale 1.
  static constexpr float kHeadHeight = 2;
  static constexpr const char* kLevelUpClip = "LevelUp";

  // ---- set when the widget tree is built ----
  eng::Ref<eng::Text> playerNameField, healthField;
  eng::Ref<eng::Image> healthFill;
  eng::Ref<eng::RectTransform> healthBordersContainer;
  eng::Ref<HealthTicks> healthBordersImage;
  eng::Ref<eng::ClipAnimation> levelUpAnimation;
  eng::Ref<eng::GameObject> levelUpText;
  eng::Ref<eng::Image> poisonMarkerImage, candyPoisonMarkerImage;
  eng::Ref<eng::Image> powerUpRegeneration, powerUpHaste, powerUpQuadDamage;

  // ---- state ----
  eng::Ref<Character> targetChar;
  eng::Ref<eng::RectTransform> t;       // its own rectangle
  eng::Ref<eng::CanvasGroup> cnvGroup;
  float screenFactor = 1;               // screen pixels per unit of the parent's rectangle

  bool isBusy() const;
  void SetCharacter(Character* character);
  // Text "health / max", the fill and its colour, and the tick strip.
  void SetHealth(int64_t health, int64_t maxHealth, bool isMine);
  // The name on the plate.
  void SetPlayerName(const std::string& name);
  void PlayLevelUp();
  // The late-frame step (placement, transparency, marks); public for tests.
  void Follow();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void lateUpdate();
};

}  // namespace Kelvane
