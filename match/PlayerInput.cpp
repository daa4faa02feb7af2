#include "match/PlayerInput.h"

#include "core/InputManager.h"
#include "match/CharConfig.h"

namespace Kelvane {

void PlayerController::update(float deltaTime) {
  PlayerInput::update(deltaTime);
  Move = InputManager::Move();
  Rotation = InputManager::Rotation();
  Fire = InputManager::Fire;
}

StatsContainer BotController::GetEquipStats() const {
  const CharConfig base;
  StatsContainer s;
  s.health = base.baseHealth;
  s.damage = base.baseDamage;
  s.shotsPerSecond = base.shotsPerSecond;
  s.moveSpeed = base.moveSpeed;
  return s;
}

}  // namespace Kelvane
