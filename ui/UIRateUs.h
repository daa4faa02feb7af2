#pragma once
// The rate-us popup. Screens ask it to consider opening through Trigger; the rules that decide
// (and the popup's own controls) come with the settings and leaderboards screens.
#include <string>

#include "ui/UIBase.h"

namespace Kelvane {

class UIRateUs : public UIBase {
 public:
  using OnTriggered = eng::Event<const std::string&>;
  // Raised by every Trigger with its source ("after_reward", ...).
  OnTriggered onTriggered;
  void Trigger(const std::string& source) { onTriggered.Invoke(source); }
};

}  // namespace Kelvane
