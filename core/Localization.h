#pragma once
// Texts by key in the current language (start-up hook: loads nothing yet).
#include <string>

#include "platform/engine/Engine.h"

namespace Kelvane {

class Localization : public eng::Behaviour {
 public:
  void Init() {}
  static std::string Get(const std::string& key) { return key; }
};

}  // namespace Kelvane
