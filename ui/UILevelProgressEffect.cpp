/*
 * Places the particle emitter over a world point and fires a burst, skipping the call when a
 * widget, the camera or a positive count is lacking.
 */
#include "ui/UILevelProgressEffect.h"

#include "platform/input/Input.h"
#include "platform/render/Camera.h"

namespace Kelvane {

void UILevelProgressEffect::Emit(int number, eng::Vector3 worldPosition) {
  if (!particles || !rt || !containerRt || number <= 0) return;
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return;
  const eng::Vector3 screen = cam->WorldToScreenPoint(worldPosition);
  // A point behind the camera would still project to a screen position.
  if (screen.z <= 0) return;
  const float screenWidth = eng::Input::screenSize().x;
  if (screenWidth <= 0) return;
  // Screen pixels to the container's interface units.
  const float k = containerRt->width() / screenWidth;
  rt->SetAnchoredPosition({screen.x * k, screen.y * k});
  particles->Emit(number);
}

}  // namespace Kelvane
