#include "scenes/Scenes.h"

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace Kelvane {

void RegisterAllScenes() {
  eng::SceneManager::Register("First", [](eng::Scene&) { eng::Log::Info("Scene First: start-up comes here"); });
}

}  // namespace Kelvane
