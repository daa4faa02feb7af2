#include "services/AuthManager.h"

#include "core/Core.h"
#include "profile/PlayerData.h"

namespace Kelvane {

void AuthManager::Authenticate() {
  eng::Ref<AuthManager> self = this;
  Core::WaitFrameBefore(1, [self] {
    if (!self) return;
    bool ok = LoginOverride ? LoginOverride() : false;
    self->OnAuthComplete.Invoke(ok);
  });
}

void AuthManager::SavePlayerData() {
  // The local write runs on its own worker thread and queues itself behind a running write;
  // with no backend login there is nothing to upload, so the save's work ends here.
  Core::Player.SaveLocal();
  if (Core::Instance) Core::Instance->SaveFinished();
}

}  // namespace Kelvane
