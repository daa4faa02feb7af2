#pragma once
// How the match screens fill the match's interface hooks (match/MatchUI.h): each screen fills
// its own in Init through a MatchHookSet, which empties exactly the hooks it filled when the
// screen is destroyed, so no hook outlives its screen. A hook filled already (by a test's
// recorder) is left as it is.
#include <functional>
#include <vector>

#include "match/MatchUI.h"

namespace Kelvane {

class UICore;

class MatchHookSet {
 public:
  MatchHookSet() = default;
  MatchHookSet(const MatchHookSet&) = delete;
  MatchHookSet& operator=(const MatchHookSet&) = delete;
  ~MatchHookSet() { Release(); }

  template <typename F, typename G>
  void Fill(F& hook, G&& fn) {
    if (MatchUI::FillIfEmpty(hook, std::forward<G>(fn))) clear_.push_back([&hook] { hook = nullptr; });
  }
  // Empties the hooks filled through this set.
  void Release() {
    for (auto& c : clear_) c();
    clear_.clear();
  }

 private:
  std::vector<std::function<void()>> clear_;
};

// Fills every match hook from the match screens under `ui` (the HUD, the tutorial overlay and
// the four popups), each as its Init does. Tests that recorded the hooks empty them first
// (MatchUI::Clear) to play against the real screens.
void BindMatchScreens(UICore& ui);

}  // namespace Kelvane
