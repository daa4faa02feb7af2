#pragma once
// The experience burst of a match: particles fly from the screen place of a world point (a kill
// credit, a gem picked up) while the match HUD is up. The screen stays open for the whole run
// and takes no taps; the match calls Emit on the registry's levelProgressEffect.
#include "platform/math/Vector.h"
#include "platform/ui/Particles.h"
#include "ui/UIBase.h"

namespace Kelvane {

class UILevelProgressEffect : public UIBase {
 public:
  eng::Ref<eng::UiParticles> particles;
  eng::Ref<eng::RectTransform> rt;           // the emitter, anchored at the container's bottom left
  eng::Ref<eng::RectTransform> containerRt;  // the area the emitter moves in

  // `number` particles at the screen place of `worldPosition` seen by the main camera (nothing
  // without a camera or when the point lies behind it).
  void Emit(int number, eng::Vector3 worldPosition);
};

}  // namespace Kelvane
