#pragma once
// Backend login and the save of the player record (start-up hook: offline; the login answers
// failure on the next frame, the save writes nothing yet and ends at once).
#include <functional>

#include "platform/engine/Engine.h"

namespace Kelvane {

class AuthManager : public eng::Behaviour {
 public:
  // Raised once per login attempt with its result.
  eng::Event<bool> OnAuthComplete;
  bool NeedMigrationUpdate = false;
  static bool IsClientLoggedIn() { return false; }
  // Stands in for the backend login until the backend client exists (tests set it): its result
  // is the login's answer, given on the frame after Authenticate.
  static inline std::function<bool()> LoginOverride;
  void Authenticate();
  void SavePlayerData();
};

}  // namespace Kelvane
