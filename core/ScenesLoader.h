#pragma once
// Asynchronous scene loads with a completion callback, and the scene names.
#include <string>
#include <vector>

#include "core/Core.h"

namespace Kelvane {

class ScenesLoader : public eng::Behaviour {
 public:
  static constexpr const char* First = "First";
  static constexpr const char* Preload = "Preload";
  static constexpr const char* Lobby = "Lobby";
  static constexpr const char* Level1 = "Level1";
  static constexpr const char* Level2 = "Level2";
  static constexpr const char* Level3 = "Level3";  // in no list; never loaded
  static constexpr const char* Arena0 = "World1_Arena0";
  static constexpr const char* Arena1 = "World1_Arena1";
  static constexpr const char* ResetScene = "Reset";
  static const std::vector<std::string>& GameLevels();

  // Loads `name` in place of the current scene; `callback` runs once it has loaded and woken.
  // When the scene cannot be loaded, `onFailed` runs instead (an error is logged either way).
  void LoadScene(const std::string& name, OnSceneLoaded callback = {}, OnSceneLoaded onFailed = {});
  static std::string GetArenaLevel();
  static std::string GetRandomLevel();

 private:
  static eng::Routine loadRoutine(std::string name, OnSceneLoaded callback, OnSceneLoaded onFailed);
};

// Sends a scene that was opened without start-up back to "First".
class CoreChecker : public eng::Behaviour {
 public:
  void Awake() override;
};

}  // namespace Kelvane
