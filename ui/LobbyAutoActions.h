#pragma once
#include "platform/engine/Engine.h"

namespace Kelvane {

// Lobby hooks run after start-up (start-up hook: nothing yet).
class LobbyAutoActions : public eng::Behaviour {
 public:
  void Init() {}
};

}  // namespace Kelvane
