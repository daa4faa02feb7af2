#pragma once
// The daily quests service (start-up hook).
#include "platform/engine/Engine.h"

namespace Kelvane {

class QuestsManager : public eng::Behaviour {
 public:
  template <typename P> void UpdateDailyQuests(P& /*progress*/) {}
  void UpdateDailyQuests() {}
  void ResetOneGameQuests() {}
};

}  // namespace Kelvane
