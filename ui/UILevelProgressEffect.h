#pragma once
// The experience sparks of a match: a burst of particles at the screen place of a world point
// (the local player's kill credit, its gem pickups). It lies over the whole screen and takes no
// taps.
#include "platform/ui/Particles.h"
#include "ui/UIBase.h"

namespace Kelvane {

class UILevelProgressEffect : public UIBase {
 public:
  // ---- set when the widget tree is built ----
  eng::Ref<eng::UiParticles> particles;
  eng::Ref<eng::RectTransform> emitterRt;    // the emitter's rectangle (anchored bottom-left)
  eng::Ref<eng::RectTransform> containerRt;  // the container's rectangle (the screen)

  // `number` particles from the screen place of `worldPosition` (by the main camera).
  void Emit(int number, eng::Vector3 worldPosition);
};

}  // namespace Kelvane
