#pragma once
// The character's visible model.
//
// Seam for the skins' work: the character calls, on the CharSkin of its object,
//   - Init(character) once at creation; SetSkin(id) and SetWeapon(id) at creation and at every
//     spawn (SkinId() reads the id back);
//   - SetActive(shown) from Character::SetActive (spawned and playing, or hidden);
//   - SetDeath(true) for the dead body, SetDeath(false) at every spawn; SetVictory(on);
//   - SetSpeedFactor(1) at every spawn and level-up (Character::updateScale);
//   - UpdateRun(moved) and UpdateBullets() every physics step while spawned and alive;
//   - DestroyBullets() on death;
//   - IsOffScreen(), read by the physics step (a bot searches for gems only while on screen).
// Until then the model is the object's own placeholder disc (a WorldSprite), shown and hidden
// with the character and dimmed while dead.
#include "platform/engine/Engine.h"

namespace Kelvane {

class Character;

class CharSkin : public eng::Behaviour {
 public:
  void Init(Character* character);
  void SetSkin(int id) { skinId_ = id; }
  int SkinId() const { return skinId_; }
  void SetWeapon(int id) { weaponId_ = id; }
  void SetActive(bool shown);
  void SetDeath(bool dead);
  void SetVictory(bool /*on*/) {}
  void SetSpeedFactor(float /*factor*/) {}
  void UpdateRun(bool /*moved*/) {}
  void UpdateBullets() {}
  void DestroyBullets() {}
  // Whether no camera sees the model (also true while it is hidden).
  bool IsOffScreen() const;

 private:
  eng::Ref<Character> character_;
  int skinId_ = 0;
  int weaponId_ = 0;
  bool dead_ = false;
};

}  // namespace Kelvane
