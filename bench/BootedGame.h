#pragma once
// The whole game booted headless for a benchmark, as the executable runs it (a returning
// player), in a temporary data directory of its own. Needs KV_SOURCE_DIR (bench/CMakeLists.txt).
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/Core.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/resources/Resources.h"
#include "scenes/Scenes.h"
#include "ui/UICore.h"

namespace kvbench {

// A temporary data directory for one booted game.
struct TempData {
  std::string path;
  TempData() {
    std::string t = (std::filesystem::temp_directory_path() / "kvbench-XXXXXX").string();
    if (char* p = mkdtemp(t.data())) path = p;
  }
  ~TempData() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

struct BootedGame {
  TempData data;
  std::unique_ptr<eng::Engine> engine;
  explicit BootedGame() {
    eng::Log::SetEcho(false);
    eng::Device::SetTestMode(true);
    eng::Device::Reset();
    eng::Device::SetDataDir(data.path);
    eng::PlayerPrefs::Open(data.path);
    eng::Resources::SetRoot(std::string(KV_SOURCE_DIR) + "/assets");
    eng::Resources::ClearCache();
    eng::Input::Reset();
    engine = std::make_unique<eng::Engine>();
    eng::InstallInputSystem();
    Kelvane::InstallGameSystems();
    eng::PlayerPrefs::SetInt("fs", 1);
    eng::PlayerPrefs::SetInt("FirstPlay", 1);
    eng::SceneManager::LoadScene("First");
  }
  ~BootedGame() {
    engine.reset();
    eng::PlayerPrefs::Close();
  }
  bool InLobby() const {
    eng::Scene* s = eng::SceneManager::GetActiveScene();
    return Kelvane::Core::UI && Kelvane::Core::UI->state == Kelvane::UIState::Lobby && s && s->name() == "Lobby";
  }
};

}  // namespace kvbench
