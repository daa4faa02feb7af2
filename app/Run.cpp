// One run of the game (see Run.h).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/Run.h"
#include "bridge/PelkTimeUtils.h"
#include "core/Core.h"
#include "match/Autopilot.h"
#include "platform/audio/SdlMixerBackend.h"
#include "platform/backend/Backend.h"
#include "platform/device/AtomicFile.h"
#include "platform/device/DataDirLock.h"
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
#include "platform/ui/UiTestTools.h"
#include "profile/PlayerData.h"
#include "profile/StringCipher.h"
#include "scenes/Scenes.h"

namespace app {

namespace {
// The window's inside size when the last windowed run ended (pixels).
constexpr const char* kWindowWidthKey = "window_width";
constexpr const char* kWindowHeightKey = "window_height";

void rememberWindowSize(const eng::SdlRenderer* window) {
  int w = 0, h = 0;
  if (window) window->WindowSize(w, h);
  if (w <= 0 || h <= 0) return;
  eng::PlayerPrefs::SetInt(kWindowWidthKey, w);
  eng::PlayerPrefs::SetInt(kWindowHeightKey, h);
}

volatile std::sig_atomic_t gStopSignal = 0;

void OnStopSignal(int signal) { gStopSignal = signal; }

// SIGINT and SIGTERM end the run at the end of the frame, through the same end as any other
// (the last picture, the save written), in a window and headless. Installed before SDL starts,
// so SDL leaves them alone. A second signal meets the default action and ends the process at
// once.
class StopSignals {
 public:
  StopSignals() {
    gStopSignal = 0;
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGINT, &sa, &oldInt_);
    ::sigaction(SIGTERM, &sa, &oldTerm_);
  }
  ~StopSignals() {
    ::sigaction(SIGINT, &oldInt_, nullptr);
    ::sigaction(SIGTERM, &oldTerm_, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  static int Received() { return gStopSignal; }

 private:
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

}  // namespace


int64_t HeadlessFrames(double seconds, float dt) {
  const double n = seconds / static_cast<double>(dt);
  const double nearest = std::round(n);
  return static_cast<int64_t>(std::abs(n - nearest) <= 1e-6 * std::max(1.0, n) ? nearest : std::ceil(n));
}

int PrintRecord(const Options& opt) {
  if (!opt.dataDir.empty()) eng::Device::SetDataDir(opt.dataDir);
  const std::optional<std::string> text =
      eng::ReadFile(Kelvane::PlayerData::SaveFilePath(), Kelvane::PlayerData::kMaxSaveFileBytes);
  Kelvane::PlayerData record;
  std::string error = "no save file";
  if (!text || !Kelvane::PlayerData::ParseSaveText(*text, record, &error)) {
    std::fprintf(stderr, "game: no readable player record: %s\n", eng::PrintableForLog(error).c_str());
    return 2;
  }
  std::printf("%s\n", eng::Json(record).dump(1).c_str());
  return 0;
}

int RunGame(Options opt, const RunHooks& hooks) {
  const StopSignals stopSignals;
  std::string error;

  if (!opt.timeUrl.empty() || !opt.timeCa.empty()) {
    const std::string url = opt.timeUrl.empty() ? PelkTimeUtils::TimeServerUrl() : opt.timeUrl;
    if (!eng::HttpClient::IsUrlAllowed(url, &error)) {
      std::fprintf(stderr, "game: bad --time-url: %s\n", eng::PrintableForLog(error).c_str());
      return 2;
    }
    PelkTimeUtils::SetTimeServer(url, opt.timeCa);
  }
  if (!opt.dataDir.empty()) eng::Device::SetDataDir(opt.dataDir);
  // One game per data folder: a second one would write its record over the first one's.
  eng::DataDirLock folderLock;
  switch (folderLock.Acquire(eng::Device::DataDir(), &error)) {
    case eng::DataDirLock::Result::Held: break;
    case eng::DataDirLock::Result::HeldElsewhere:
      eng::Log::Error("game: " + error + "; this start stops");
      std::fprintf(stderr, "game: stopped: %s\n", error.c_str());
      return kExitDataFolderInUse;
    case eng::DataDirLock::Result::NotPossible:
      eng::Log::Warning("game: " + error + "; a second game on this data folder would go unnoticed");
      break;
  }
  eng::Backend::SetServerUrl(opt.backendUrl);
  eng::Backend::SetCaFile(opt.backendCa);
  const std::string assets = opt.assets.empty() ? eng::Resources::FindDefaultRoot() : opt.assets;
  std::error_code ec;
  if (!std::filesystem::is_directory(assets, ec)) {
    eng::Log::Error("FATAL: the assets folder " + eng::PrintableForLog(assets) + " does not exist");
    std::fprintf(stderr, "game: stopped: no assets folder\n");
    return 3;
  }
  eng::Resources::SetRoot(assets);
  // The pass phrase itself is never logged; a packager is told to set one of their own.
  if (Kelvane::SavePassPhrase::IsBuiltIn())
    eng::Log::Warning("game: the save file is enciphered with the built-in pass phrase; set KV_SAVE_PASSPHRASE to "
                      "give this build its own");
  if (!eng::PlayerPrefs::Open(eng::Device::DataDir()))
    eng::Log::Error("game: the preferences store could not be opened; settings will not be kept");

  // A window when asked for and possible; otherwise headless.
  std::unique_ptr<eng::SdlRenderer> window;
  if (!opt.headless) {
    window = eng::SdlRenderer::CreateWindowed("Kelvane", eng::PlayerPrefs::GetInt(kWindowWidthKey, 0),
                                              eng::PlayerPrefs::GetInt(kWindowHeightKey, 0));
    if (!window) {
      eng::Log::Warning("game: no window could be opened; running headless");
      opt.headless = true;
    }
  }

  // A headless run steps a fixed frame time: backend answers come on the next frame.
  eng::Backend::SetWaitForAnswers(opt.headless);

  eng::EngineConfig cfg;
  cfg.seed = opt.seed;
  eng::Engine engine(cfg);
  eng::InstallInputSystem();
  Kelvane::InstallGameSystems();
  eng::sdk::PublisherSdk::SetMode(opt.ads);
  // Unattended runs play their matches with the autopilot; a window is played by hand.
  const bool autopilot = AutopilotOn(opt);
  Kelvane::Autopilot::SetEnabled(autopilot);
  Kelvane::ResetAutoAnswers();
  if (autopilot) eng::Log::Info("game: the autopilot plays the local player");
  if (window) {
    eng::UiSystem::SetRenderer(window.get());
    eng::UiSystem::SetOwnsFrame(true);
  }
  if (window || opt.audio) {
    if (auto mixer = eng::SdlMixerBackend::Create()) eng::AudioSystem::SetBackend(std::move(mixer));
  }
  eng::ScreenshotOptions shots;
  shots.file = opt.screenshot;
  shots.everySeconds = opt.screenshotEvery;
  shots.everyDir = opt.screenshotDir;
  eng::Screenshots::Install(shots);

  eng::InputScript script;
  bool haveScript = false;
  if (!opt.script.empty()) {
    if (!app::LoadScript(opt.script, script, &error)) {
      eng::Log::Error("game: input script: " + error);
      eng::PlayerPrefs::Close();
      return 2;
    }
    // "click <path>" taps the middle of the object through the real hit test, as a finger would.
    script.SetClickHandler([](const std::string& path) { return eng::uitest::Click(path); });
    haveScript = true;
  }
  // A match scene starts after start-up; other scenes load directly.
  std::string first = Kelvane::ResolveStartScene(opt.scene);
  if (!eng::SceneManager::IsSceneInBuild(first)) {
    eng::Log::Error("game: no scene named " + eng::PrintableForLog(first));
    eng::PlayerPrefs::Close();
    return 2;
  }
  eng::SceneManager::LoadScene(first);
  if (opt.timeCheck) PelkTimeUtils::RunDeveloperCheck();

  // Bounded by --seconds/--frames; a headless run without either stops after 30 s. A headless
  // run counts its seconds in whole frames.
  double limitSeconds = opt.seconds.value_or((opt.frames || window) ? 1e18 : 30.0);
  int64_t limitFrames = opt.frames.value_or(INT64_MAX);
  if (!window && limitSeconds < 1e18) {
    limitFrames = std::min(limitFrames, HeadlessFrames(limitSeconds, opt.dt));
    limitSeconds = 1e18;
  }
  double t = 0;
  int64_t frames = 0;
  auto last = std::chrono::steady_clock::now();
  const auto started = last;
  int rc = 0;
  while (t < limitSeconds && frames < limitFrames && !eng::Device::QuitRequested() && !StopSignals::Received()) {
    float dt = opt.dt;
    if (window) {
      if (!eng::PumpWindowEvents(window->Height())) break;
      auto now = std::chrono::steady_clock::now();
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    if (hooks.beforeFrame) hooks.beforeFrame(frames);
    if (haveScript) script.Advance(t);
    // A script that does not answer the start panels still gets the headless answers.
    if (!window && opt.autoAnswers) Kelvane::AutoAnswerStartPanels();
    if (autopilot && !Kelvane::AutoAnswerMatchPopups()) Kelvane::AutoAnswerLobby();
    if (!engine.Step(dt)) {
      std::fprintf(stderr, "game: stopped: %s\n", eng::PrintableForLog(engine.fatalMessage()).c_str());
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
    } else if (opt.audio) {
      // Headless with sound: no faster than the wall clock, so the audio device keeps up.
      std::this_thread::sleep_until(started + std::chrono::duration<double>(t));
    }
  }
  if (const int signal = StopSignals::Received())
    eng::Log::Info(std::string("game: ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") + " received; the run ends");
  if (!eng::Screenshots::TakeFinal()) rc = rc ? rc : 4;
  // The last change must not be lost: write what waits for the debounced save, and wait for a
  // write in flight (bounded; the file is replaced atomically, so a cut-off write loses only it).
  if (!Kelvane::Core::SaveNow())
    eng::Log::Warning("game: the player record was still being written when the run ended");
  eng::Log::Info("game: run ended after " + std::to_string(frames) + " frames");
  rememberWindowSize(window.get());
  eng::PlayerPrefs::Close();
  return rc;
}

}  // namespace app
