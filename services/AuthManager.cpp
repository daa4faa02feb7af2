#include "services/AuthManager.h"

#include "core/Core.h"

namespace Kelvane {

void AuthManager::Authenticate() {
  eng::Ref<AuthManager> self = this;
  Core::WaitFrameBefore(1, [self] {
    if (self) self->OnAuthComplete.Invoke(false);
  });
}

void AuthManager::SavePlayerData() {
  if (Core::Instance) Core::Instance->SaveFinished();
}

}  // namespace Kelvane
