#include "scenes/Scenes.h"

#include "bridge/NudSDKManager.h"
#include "core/Core.h"
#include "core/ScenesLoader.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "ui/UICore.h"

namespace Kelvane {
namespace {
using eng::GameObject;

// "First": Core with its three start panels, and the publisher SDK's bridge object.
void buildFirst(eng::Scene&) {
  GameObject* sdk = GameObject::Create("NudSDKManager");
  sdk->AddComponent<NudSDKManager>();

  GameObject* coreObj = GameObject::Create("Core");
  GameObject* canvas = GameObject::Create("StartCanvas", coreObj->transform());
  GameObject* userPanel = GameObject::Create("UserPanel", canvas->transform());
  userPanel->SetActive(false);
  GameObject* privacy = GameObject::Create("PrivacyPanel", canvas->transform());
  privacy->SetActive(false);
  GameObject::Create("AcceptButton", privacy->transform());
  GameObject::Create("PrivacyLinkButton", privacy->transform());
  GameObject::Create("QuitButton", privacy->transform());
  GameObject* permissions = GameObject::Create("PermissionsPanel", canvas->transform());
  permissions->SetActive(false);
  GameObject::Create("PermissionsButton", permissions->transform());
  // Core wakes last, with its panels in place.
  auto* core = coreObj->AddComponent<Core>();
  core->UserPanel = userPanel;
  core->privacyPanel = privacy;
  core->Permissions = permissions;
}

// "Preload": the persistent UI root.
void buildPreload(eng::Scene&) {
  GameObject* root = GameObject::Create("UICore");
  root->AddComponent<UICore>();
}

void buildChecked(eng::Scene&) { GameObject::Create("CoreChecker")->AddComponent<CoreChecker>(); }
}  // namespace

void RegisterAllScenes() {
  eng::SceneManager::Register(ScenesLoader::First, buildFirst);
  eng::SceneManager::Register(ScenesLoader::Preload, buildPreload);
  eng::SceneManager::Register(ScenesLoader::Lobby, buildChecked);
  eng::SceneManager::Register(ScenesLoader::ResetScene, [](eng::Scene&) {});
  for (const std::string& level : ScenesLoader::GameLevels()) eng::SceneManager::Register(level, buildChecked);
  for (const char* arena : {"Arena_A", "Arena_B", "Arena_C", "Arena_D", "Arena_E", "Arena_F"})
    eng::SceneManager::Register(arena, buildChecked);
}

bool AutoAnswerStartPanels() {
  Core* core = Core::Instance.get();
  if (!core) return false;
  if (core->privacyPanel && core->privacyPanel->activeSelf()) {
    eng::Log::Info("Headless: accepting the privacy panel");
    core->UserAccect();
    return true;
  }
  if (core->Permissions && core->Permissions->activeSelf()) {
    eng::Log::Info("Headless: pressing the permissions button");
    core->Permissions->SetActive(false);
    core->PermissionsButton();
    return true;
  }
  return false;
}

}  // namespace Kelvane
