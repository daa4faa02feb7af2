#pragma once
// The attribution facade: it sends nothing anywhere.
#include <map>
#include <string>

#include "platform/engine/Engine.h"

namespace Kelvane {

class AppsFlyerManager : public eng::Behaviour {
 public:
  void TrackAdWatched();
  void TrackEvent(const std::map<std::string, std::string>& dic, const std::string& eventName);
};

}  // namespace Kelvane
