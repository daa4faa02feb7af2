#include "core/DevTools.h"

#include "core/Core.h"
#include "data/GameData.h"
#include "match/GameCore.h"
#include "match/PUNConnection.h"
#include "platform/device/Device.h"
#include "platform/render/IRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"
#include "profile/PlayerData.h"
#include "profile/QuestsManager.h"
#include "ui/UICore.h"

using namespace Kelvane;

// ---- screenshots ---------------------------------------------------------------------------------

bool RendererScreenshotCamera::SavePicture(const std::string& path, int, int, bool) {
  if (draw_) draw_(renderer_, mask_, clear_ == ClearFlags::SolidColor);
  return renderer_.SavePng(path);
}

bool ScreenshotManager::IsSafeFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
  return name.find("..") == std::string::npos;
}

void ScreenshotManager::Awake() {
  eng::Vector2 size = eng::UiScreen::Size();
  screenWidth = static_cast<int>(size.x);
  screenHeight = static_cast<int>(size.y);
}

void ScreenshotManager::Update() {
  if (eng::Input::GetKeyDown(inGameKey)) Shot();
}

IScreenshotCamera* ScreenshotManager::activeCamera() const { return camera ? camera.get() : MainCamera.get(); }

void ScreenshotManager::Shot() {
  if (forceScreenSize) {
    eng::Vector2 size = eng::UiScreen::Size();
    screenWidth = static_cast<int>(size.x);
    screenHeight = static_cast<int>(size.y);
  }
  StartCoroutine(shotRoutine());
}

eng::Routine ScreenshotManager::shotRoutine() {
  // The routine belongs to this component and dies with it, so `this` holds across the waits;
  // the camera is kept alive by its own handle.
  if (!eng::Application::isPlaying()) eng::Log::Info("You should be in play mode !");
  std::shared_ptr<IScreenshotCamera> cam = camera ? camera : MainCamera;
  if (!cam) {
    eng::Log::Error("ScreenshotManager: there is no camera to take the picture with");
    co_return;
  }
  previousClearFlag = cam->clearFlags();
  previousCullingMask = cam->cullingMask();
  const std::vector<Layer> shotLayers = layers;
  const std::string shotPrefix = prefix;
  for (const Layer& layer : shotLayers) {
    if (layer.transparent) {
      cam->SetClearFlags(IScreenshotCamera::ClearFlags::SolidColor);
      cam->SetComponentsEnabled(false);
    } else {
      cam->SetClearFlags(previousClearFlag);
      cam->SetCullingMask(previousCullingMask);
      cam->SetComponentsEnabled(true);
    }
    cam->SetCullingMask(layer.mask);
    co_await eng::WaitEndOfFrame();
    const std::string fileName = shotPrefix + layer.name + ".png";
    if (!IsSafeFileName(fileName)) {
      eng::Log::Error("ScreenshotManager: refused file name " + fileName);
      continue;
    }
    const std::string path = eng::Device::DataPath(fileName);
    if (cam->SavePicture(path, screenWidth, screenHeight, layer.transparent)) eng::Log::Info("Saving " + path);
    co_await eng::WaitSeconds(0.01f);
  }
  cam->SetClearFlags(previousClearFlag);
  cam->SetCullingMask(previousCullingMask);
  cam->SetComponentsEnabled(true);
}

// ---- direct arena start ----------------------------------------------------------------------------

void DebugSceneButton::Awake() {
  auto* button = GetComponent<eng::Button>();
  if (!button) {
    eng::Log::Error("DebugSceneButton: no button on " + gameObject()->name());
    return;
  }
  button->onClick.Add([this] { StartArena(); }, this);
}

void DebugSceneButton::StartArena() {
  if (!Core::Instance) {
    eng::Log::Error("DebugSceneButton: the game has not started (no Core)");
    return;
  }
  // Run on Core so that the routine survives the scene change.
  Core::Instance->StartCoroutine(startRoutine(worldId, arenaIndex));
}

eng::Routine DebugSceneButton::startRoutine(int worldId, int arenaIndex) {
  if (worldId == -1 && arenaIndex == -1) {
    worldId = kDefaultWorld;
    arenaIndex = kDefaultArena;
    // The default start also asks the arena map for its second layout; the arena map is not
    // part of this build yet.
  }
  const WorldData* world =
      Core::GameData ? Core::GameData->Worlds.GetWorld(Core::Player.NewBalance().l, worldId) : nullptr;
  if (!world || arenaIndex < 0 || arenaIndex >= static_cast<int>(world->arenas.size())) {
    eng::Log::Error("DebugSceneButton: there is no arena " + std::to_string(arenaIndex) + " in world " +
                    std::to_string(worldId));
    co_return;
  }
  GameCore::TargetGameMode = GameMode::Arena;
  GameCore::CurrentArenaData = world->arenas[static_cast<size_t>(arenaIndex)];
  if (Core::UI) Core::UI->SetState(UIState::Loading);
  eng::Log::Info("Connected waitAndStartGame");
  co_await eng::WaitSeconds(0.5f);
  if (Core::Quests) Core::Quests->ResetOneGameQuests();
  Core::LoadGameScene([] {
    if (Core::UI) Core::UI->SetState(UIState::ConnectingToGame);
    if (Core::Connection) Core::Connection->JoinRoom();
  });
}

// ---- weapon photographs ------------------------------------------------------------------------------

void WeaponsPhotographer::Start() { StartCoroutine(photograph()); }

eng::Routine WeaponsPhotographer::photograph() {
  // Hosted by this component: `this` stays valid while the routine runs.
  const std::vector<eng::Ref<eng::GameObject>> models = weapons;
  for (const eng::Ref<eng::GameObject>& model : models) {
    co_await eng::WaitSeconds(1.0f);
    for (const auto& w : models)
      if (w) w->SetActive(false);
    if (!model) continue;
    model->SetActive(true);
    co_await eng::WaitFrames(2);
    if (!model) continue;
    const std::string& name = model->name();
    if (name.size() < 2) {
      eng::Log::Error("WeaponsPhotographer: the model name " + name + " does not start with its number");
      continue;
    }
    auto* shots = GetComponent<ScreenshotManager>();
    if (!shots) {
      eng::Log::Error("WeaponsPhotographer: no ScreenshotManager on " + gameObject()->name());
      co_return;
    }
    shots->SetPrefix("weapon" + name.substr(0, 2));
    shots->Shot();
  }
}
