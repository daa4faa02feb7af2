/*
 * Boots the whole game for headless tests by pointing the static platform services at the
 * harness's data directory and the source tree's assets before the game systems are installed.
 * Start then loads a scene, and RunToLobby steps frames until the UI state and the active scene
 * both say lobby. The services are process-wide, so harnesses should not overlap.
 */
#include "harness/GameHarness.h"
#include "platform/backend/Backend.h"
#include "platform/device/Device.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/resources/Resources.h"
#include "scenes/Scenes.h"
#include "core/Core.h"
#include "ui/UICore.h"

namespace kvtest {

GameHarness::GameHarness(HarnessOptions opt) : EngineHarness(opt) {
  eng::Device::SetTestMode(true);
  eng::Device::Reset();
  eng::Device::SetDataDir(dataDir());
  eng::PlayerPrefs::Open(dataDir());
  eng::Resources::SetRoot(std::string(KV_SOURCE_DIR) + "/assets");
  eng::Resources::ClearCache();
  eng::Backend::SetWaitForAnswers(true);  // answers on the next frame, however fast the frames run
  Kelvane::InstallGameSystems();
}

GameHarness::~GameHarness() {
  // The engine goes first, so its teardown still finds the preferences store open.
  engine_.reset();
  eng::PlayerPrefs::Close();
}

bool GameHarness::Start(const std::string& scene) {
  eng::SceneManager::LoadScene(scene);
  return RunFrames(1);
}

bool GameHarness::AnswerStartPanels() { return Kelvane::AutoAnswerStartPanels(); }

::testing::AssertionResult GameHarness::RunToLobby(double limit) {
  return RunUntil(
      [this] {
        // Asked on every check, so a panel that opens late is answered too.
        AnswerStartPanels();
        return Kelvane::Core::UI && Kelvane::Core::UI->state == Kelvane::UIState::Lobby &&
               ActiveScene() == "Lobby";
      },
      limit, "the lobby");
}

std::string GameHarness::ActiveScene() const {
  eng::Scene* s = eng::SceneManager::GetActiveScene();
  return s ? s->name() : "";
}

}  // namespace kvtest
