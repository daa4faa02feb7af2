/*
 * Adds up frame time and drops the sum, remainder included, at one second.
 */
#include "ui/UIVip.h"

#include "platform/engine/Time.h"

namespace Kelvane {

void UIVip::Update() {
  updateTimer += eng::Time::deltaTime();
  if (updateTimer >= 1) updateTimer = 0;
}

}  // namespace Kelvane
