/*
 * Draws shapes, sprites and text on a 200 x 100 offscreen renderer and reads single pixels back to
 * see what landed where. The fixture opens a black frame first, so a test body can draw at once,
 * and pixels are read while a frame is still open. The screenshot test ends its frame before
 * saving. The last test works without the fixture and checks the call and clip counters of
 * NullRenderer.
 */
#include "platform/render/SdlRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/Log.h"

namespace eng {
namespace {

// Compares each channel on its own and leaves alpha out. The default tolerance is about five steps
// of an 8-bit channel (0.02 x 255 = 5.1).
bool Near(Color a, Color b, float tol = 0.02f) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

class Offscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    r_ = SdlRenderer::CreateOffscreen(200, 100);
    // A fatal failure here leaves SetUp before the null renderer is used, and gtest then skips the
    // test body.
    ASSERT_NE(r_, nullptr);
    r_->BeginFrame(Color::black());
  }
  std::unique_ptr<SdlRenderer> r_;
};

TEST_F(Offscreen, FillsRectsWithAlphaBlending) {
  r_->FillRect({10, 10, 20, 20}, Color::red());
  // Half-transparent white over black gives 1 x 0.5 + 0 x 0.5 = 0.5 in each channel.
  r_->FillRect({50, 10, 20, 20}, Color(1, 1, 1, 0.5f));
  EXPECT_TRUE(Near(r_->ReadPixel(15, 15), Color::red()));
  EXPECT_TRUE(Near(r_->ReadPixel(55, 15), Color(0.5f, 0.5f, 0.5f), 0.03f));
  EXPECT_TRUE(Near(r_->ReadPixel(5, 5), Color::black()));
}

TEST_F(Offscreen, RoundedRectLeavesCornersOpen) {
  r_->FillRoundedRect({0, 0, 60, 60}, 20, Color::green());
  // The corner arc is centred on (20, 20) with radius 20. Pixel (1, 1) is about 26.9 away and
  // stays black, while (30, 1) lies on the straight part of the top edge.
  EXPECT_TRUE(Near(r_->ReadPixel(30, 30), Color::green()));
  EXPECT_TRUE(Near(r_->ReadPixel(1, 1), Color::black()));
  EXPECT_TRUE(Near(r_->ReadPixel(30, 1), Color::green()));
}

TEST_F(Offscreen, ClipsNestByIntersection) {
  r_->PushClip({0, 0, 100, 100});
  // Both clips together leave x 50 to 100 and y 0 to 50.
  r_->PushClip({50, 0, 100, 50});
  r_->FillRect({0, 0, 200, 100}, Color::white());
  r_->PopClip();
  r_->PopClip();
  EXPECT_TRUE(Near(r_->ReadPixel(75, 25), Color::white()));
  EXPECT_TRUE(Near(r_->ReadPixel(25, 25), Color::black()));   // outside the inner clip
  EXPECT_TRUE(Near(r_->ReadPixel(125, 25), Color::black()));  // outside the outer clip
  EXPECT_TRUE(Near(r_->ReadPixel(75, 75), Color::black()));
  // An empty intersection draws nothing at all.
  r_->PushClip({0, 0, 10, 10});
  r_->PushClip({20, 20, 10, 10});
  // Pixel (5, 5) is inside the first clip, so it would turn white if the second clip were ignored.
  r_->FillRect({0, 0, 200, 100}, Color::white());
  r_->PopClip();
  r_->PopClip();
  EXPECT_TRUE(Near(r_->ReadPixel(5, 5), Color::black()));
}

TEST_F(Offscreen, FilledImagesCoverTheirFillAmount) {
  struct Case {
    FillMethod method;
    int origin;
    Vector2 filled, empty;  // pixels inside the 100 x 100 rectangle at (0, 0)
  } cases[] = {
      {FillMethod::Horizontal, 0, {20, 50}, {80, 50}},
      {FillMethod::Horizontal, 1, {80, 50}, {20, 50}},
      {FillMethod::Vertical, 0, {50, 80}, {50, 20}},  // from the bottom (y down on screen)
      {FillMethod::Vertical, 1, {50, 20}, {50, 80}},
      // Half a clockwise circle from the top: the right half.
      {FillMethod::Radial360, 2, {80, 50}, {20, 50}},
  };
  for (const Case& c : cases) {
    // A new frame clears the white of the previous case, which would spoil the pixel expected to
    // be empty.
    r_->BeginFrame(Color::black());
    SpriteDraw s;
    s.color = Color::white();
    s.type = ImageType::Filled;
    s.fillMethod = c.method;
    s.fillOrigin = c.origin;
    s.fillAmount = 0.5f;
    r_->DrawSprite({0, 0, 100, 100}, s);
    EXPECT_TRUE(Near(r_->ReadPixel(static_cast<int>(c.filled.x), static_cast<int>(c.filled.y)), Color::white()))
        << static_cast<int>(c.method) << "/" << c.origin;
    EXPECT_TRUE(Near(r_->ReadPixel(static_cast<int>(c.empty.x), static_cast<int>(c.empty.y)), Color::black()))
        << static_cast<int>(c.method) << "/" << c.origin;
  }
}

TEST_F(Offscreen, PlaceholderSpritesAreDrawnAndCached) {
  SpriteDraw s;
  s.sprite = "Icons/no_such_sprite";
  r_->DrawSprite({0, 0, 64, 64}, s);
  r_->DrawSprite({100, 0, 64, 64}, s);
  EXPECT_EQ(r_->CachedSpriteCount(), 1u);
  Color centre = r_->ReadPixel(32, 10);
  EXPECT_FALSE(Near(centre, Color::black()));
  // The wide tolerance lets a faint edge blend in the corner pixel pass.
  EXPECT_TRUE(Near(r_->ReadPixel(0, 0), Color::black(), 0.2f));  // rounded corner
}

TEST_F(Offscreen, TextLeavesInkInsideItsRectangle) {
  if (!FontLibrary::Instance().Available()) GTEST_SKIP() << "no fonts installed";
  TextStyle st;
  st.fontSize = 30;
  st.color = Color::white();
  TextLayout l = LayoutText("Hi 中 ส", st);
  r_->DrawText({0, 0, 200, 100}, l, TextAnchor::MiddleCenter);
  int ink = 0, outside = 0;
  for (int y = 0; y < 100; y += 2)
    for (int x = 0; x < 200; x += 2) {
      bool lit = !Near(r_->ReadPixel(x, y), Color::black(), 0.1f);
      // The text is centred on (100, 50), so its box reaches half the layout size each way; 2
      // pixels are added for soft edges.
      bool inside = std::fabs(x - 100.0f) <= l.width / 2 + 2 && std::fabs(y - 50.0f) <= l.height / 2 + 2;
      if (lit) (inside ? ink : outside)++;
    }
  EXPECT_GT(ink, 20);
  EXPECT_EQ(outside, 0);
}

TEST_F(Offscreen, SavesPngAndReportsFailures) {
  r_->FillRect({0, 0, 50, 50}, Color::blue());
  r_->EndFrame();
  auto path = std::filesystem::temp_directory_path() / ("kv_render_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(r_->SavePng(path.string()));
  EXPECT_GT(std::filesystem::file_size(path), 50u);
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
  std::filesystem::remove(path);
  // The capture has to exist before the failing save, or the message would be missed.
  LogCapture log;
  EXPECT_FALSE(r_->SavePng("/nonexistent-dir/x/shot.png"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot write screenshot"));
}

TEST(NullRenderer, CountsCallsAndKeepsClipDepthSane) {
  NullRenderer n(100, 50);
  n.BeginFrame(Color::black());
  n.FillRect({}, Color::white());
  n.DrawSprite({}, SpriteDraw{});
  // Popping at depth 0 must leave 0: had it gone to -1, the push below would end at 0 and not at
  // 1.
  n.PopClip();  // unbalanced pop is harmless
  n.PushClip({});
  // Only the fill and the sprite count as calls; the frame start and the clip changes do not.
  EXPECT_EQ(n.calls, 2);
  EXPECT_EQ(n.clipDepth, 1);
  EXPECT_FALSE(n.SavePng("x.png"));
  EXPECT_EQ(n.Width(), 100);
}

}  // namespace
}  // namespace eng
