#include "profile/ResetProcess.h"

#include <memory>

#include "core/Core.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "profile/PlayerData.h"
#include "services/AuthManager.h"

namespace Kelvane {

void ResetProcess::Start() { StartCoroutine(ResetRoutine()); }

eng::Routine ResetProcess::ResetRoutine() {
  stage_ = Stage::Requesting;
  PlayerData& player = Core::Player;
  // Shared with the backend's answer, which may come after this component is gone.
  auto wait = std::make_shared<bool>(true);
  // Until the backend confirms the removal, the mark makes the next login remove the cloud copy
  // before its merge (an offline reset, a failed or late removal).
  std::string why;
  if (!AuthManager::SetResetPending(true, &why))
    eng::Log::Error("The reset mark could not be written (" + eng::PrintableForLog(why) +
                    "); an offline reset may be undone by the next login");
  if (AuthManager::IsClientLoggedIn() && RemoveBackendKeys) {
    // Every key of the record, listed as changed or not: otherwise the next start's merge
    // would bring back a cloud copy the reset meant to drop.
    RemoveBackendKeys(AuthManager::RecordKeys(), [wait](bool removed) {
      if (removed) AuthManager::SetResetPending(false);
      *wait = false;
    });
  } else {
    *wait = false;
  }

  // From here on no save of the old record may run (a change made just before the reset would
  // otherwise be written again during the wait and loaded back by the next start).
  player.SetSavesSuspended(true);
  Core::DeleteAllPlayerPrefs();
  player.ClearChangedFields();
  player.DeleteLocalSave();

  co_await eng::WaitSeconds(1.0f);
  stage_ = Stage::WaitingForBackend;
  const double waitStart = eng::Time::realtimeAsDouble();
  while (*wait) {
    if (eng::Time::realtimeAsDouble() - waitStart >= kBackendWaitLimit) {
      eng::Log::Warning("The backend did not answer the reset in time; the reset goes on");
      break;
    }
    co_await eng::NextFrame();
  }

  stage_ = Stage::Restoring;
  player.SetDefaults();
  if (auto* engine = eng::Engine::Current()) engine->DestroyAllObjectsExcept(gameObject());
  // Handlers bound to the destroyed objects go now rather than at the next change.
  player.OnChanged.DropDead();
  player.ClearChangedFields();  // changes made during the wait belong to the old record
  player.SetSavesSuspended(false);  // the record is fresh: the next start-up may save it

  stage_ = Stage::Restarting;
  co_await eng::WaitSeconds(kFirstSceneDelay);
  stage_ = Stage::Done;
  eng::SceneManager::LoadScene("First");
}

}  // namespace Kelvane
