#pragma once
// Sound sources and the lobby music (start-up hook: silent).
#include "platform/engine/Engine.h"

namespace Kelvane {

class AudioManager : public eng::Behaviour {
 public:
  void Init() {}
  void PlayLobbyTheme() {}
  void PauseLobbyTheme() {}
};

}  // namespace Kelvane
