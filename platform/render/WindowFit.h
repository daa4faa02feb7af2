#pragma once
// Where the game's window opens: inside the display's usable area (the screen less its panels
// and docks), in the game's portrait shape, the size the player last left it at when that
// still fits.
namespace eng {

struct WindowBox {
  int x = 0, y = 0;          // the top-left corner of the window's inside, display pixels
  int width = 0, height = 0;  // the window's inside (the drawable area), pixels
};

struct WindowFitInput {
  WindowBox usable;                      // the display's usable area
  int rememberedWidth = 0, rememberedHeight = 0;  // 0 when none was kept
  int aspectWidth = 9, aspectHeight = 16;          // the game's shape
  int decorationTop = 0, decorationBottom = 0;     // title bar and frame the window manager adds
  int decorationLeft = 0, decorationRight = 0;
  int minHeight = 320;                   // smaller than this is unplayable
};

// The largest box of the game's shape that fits 90 % of the usable height (frame included),
// or the remembered size when its frame fits the usable area; centred in the usable area and
// never above or left of it.
WindowBox FitWindow(const WindowFitInput& in);

}  // namespace eng
