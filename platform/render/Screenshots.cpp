#include "platform/render/Screenshots.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/render/SdlRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace eng {
namespace {

struct State {
  std::unique_ptr<SdlRenderer> offscreen;
  std::function<void(IRenderer&)> world;
  ScreenshotOptions opts;
  Engine* engine = nullptr;
  int hook = 0;
  int shutdownHook = 0;
  double nextAt = 0;
  // Numbers F12 and timed pictures together, failed ones included, so a number is not used twice
  // in a run; taken counts the successes.
  int counter = 0;
  int taken = 0;
};
State& S() {
  static State s;
  return s;
}

// Number 7 with prefix "shot_" gives shot_00007.png; the zeros keep names in order up to 99999. An
// empty dir means the current one.
std::string Numbered(const std::string& dir, const char* prefix, int n) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%05d.png", prefix, n);
  return (std::filesystem::path(dir.empty() ? "." : dir) / name).string();
}

// A picture replaces a regular file only: the rename that ends its write would replace a device,
// a folder, a pipe or a link at the path with the picture itself.
bool PathTakesAPicture(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode);
}

}  // namespace

void SetScreenshotWorldDrawer(std::function<void(IRenderer&)> drawer) { S().world = std::move(drawer); }

bool DrawScreenshotFrame() {
  State& s = S();
  UiSystem::SyncScreenSize();
  Vector2 size = UiScreen::Size();
  int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
  if (!s.offscreen) s.offscreen = SdlRenderer::CreateOffscreen(w, h);
  if (!s.offscreen) return false;
  s.offscreen->Resize(w, h);
  s.offscreen->BeginFrame(UiSystem::clearColor());
  if (s.world) s.world(*s.offscreen);
  UiSystem::LayoutAll();
  UiSystem::Draw(*s.offscreen);
  s.offscreen->EndFrame();
  return true;
}

bool SaveScreenshot(const std::string& pngPath) {
  // No folder is made here: a picture goes into a folder that exists (the series' folder is made
  // when the series is set up).
  if (!PathTakesAPicture(pngPath)) {
    Log::Error("screenshot: " + PrintableForLog(pngPath) + " is there and is not a regular file; it is left alone");
    return false;
  }
  return DrawScreenshotFrame() && S().offscreen->SavePng(pngPath);
}

bool ParseScreenshotArg(int& i, int argc, char** argv, ScreenshotOptions& opts, std::string* error) {
  std::string a = argv[i];
  if (a == "--screenshot") {
    if (i + 1 >= argc) {
      if (error) *error = "--screenshot needs a file name";
      return true;
    }
    opts.file = argv[++i];
    return true;
  }
  if (a == "--screenshot-every") {
    if (i + 2 >= argc) {
      if (error) *error = "--screenshot-every needs SECONDS and DIR";
      return true;
    }
    char* end = nullptr;
    double secs = std::strtod(argv[i + 1], &end);
    // Refuses trailing text such as "5s", zero, negatives and NaN, for which secs > 0 is false.
    if (!end || *end != 0 || !(secs > 0)) {
      if (error) *error = std::string("--screenshot-every: not a positive number of seconds: ") + argv[i + 1];
      i += 2;
      return true;
    }
    opts.everySeconds = secs;
    opts.everyDir = argv[i + 2];
    opts.f12Dir = opts.everyDir;
    i += 2;
    return true;
  }
  return false;
}

void Screenshots::Install(const ScreenshotOptions& opts) {
  State& s = S();
  Uninstall();
  s.opts = opts;
  // The series' folder itself may be made, never the folders above it.
  for (const std::string& dir : {opts.everyDir, opts.f12Dir}) {
    std::error_code ec;
    if (!dir.empty() && !std::filesystem::is_directory(dir, ec) && !std::filesystem::create_directory(dir, ec))
      Log::Error("screenshot: the folder " + PrintableForLog(dir) + " could not be made (" + ec.message() + ")");
  }
  s.engine = Engine::Current();
  if (!s.engine) return;
  s.nextAt = opts.everySeconds > 0 ? opts.everySeconds : 0;
  s.hook = s.engine->AddHook(EnginePhase::PostRender, [] {
    State& st = S();
    if (Input::GetKeyDown(KeyCode::F12)) {
      std::string path = Numbered(st.opts.f12Dir, "f12_", ++st.counter);
      if (SaveScreenshot(path)) {
        ++st.taken;
        Log::Info("screenshot: " + path);
      }
    }
    if (st.opts.everySeconds > 0 && Time::time() + 1e-6 >= st.nextAt) {
      // At most one picture a frame: the next time moves past now in one step (a period too
      // small to move it at all would otherwise loop for ever).
      const double now = Time::time() + 1e-6;
      st.nextAt += (std::floor((now - st.nextAt) / st.opts.everySeconds) + 1) * st.opts.everySeconds;
      if (!(st.nextAt > now)) st.nextAt = now + st.opts.everySeconds;
      if (!(st.nextAt > now)) st.nextAt = std::nextafter(now, INFINITY);
      std::string path = Numbered(st.opts.everyDir, "shot_", ++st.counter);
      if (SaveScreenshot(path)) ++st.taken;
    }
  });
  s.shutdownHook = s.engine->AddHook(EnginePhase::Shutdown, [] {
    S().engine = nullptr;
    S().hook = S().shutdownHook = 0;
  });
}

void Screenshots::Uninstall() {
  State& s = S();
  // The engine is compared with the current one before use, since the stored pointer may name an
  // engine that is gone.
  if (s.engine && Engine::Current() == s.engine) {
    if (s.hook) s.engine->RemoveHook(s.hook);
    if (s.shutdownHook) s.engine->RemoveHook(s.shutdownHook);
  }
  s.engine = nullptr;
  s.hook = s.shutdownHook = 0;
}

bool Screenshots::TakeFinal() {
  const std::string& f = S().opts.file;
  if (f.empty()) return true;
  bool ok = SaveScreenshot(f);
  if (ok) Log::Info("screenshot: " + f);
  return ok;
}

int Screenshots::taken() { return S().taken; }

size_t Screenshots::TexturesHeld() {
  const SdlRenderer* r = S().offscreen.get();
  return r ? r->CachedSpriteCount() + r->CachedTextCount() + r->CachedPictureCount() : 0;
}

}  // namespace eng
