#pragma once
// The weapons that orbit a character with the RotatingWeapon1 perk: one per perk level, at most
// maxPoints shown, spaced evenly on a circle of radius 1 around it and turning once a second in
// the world whatever the character's own turning. A living character other than the owner that
// enters one takes 10 x level + 40 weapon damage from the owner (again only after leaving it and
// entering anew).
//
// The component sits on the character's object; it makes a child "CharacterRotatingWeapon" with
// hidden children "Point1".."Point<maxPoints>", and each shown point holds a pooled weapon
// (GameSettings.Prefabs.rotatingWeapon: a kinematic body with a trigger tagged "RotatingWeapon",
// so it meets the characters' bodies only). The weapons go back to their pool when hidden, at
// every spawn and death (ResetWeapon) and when the character is destroyed with its scene.
#include <cstdint>
#include <vector>

#include "data/PerksData.h"
#include "platform/engine/Engine.h"

namespace Kelvane {

class Character;

class CharacterRotatingWeapon : public eng::Behaviour {
 public:
  static constexpr const char* kTag = "RotatingWeapon";
  static constexpr float kHeight = 0.5f;  // of a weapon above its point

  std::vector<eng::Ref<eng::Transform>> points;
  int activePointsNumber = 0;
  int maxPoints = 5;
  float rotatingSpeed = 1;  // turns per second
  float rotatingValue = 0;  // radians
  float lastFrameRotation = 0;  // the owner's heading last frame, degrees

  void SetChar(Character* c);
  Character* GetChar() const;
  // True when `forChar` is not the owner.
  bool IsDamageApplyed(const Character* forChar) const;
  int16_t GetDamage() const;
  // No weapons (spawn and death).
  void ResetWeapon();
  // The weapons follow the owner's RotatingWeapon1 level.
  void CheckLevel();
  void onPerksUpgraded(PerkType perk, int level);
  // The weapon held by point i (0-based), or null.
  eng::GameObject* WeaponAt(int i) const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void updatePoints();
  void place();
  eng::Ref<Character> character_;
  std::vector<eng::Ref<eng::GameObject>> weapons_;
};

}  // namespace Kelvane
