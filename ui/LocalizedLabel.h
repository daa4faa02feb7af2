#pragma once
// A fixed label of a screen: shows the text of `key` in the current language, or `fallback`
// while the table has no such key, and follows language changes.
#include <string>

#include "platform/engine/Engine.h"

namespace Kelvane {

class LocalizedLabel : public eng::Behaviour {
 public:
  std::string key;
  std::string fallback;
  // Writes the label's text now.
  void Apply();

 protected:
  void OnEnable() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};

}  // namespace Kelvane
