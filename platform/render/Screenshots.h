#pragma once
// Pictures of the game: the interface (and the world view, when it registered a drawer) drawn
// into an offscreen picture of the screen's size and written as PNG. Works headless.
//
// The app's options: "--screenshot FILE" (one picture when the run ends), "--screenshot-every
// SECONDS DIR" (a numbered picture every SECONDS of game time), and the F12 key (a picture
// into the screenshot folder, the current one by default).
#include <cstddef>
#include <functional>
#include <string>

#include "platform/render/IRenderer.h"

namespace eng {

// Writes the current screen to `pngPath`; false (error logged) when it cannot.
bool SaveScreenshot(const std::string& pngPath);
// Draws the current screen into the screenshot renderer without writing it (as a window's
// frame would: its texture caches age by these frames); false when there is no renderer.
bool DrawScreenshotFrame();
// The world view draws itself with this before the interface (null: interface only).
void SetScreenshotWorldDrawer(std::function<void(IRenderer&)> drawer);

struct ScreenshotOptions {
  std::string file;          // --screenshot FILE
  double everySeconds = 0;   // --screenshot-every SECONDS DIR
  std::string everyDir;
  std::string f12Dir = ".";  // where F12 pictures go
};

// Reads a screenshot option at argv[i] (advancing i past its values). Returns false when
// argv[i] is not a screenshot option; sets *error on a malformed one.
bool ParseScreenshotArg(int& i, int argc, char** argv, ScreenshotOptions& opts, std::string* error);

class Screenshots {
 public:
  // Adds the per-frame hook (F12 and the periodic pictures) to the current engine.
  static void Install(const ScreenshotOptions& opts);
  static void Uninstall();
  // The --screenshot picture: the app calls it when the run ends. True when none was asked.
  static bool TakeFinal();
  // Pictures written so far by the periodic option and F12.
  static int taken();
  // Textures the screenshot renderer holds (sprites, text runs, pictures); 0 before the first.
  static size_t TexturesHeld();
};

}  // namespace eng
