#include "ui/UILevelProgressEffect.h"

#include "platform/input/Input.h"
#include "platform/render/Camera.h"

namespace Kelvane {

void UILevelProgressEffect::Emit(int number, eng::Vector3 worldPosition) {
  eng::Camera* cam = eng::Camera::main();
  const float screenWidth = eng::Input::screenSize().x;
  if (!cam || !emitterRt || !containerRt || screenWidth <= 0 || number <= 0) return;
  const eng::Vector3 s = cam->WorldToScreenPoint(worldPosition);
  const float k = containerRt->width() / screenWidth;
  emitterRt->SetAnchoredPosition({s.x * k, s.y * k});
  if (particles) particles->Emit(number);
}

}  // namespace Kelvane
