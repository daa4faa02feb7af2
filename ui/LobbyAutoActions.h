#pragma once
#include "platform/engine/Engine.h"
#include "ui/UIState.h"

namespace Kelvane {

// Lobby hooks run after start-up: a state handler that does nothing. `questsCalled` (read by
// nothing) stays false: it would only be cleared on every scene load.
class LobbyAutoActions : public eng::Behaviour {
 public:
  bool questsCalled = false;
  // Once, from the second start-up routine.
  void Init();

 private:
  void onStateChanged(UIState) {}
  bool inited_ = false;
};

}  // namespace Kelvane
