// The game executable: a window where there is a display, or a headless run with a fixed frame
// time (unattended runs answer the start panels like a first-time player).
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/Options.h"
#include "platform/engine/Engine.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/resources/Resources.h"
#include "scenes/Scenes.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto opt = app::ParseOptions(args, &error);
  if (!opt) {
    std::fprintf(stderr, "game: %s\n%s", error.c_str(), app::Usage().c_str());
    return 2;
  }
  if (opt->help) {
    std::printf("%s", app::Usage().c_str());
    return 0;
  }
  if (!opt->headless) {
    eng::Log::Warning("game: the window back end is not built yet; running headless");
    opt->headless = true;
  }

  if (!opt->dataDir.empty()) eng::Device::SetDataDir(opt->dataDir);
  eng::Resources::SetRoot(opt->assets.empty() ? eng::Resources::FindDefaultRoot() : opt->assets);
  if (!eng::PlayerPrefs::Open(eng::Device::DataDir()))
    eng::Log::Error("game: the preferences store could not be opened; settings will not be kept");

  eng::EngineConfig cfg;
  cfg.seed = opt->seed;
  eng::Engine engine(cfg);
  eng::InstallInputSystem();
  eng::InputScript script;
  bool haveScript = false;
  if (!opt->script.empty()) {
    if (!script.LoadFile(opt->script, &error)) {
      eng::Log::Error("game: input script: " + error);
      return 2;
    }
    haveScript = true;
  }
  Kelvane::RegisterAllScenes();
  std::string first = opt->scene.empty() ? Kelvane::kFirstScene : opt->scene;
  if (!eng::SceneManager::IsSceneInBuild(first)) {
    eng::Log::Error("game: no scene named " + first);
    return 2;
  }
  eng::SceneManager::LoadScene(first);

  // Headless: bounded by --seconds/--frames (default 30 s of game time).
  double limitSeconds = opt->seconds.value_or(opt->frames ? 1e18 : 30.0);
  int64_t limitFrames = opt->frames.value_or(INT64_MAX);
  double t = 0;
  int64_t frames = 0;
  while (t < limitSeconds && frames < limitFrames) {
    if (haveScript) script.Advance(t);
    else Kelvane::AutoAnswerStartPanels();
    if (!engine.Step(opt->dt)) {
      std::fprintf(stderr, "game: stopped: %s\n", engine.fatalMessage().c_str());
      return 3;
    }
    t += opt->dt;
    ++frames;
  }
  eng::Log::Info("game: headless run ended after " + std::to_string(frames) + " frames");
  eng::PlayerPrefs::Close();
  return 0;
}
