#pragma once
// The publisher SDK bridge object, present from the first scene on (start-up hook: the calls are
// logged and answer nothing yet).
#include "platform/engine/Engine.h"

class NudSDKManager : public eng::Behaviour {
 public:
  static inline eng::Ref<NudSDKManager> Instance;
  void Awake() override;
  void Login();
  void Permissions();
};

namespace Mox {
// The publisher's start panel state: set while start-up loads (its progress bar runs).
struct UserInfo {
  static inline bool StartLoad = true;
};
}  // namespace Mox
