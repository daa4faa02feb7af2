#pragma once
// Placed on a button: a click closes the nearest screen on the button's object or above it
// (nothing when there is none).
#include "platform/engine/Engine.h"

namespace Kelvane {

class CloseButton : public eng::Behaviour {
 protected:
  void Awake() override;

 private:
  void onClick();
};

}  // namespace Kelvane
