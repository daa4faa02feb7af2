#include "ui/ScreenMatchStart.h"

#include "core/AudioManager.h"
#include "core/Core.h"

namespace Kelvane {

// Until the lobby hub has its StartTheGame, this does what that start does (less the lobby's
// own play button); once it exists, this forwards to UICore::lobby->StartTheGame(isOnline,
// silent).
void StartMatchFromScreen(bool isOnline, bool silent) {
  Core::WaitBefore(kMatchStartDelay, std::function<void()>([isOnline] { Core::StartGame(isOnline); }));
  if (!silent && Core::Audio) Core::Audio->PlayUI(AudioManager::UISoundType::ClickPlay);
}

}  // namespace Kelvane
