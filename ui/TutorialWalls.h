#pragma once
// Walls of the first match's tutorial arena: the object that carries this component (and the
// walls under it) exists only in the tutorial match; in every later match it removes itself as
// soon as it is created.
#include "platform/engine/Engine.h"

namespace Kelvane {

class TutorialWalls : public eng::Behaviour {
 protected:
  void Awake() override;
};

}  // namespace Kelvane
