// Where the window opens: in the game's shape, inside the display's usable area with its frame.
#include <gtest/gtest.h>

#include "platform/render/WindowFit.h"

namespace {

struct Case {
  const char* what;
  eng::WindowBox usable;
  int rememberedW, rememberedH;
  int titleBar;
  eng::WindowBox expected;
};

TEST(WindowFit, OpensInsideTheUsableAreaInTheGamesShape) {
  const Case cases[] = {
      // 720 lines less a 27-line top panel: 90 % of the 666 lines left under a 27-line title bar.
      {"720-line display with a panel", {0, 27, 1280, 693}, 0, 0, 27, {472, 87, 336, 599}},
      {"1080-line display", {0, 0, 1920, 1080}, 0, 0, 0, {687, 54, 546, 972}},
      {"remembered size that fits", {0, 0, 1920, 1080}, 450, 800, 30, {735, 155, 450, 800}},
      {"remembered size taller than the display", {0, 27, 1280, 693}, 540, 960, 27, {472, 87, 336, 599}},
      {"display narrower than the shape", {100, 0, 300, 1000}, 0, 0, 0, {100, 233, 300, 533}},
      {"second display to the right", {1920, 0, 1280, 720}, 0, 0, 0, {1920 + 458, 36, 364, 648}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::WindowFitInput in;
    in.usable = c.usable;
    in.rememberedWidth = c.rememberedW;
    in.rememberedHeight = c.rememberedH;
    in.decorationTop = c.titleBar;
    const eng::WindowBox box = eng::FitWindow(in);
    EXPECT_EQ(box.x, c.expected.x);
    EXPECT_EQ(box.y, c.expected.y);
    EXPECT_EQ(box.width, c.expected.width);
    EXPECT_EQ(box.height, c.expected.height);
    // The whole window, title bar included, is inside the usable area.
    EXPECT_GE(box.y - c.titleBar, c.usable.y);
    EXPECT_LE(box.y + box.height, c.usable.y + c.usable.height);
    EXPECT_GE(box.x, c.usable.x);
    EXPECT_LE(box.x + box.width, c.usable.x + c.usable.width);
    if (c.rememberedW == 0) {
      EXPECT_NEAR(box.width * 16.0 / box.height, 9.0, 0.05);
    }
  }
}

}  // namespace
