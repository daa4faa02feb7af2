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
#include "ui/UIChoosePerk.h"
#include "ui/UIGameRewardsArena.h"
#include "ui/UILifeForAds.h"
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

namespace {

// A popup the autopilot answers: once `ready` has held for a second of game time, it clicks the
// button through the real hit test (so a popup above it blocks the click, as it would a finger).
struct DelayedClick {
  static constexpr double kDelay = 1.0;  // seconds of game time
  double readySince = -1;              // game time at which the popup was first seen ready

  bool Step(bool ready, eng::Button* button, const char* what) {
    if (!ready || !button) {
      readySince = -1;
      return false;
    }
    const double now = eng::Time::timeAsDouble();
    if (readySince < 0) readySince = now;
    if (now - readySince < kDelay || !eng::uitest::Click(button->gameObject())) return false;
    readySince = -1;
    eng::Log::Info(std::string("Autopilot: ") + what);
    return true;
  }
};

}  // namespace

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

bool AutoAnswerMatchPopups() {
  UICore* ui = Core::UI.get();
  if (!ui) return false;
  // One delay per popup, so that each is "read" for a moment as a person would.
  static DelayedClick perk, revive, rewards;
  UIChoosePerk* choose = ui->choosePerk.get();
  if (perk.Step(choose && choose->isShowing && choose->isGenerated,
                choose ? choose->perkButtons[0].get() : nullptr, "picked the first perk card"))
    return true;
  // A death: the unattended player gives up (the match ends as a death) ...
  UILifeForAds* life = ui->lifeForAds.get();
  if (revive.Step(life && life->Active() && !life->hidden, life ? life->closeBtn.get() : nullptr,
                  "gave up the revive offer"))
    return true;
  // ... and goes home from the arena's reward screen, collecting the plain reward.
  UIGameRewardsArena* arena = ui->gameRewardsArena.get();
  return rewards.Step(arena && arena->Active(), arena ? arena->btnHome.get() : nullptr,
                      "went home from the reward screen");
}

}  // namespace Kelvane
