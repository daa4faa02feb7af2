// The numbered screenshot series takes at most one picture a frame, whatever its period.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/Screenshots.h"
#include "platform/ui/UiFixture.h"

namespace uitests {
namespace {

class ScreenshotSeries : public UiFixture {
 protected:
  ~ScreenshotSeries() override { eng::Screenshots::Uninstall(); }
  int series(double everySeconds, int frames) {
    eng::ScreenshotOptions o;
    o.everySeconds = everySeconds;
    o.everyDir = dir.path();
    eng::Screenshots::Install(o);
    const int before = eng::Screenshots::taken();
    EXPECT_TRUE(h.RunFrames(frames));
    return eng::Screenshots::taken() - before;
  }
  kvtest::TempDir dir;
};

TEST_F(ScreenshotSeries, APeriodTooSmallToAddUpTakesOnePictureAFrame) {
  Canvas("Screen");
  // 1e-300 added to the game time changes nothing: the catch-up loop never ended.
  EXPECT_EQ(series(1e-300, 3), 3);
  EXPECT_EQ(series(0.001, 2), 2);  // many periods a frame: still one picture
  EXPECT_EQ(series(0.05, 30), 10);  // every third frame at 60 frames a second
}

}  // namespace
}  // namespace uitests
