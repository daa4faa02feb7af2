#pragma once
// The connection screens and the update popup (dormant: nothing opens them).
// - UIDisconnected: its button reconnects; showing it reconnects at once, at most once a minute.
// - UIConnectingToGame: a waiting screen without behaviour.
// - UIUpdateRequired: its button opens the game's store page (the Android page on Android and
//   Windows, the iOS page on iOS and macOS, nothing elsewhere).
#include <cstdint>
#include <string>

#include "platform/ui/Widgets.h"
#include "ui/UIBase.h"

namespace Kelvane {

class UIDisconnected : public UIBase {
 public:
  static constexpr int64_t kAutoReconnectTicks = 60LL * 10'000'000;  // one minute
  eng::Ref<eng::Button> btnReconnect;
  int64_t prevAutoReconnectTime = 0;  // local ticks

  void Init() override;
  void Show() override;

 private:
  static void reconnect();
};

class UIConnectingToGame : public UIBase {};

class UIUpdateRequired : public UIBase {
 public:
  eng::Ref<eng::Button> btnUpdate;
  int64_t prevAutoReconnectTime = 0;  // nothing uses it

  void Init() override;
  // The store page for this platform, or "" where there is none.
  static std::string StorePage();
};

}  // namespace Kelvane
