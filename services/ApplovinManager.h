#pragma once
// The ad facade: always ready, shows no interstitial (start-up hook).
#include "platform/engine/Engine.h"

namespace Kelvane {

class ApplovinManager : public eng::Behaviour {
 public:
  void Init() { initialized = true; }
  bool initialized = false;
};

}  // namespace Kelvane
