#include "scenes/Scenes.h"

#include <algorithm>

#include "bridge/DataTt.h"
#include "bridge/NudSDKManager.h"
#include "core/Core.h"
#include "core/ScenesLoader.h"
#include "profile/ResetProcess.h"
#include "platform/audio/AudioComponents.h"
#include "platform/render/WorldView.h"
#include "platform/sdk/PublisherSdk.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTestTools.h"
#include "scenes/StartPanels.h"
#include "scenes/arena/ArenaScenes.h"
#include "scenes/ui/LobbyScreens.h"
#include "scenes/ui/SdkOverlay.h"
#include "scenes/match/MatchScene.h"
#include "scenes/ui/UIRoot.h"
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
  BuildSdkOverlay(*sdk);

  GameObject* coreObj = GameObject::Create("Core");
  // Core wakes once its panels are in place (the whole scene wakes after it is built).
  auto* core = coreObj->AddComponent<Core>();
  BuildStartPanels(*coreObj, *core);
}

// "Preload": the persistent UI root, and the SDK's analytics start (after the player's consent).
void buildPreload(eng::Scene&) {
  GameObject::Create("DataTt")->AddComponent<DataTt>();
  GameObject* root = GameObject::Create("UICore");
  root->AddComponent<UICore>();
  BuildUIRoot(*root);
}

void buildChecked(eng::Scene&) { GameObject::Create("CoreChecker")->AddComponent<CoreChecker>(); }
}  // namespace

void RegisterAllScenes() {
  eng::SceneManager::Register(ScenesLoader::First, buildFirst);
  eng::SceneManager::Register(ScenesLoader::Preload, buildPreload);
  eng::SceneManager::Register(ScenesLoader::Lobby, [](eng::Scene& scene) {
    buildChecked(scene);
    BuildLobbyWorld();
  });
  eng::SceneManager::Register(ScenesLoader::ResetScene,
                              [](eng::Scene&) { GameObject::Create("ResetProcess")->AddComponent<ResetProcess>(); });
  // The match scenes ("Level1", "Level2", "World1_Arena0", "World1_Arena1", "Arena_A".."Arena_F")
  // are built from their layout files, then set up for the match; the match's templates exist
  // before start-up fills the pools.
  RegisterArenaScenes();
  InstallMatchSetUp();
  RegisterMatchTemplates();
}

void InstallGameSystems() {
  eng::UiSystem::Install();
  eng::WorldView::Install();  // the world draws before the interface
  eng::InstallAudioSystem();
  eng::sdk::PublisherSdk::Install();  // the Java bridge with the simulated publisher SDK (auto-reward)
  RegisterAllScenes();
}

std::string ResolveStartScene(const std::string& requested) {
  if (requested.empty()) return kFirstScene;
  const auto& arenas = ArenaSceneNames();
  if (std::find(arenas.begin(), arenas.end(), requested) == arenas.end()) return requested;
  Core::StartScene = requested;
  return kFirstScene;
}

bool AutoAnswerStartPanels() {
  Core* core = Core::Instance.get();
  if (!core) return false;
  // Through the real buttons, as a player's tap would.
  if (core->privacyPanel && core->privacyPanel->activeInHierarchy() && eng::uitest::Click(kAcceptButtonPath)) {
    eng::Log::Info("Headless: accepted the privacy panel");
    return true;
  }
  if (core->Permissions && core->Permissions->activeInHierarchy() && !core->preloadStarted() &&
      eng::uitest::Click(kPermissionsButtonPath)) {
    eng::Log::Info("Headless: pressed the permissions button");
    return true;
  }
  return false;
}

}  // namespace Kelvane
