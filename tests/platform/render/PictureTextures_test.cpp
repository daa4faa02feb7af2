// Sprite pictures on the SDL back end: one rasterisation per sprite and size, colours and tint,
// the placeholder fallback, and a sheet of every shipped picture for a look by eye.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <algorithm>
#include <map>

#include "platform/render/PictureTextures.h"
#include "platform/render/SdlRenderer.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Emoji.h"
#include "platform/ui/Sprites.h"
#include "platform/ui/TextEngine.h"

namespace eng {
namespace {

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    oldRoot_ = Resources::Root();
    Resources::SetRoot(std::string(KV_SOURCE_DIR) + "/assets");
    r_ = SdlRenderer::CreateOffscreen(400, 300);
    ASSERT_NE(r_, nullptr);
  }
  void TearDown() override {
    r_.reset();
    EmojiFont::SetDisabledForTesting(false);
    Resources::SetRoot(oldRoot_);
  }
  void Frame(const std::function<void()>& draw) {
    r_->BeginFrame(Color::black());
    draw();
    r_->EndFrame();
  }
  void Draw(const std::string& sprite, Rect rect, Color tint = Color::white()) {
    SpriteDraw d;
    d.sprite = sprite;
    d.color = tint;
    r_->DrawSprite(rect, d);
  }
  // Colours (4 bits a channel) apart from the black background that cover at least 1 % of a
  // rectangle of the last frame: the blends along the edges of a shape do not count.
  size_t Colours(Rect rect) {
    std::map<int, int> seen;
    for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.yMax()); ++y)
      for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.xMax()); ++x) {
        Color c = r_->ReadPixel(x, y);
        ++seen[(c.R8() >> 4) << 8 | (c.G8() >> 4) << 4 | (c.B8() >> 4)];
      }
    seen.erase(0);
    int least = static_cast<int>(rect.width * rect.height / 100);
    return static_cast<size_t>(
        std::count_if(seen.begin(), seen.end(), [least](const auto& kv) { return kv.second >= least; }));
  }
  // The mean colour of a rectangle of the last frame.
  Color Mean(Rect rect) {
    float r = 0, g = 0, b = 0, n = 0;
    for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.yMax()); ++y)
      for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.xMax()); ++x) {
        Color c = r_->ReadPixel(x, y);
        r += c.r;
        g += c.g;
        b += c.b;
        ++n;
      }
    return {r / n, g / n, b / n, 1};
  }
  std::unique_ptr<SdlRenderer> r_;
  std::string oldRoot_;
};

TEST_F(Pictures, APictureIsRasterisedOncePerSize) {
  if (!EmojiFont::Available()) GTEST_SKIP() << "colour emoji font not installed";
  int start = RasterizedPictureCount();
  for (int i = 0; i < 3; ++i) Frame([&] { Draw("coin_small", {10, 10, 56, 56}); });
  EXPECT_EQ(RasterizedPictureCount() - start, 1);
  EXPECT_EQ(r_->CachedPictureCount(), 1u);
  // A size in the same raster step reuses it; a new size makes one more, once.
  Frame([&] { Draw("coin_small", {10, 10, 55.3f, 55.3f}); });
  EXPECT_EQ(RasterizedPictureCount() - start, 1);
  for (int i = 0; i < 3; ++i) Frame([&] {
      Draw("coin_small", {10, 10, 56, 56});
      Draw("coin_small", {100, 10, 120, 120});
    });
  EXPECT_EQ(RasterizedPictureCount() - start, 2);
  EXPECT_EQ(r_->CachedPictureCount(), 2u);
  EXPECT_EQ(r_->CachedSpriteCount(), 1u);  // one lookup per name
  // A size left undrawn for a while is dropped and made again when it comes back.
  for (int i = 0; i <= PictureTextures::kKeepFrames; ++i) Frame([&] { Draw("coin_small", {10, 10, 56, 56}); });
  EXPECT_EQ(r_->CachedPictureCount(), 1u);
  Frame([&] { Draw("coin_small", {100, 10, 120, 120}); });
  EXPECT_EQ(RasterizedPictureCount() - start, 3);
  // A new offscreen size makes a new renderer: its pictures start over.
  r_->Resize(300, 300);
  EXPECT_EQ(r_->CachedPictureCount(), 0u);
  Frame([&] { Draw("coin_small", {10, 10, 56, 56}); });
  EXPECT_EQ(RasterizedPictureCount() - start, 4);
}

TEST_F(Pictures, PicturesShowTheirColoursAndTakeTheTint) {
  if (!EmojiFont::Available()) GTEST_SKIP() << "colour emoji font not installed";
  Rect coin{20, 20, 100, 100}, small{20, 150, 56, 56}, placeholder{200, 20, 100, 100};
  Frame([&] {
    Draw("coin_big", coin);
    Draw("coin_small", small);
    Draw("zz_not_in_the_table", placeholder);
  });
  // A placeholder is one colour with white initials; a picture has more.
  EXPECT_EQ(Colours(placeholder), 2u);
  EXPECT_GE(Colours(coin), 3u);
  EXPECT_GE(Colours(small), 3u);
  Color mid = Mean(coin);
  EXPECT_GT(mid.r, mid.b + 0.1f);  // the bag's warm colours

  Frame([&] { Draw("coin_big", coin, Color(0.5f, 0.5f, 0.5f, 1)); });
  Color dim = Mean(coin);
  EXPECT_NEAR(dim.r, mid.r * 0.5f, 0.02f);
  EXPECT_NEAR(dim.g, mid.g * 0.5f, 0.02f);

  // A filled image shows its picture only over the filled part.
  Frame([&] {
    SpriteDraw d;
    d.sprite = "quality_bg_3";
    d.type = ImageType::Filled;
    d.fillMethod = FillMethod::Horizontal;
    d.fillAmount = 0.5f;
    r_->DrawSprite({20, 20, 100, 100}, d);
  });
  Color left = r_->ReadPixel(40, 70), right = r_->ReadPixel(100, 70);
  EXPECT_GT(left.b, 0.5f);
  EXPECT_LT(right.b + right.r + right.g, 0.05f);
}

TEST_F(Pictures, WithoutTheFontTheSameSpriteIsItsPlaceholder) {
  EmojiFont::SetDisabledForTesting(true);
  auto plain = SdlRenderer::CreateOffscreen(100, 100);
  ASSERT_NE(plain, nullptr);
  plain->BeginFrame(Color::black());
  SpriteDraw d;
  d.sprite = "coin_small";
  plain->DrawSprite({0, 0, 64, 64}, d);
  plain->EndFrame();
  Color c = plain->ReadPixel(32, 4), want = PlaceholderColor("coin_small");
  EXPECT_NEAR(c.r, want.r, 0.03f);
  EXPECT_NEAR(c.g, want.g, 0.03f);
  EXPECT_NEAR(c.b, want.b, 0.03f);
  EXPECT_EQ(plain->CachedPictureCount(), 0u);
}

// Every picture of the shipped table, labelled, in one PNG (kv_ui_shots/pictures.png).
TEST_F(Pictures, SheetOfEveryShippedPicture) {
  if (!EmojiFont::Available()) GTEST_SKIP() << "colour emoji font not installed";
  std::vector<std::string> names = SpritePictureTable()->Names();
  ASSERT_GT(names.size(), 100u);
  const int cols = 10, cell = 96, label = 14;
  int rows = static_cast<int>((names.size() + cols - 1) / cols);
  r_->Resize(cols * cell, rows * (cell + label));
  Color bg(0.16f, 0.2f, 0.3f, 1);
  r_->BeginFrame(bg);
  bool fonts = FontLibrary::Instance().Available();
  for (size_t i = 0; i < names.size(); ++i) {
    float x = static_cast<float>(static_cast<int>(i) % cols * cell);
    float y = static_cast<float>(static_cast<int>(i) / cols * (cell + label));
    Draw(names[i], {x + 16, y + 8, 64, 64});
    if (fonts) {
      TextStyle style;
      style.fontSize = 10;
      style.color = Color::white();
      style.wrap = false;
      r_->DrawText({x + 2, y + 76, static_cast<float>(cell - 4), 24}, LayoutText(names[i], style),
                   TextAnchor::UpperCenter);
    }
  }
  auto dir = std::filesystem::temp_directory_path() / "kv_ui_shots";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(r_->SavePng((dir / "pictures.png").string()));
  // Every cell shows ink of its own.
  for (size_t i = 0; i < names.size(); ++i) {
    float x = static_cast<float>(static_cast<int>(i) % cols * cell);
    float y = static_cast<float>(static_cast<int>(i) / cols * (cell + label));
    int ink = 0;
    for (int py = 0; py < 64; py += 4)
      for (int px = 0; px < 64; px += 4) {
        Color c = r_->ReadPixel(static_cast<int>(x) + 16 + px, static_cast<int>(y) + 8 + py);
        ink += std::fabs(c.r - bg.r) + std::fabs(c.g - bg.g) + std::fabs(c.b - bg.b) > 0.15f;
      }
    EXPECT_GT(ink, 20) << names[i];
  }
  EXPECT_EQ(r_->CachedPictureCount(), names.size());
}

}  // namespace
}  // namespace eng
