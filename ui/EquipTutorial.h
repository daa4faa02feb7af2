#pragma once
// The equip tutorial's running flag, on the UI root itself (its steps come with the lobby).
#include "platform/engine/Engine.h"

namespace Kelvane {

class EquipTutorial : public eng::Behaviour {
 public:
  bool IsActive = false;
};

}  // namespace Kelvane
