#pragma once
// The offline room (start-up hook).
#include "platform/engine/Engine.h"

namespace Kelvane {

class PUNConnection : public eng::Behaviour {
 public:
  static inline bool GameEnded = false;
  void JoinRoom() { eng::Log::Info("PUNConnection.JoinRoom"); }
};

}  // namespace Kelvane
