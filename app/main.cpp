// The game executable: a window where there is a display, or a headless run with a fixed frame
// time (unattended runs answer the start panels like a first-time player).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/Options.h"
#include "bridge/PelkTimeUtils.h"
#include "platform/audio/SdlMixerBackend.h"
#include "platform/backend/Backend.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/net/HttpClient.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Screenshots.h"
#include "platform/render/SdlEvents.h"
#include "platform/render/SdlRenderer.h"
#include "platform/resources/Resources.h"
#include "platform/sdk/PublisherSdk.h"
#include "platform/ui/UiSystem.h"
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

  if (!opt->timeUrl.empty() || !opt->timeCa.empty()) {
    const std::string url = opt->timeUrl.empty() ? PelkTimeUtils::TimeServerUrl() : opt->timeUrl;
    if (!eng::HttpClient::IsUrlAllowed(url, &error)) {
      std::fprintf(stderr, "game: bad --time-url: %s\n", error.c_str());
      return 2;
    }
    PelkTimeUtils::SetTimeServer(url, opt->timeCa);
  }
  if (!opt->dataDir.empty()) eng::Device::SetDataDir(opt->dataDir);
  eng::Backend::SetServerUrl(opt->backendUrl);
  eng::Resources::SetRoot(opt->assets.empty() ? eng::Resources::FindDefaultRoot() : opt->assets);
  if (!eng::PlayerPrefs::Open(eng::Device::DataDir()))
    eng::Log::Error("game: the preferences store could not be opened; settings will not be kept");

  // A window when asked for and possible; otherwise headless.
  std::unique_ptr<eng::SdlRenderer> window;
  if (!opt->headless) {
    window = eng::SdlRenderer::CreateWindowed("Kelvane");
    if (!window) {
      eng::Log::Warning("game: no window could be opened; running headless");
      opt->headless = true;
    }
  }

  // A headless run steps a fixed frame time: backend answers come on the next frame.
  eng::Backend::SetWaitForAnswers(opt->headless);

  eng::EngineConfig cfg;
  cfg.seed = opt->seed;
  eng::Engine engine(cfg);
  eng::InstallInputSystem();
  Kelvane::InstallGameSystems();
  eng::sdk::PublisherSdk::SetMode(opt->ads);
  if (window) {
    eng::UiSystem::SetRenderer(window.get());
    eng::UiSystem::SetOwnsFrame(true);
    if (auto mixer = eng::SdlMixerBackend::Create()) eng::AudioSystem::SetBackend(std::move(mixer));
  }
  eng::ScreenshotOptions shots;
  shots.file = opt->screenshot;
  shots.everySeconds = opt->screenshotEvery;
  shots.everyDir = opt->screenshotDir;
  eng::Screenshots::Install(shots);

  eng::InputScript script;
  bool haveScript = false;
  if (!opt->script.empty()) {
    if (!script.LoadFile(opt->script, &error)) {
      eng::Log::Error("game: input script: " + error);
      return 2;
    }
    haveScript = true;
  }
  // A match scene starts after start-up; other scenes load directly.
  std::string first = Kelvane::ResolveStartScene(opt->scene);
  if (!eng::SceneManager::IsSceneInBuild(first)) {
    eng::Log::Error("game: no scene named " + first);
    return 2;
  }
  eng::SceneManager::LoadScene(first);
  if (opt->timeCheck) PelkTimeUtils::RunDeveloperCheck();

  // Bounded by --seconds/--frames; a headless run without either stops after 30 s.
  double limitSeconds = opt->seconds.value_or((opt->frames || window) ? 1e18 : 30.0);
  int64_t limitFrames = opt->frames.value_or(INT64_MAX);
  double t = 0;
  int64_t frames = 0;
  auto last = std::chrono::steady_clock::now();
  int rc = 0;
  while (t < limitSeconds && frames < limitFrames && !eng::Device::QuitRequested()) {
    float dt = opt->dt;
    if (window) {
      if (!eng::PumpWindowEvents(window->Height())) break;
      auto now = std::chrono::steady_clock::now();
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    if (haveScript) script.Advance(t);
    else if (!window) Kelvane::AutoAnswerStartPanels();
    if (!engine.Step(dt)) {
      std::fprintf(stderr, "game: stopped: %s\n", engine.fatalMessage().c_str());
      rc = 3;
      break;
    }
    t += dt;
    ++frames;
    if (window) {
      // Pace to the target frame rate (60 unless the settings ask for 30).
      int fps = eng::Application::targetFrameRate() > 0 ? eng::Application::targetFrameRate() : 60;
      auto frameEnd = last + std::chrono::duration<double>(1.0 / fps);
      std::this_thread::sleep_until(frameEnd);
    }
  }
  if (!eng::Screenshots::TakeFinal()) rc = rc ? rc : 4;
  eng::Log::Info("game: run ended after " + std::to_string(frames) + " frames");
  eng::PlayerPrefs::Close();
  return rc;
}
