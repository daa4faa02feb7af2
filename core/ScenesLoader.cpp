/*
 * Loads scenes through a coroutine and picks the scene name for a match. LoadScene passes the name
 * and both callbacks to loadRoutine, which waits for the engine and then runs at most one of them.
 * The two level pickers only return a name and load nothing.
 */
#include "core/ScenesLoader.h"

#include "match/GameCore.h"

namespace Kelvane {

const std::vector<std::string>& ScenesLoader::GameLevels() {
  static const std::vector<std::string> levels{Level1, Level2, Arena0, Arena1};
  return levels;
}

void ScenesLoader::LoadScene(const std::string& name, OnSceneLoaded callback, OnSceneLoaded onFailed) {
  StartCoroutine(loadRoutine(name, std::move(callback), std::move(onFailed)));
}

// The arguments are taken by value because the coroutine outlives the call that started it;
// references could dangle after the co_await.
eng::Routine ScenesLoader::loadRoutine(std::string name, OnSceneLoaded callback, OnSceneLoaded onFailed) {
  auto op = eng::SceneManager::LoadSceneAsync(name);
  co_await op;
  if (op->failed) {
    eng::Log::Error("Scene " + name + " could not be loaded");
    if (onFailed) onFailed();
    co_return;
  }
  if (callback) callback();
}

// Gives an empty name when no arena is set or its list is empty.
std::string ScenesLoader::GetArenaLevel() {
  const std::optional<ArenaData>& arena = GameCore::CurrentArenaData;
  if (!arena || arena->availableScenes.empty()) {
    eng::Log::Error("GetArenaLevel: the current arena names no scene");
    return {};
  }
  return arena->availableScenes.front();
}

std::string ScenesLoader::GetRandomLevel() {
  const auto& levels = GameLevels();
  if (Core::FirstLaunch) return levels.front();
  // The upper bound is exclusive: four levels give 0 to 3.
  int index = eng::Random::Range(0, static_cast<int>(levels.size()));
  eng::Log::Info(levels[static_cast<size_t>(index)]);
  return levels[static_cast<size_t>(index)];
}

void CoreChecker::Awake() {
  if (!Core::GameData) eng::SceneManager::LoadScene(ScenesLoader::First);
}

}  // namespace Kelvane
