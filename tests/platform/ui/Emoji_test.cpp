// The picture table, the raster sizes, the rasteriser and the game without the emoji font.
#include "platform/ui/Emoji.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/engine/Log.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Sprites.h"

namespace eng {
namespace {

TEST(EmojiTable, ReadsEveryColumnAndReusedPictures) {
  std::vector<std::string> errors;
  // Columns are name, code points, badge, plate and filter, separated by tabs. A dash or an empty
  // column means none, trailing columns may be left out, and a carriage return at the end is
  // dropped. The byte order mark, the comment and the blank line yield neither entries nor errors.
  EmojiTable t = EmojiTable::Parse(
      "\xEF\xBB\xBF# a comment\n"
      "\n"
      "coin\t1FA99\n"
      "pirate\tU+1F3F4 200D 2620 FE0F\t-\t-\t-\r\n"
      "gem_big\t1F48E\t2728\tround #112233\tgray\n"
      "cell\t-\t-\tq3\n"
      "glow_box\t1F9F0\t\tglow\t#FF8000\n"
      "again\t@gem_big\n",
      &errors);
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  // Names come back sorted, not in file order: "again" is the last line but the first name.
  EXPECT_EQ(t.Names(), (std::vector<std::string>{"again", "cell", "coin", "gem_big", "glow_box", "pirate"}));
  const EmojiPicture* coin = t.Find("coin");
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->glyphs, U"\U0001FA99");
  EXPECT_TRUE(coin->badge.empty());
  EXPECT_EQ(coin->plate, PlateShape::None);
  // Code points are separated by spaces, the U+ prefix is optional, and together they form one
  // joined sequence.
  EXPECT_EQ(t.Find("pirate")->glyphs, U"\U0001F3F4\u200D\u2620\uFE0F");
  const EmojiPicture* gem = t.Find("gem_big");
  EXPECT_EQ(gem->badge, U"\u2728");
  EXPECT_EQ(gem->plate, PlateShape::Round);
  EXPECT_EQ(gem->plateColor, *Color::FromHex("#112233"));
  EXPECT_TRUE(gem->gray);
  const EmojiPicture* cell = t.Find("cell");
  EXPECT_TRUE(cell->glyphs.empty());
  EXPECT_EQ(cell->plate, PlateShape::Square);
  // q3 is short for a square plate in the colour of quality 3.
  EXPECT_EQ(cell->plateColor, QualityPlateColor(3));
  // A colour in the fifth column is a multiply filter, where the word gray sets a flag instead.
  EXPECT_EQ(t.Find("glow_box")->multiply, *Color::FromHex("#FF8000"));
  EXPECT_EQ(t.Find("glow_box")->plate, PlateShape::Glow);
  const EmojiPicture* again = t.Find("again");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->name, "again");
  // A reused picture copies the look but keeps its own name, so SameLook must leave the name out
  // of its comparison.
  EXPECT_TRUE(again->SameLook(*gem));
  EXPECT_FALSE(again->SameLook(*coin));
  EXPECT_EQ(t.Find("missing"), nullptr);
}

TEST(EmojiTable, SkipsMalformedLinesAndSaysWhy) {
  // A table line and a fragment its error must contain. D800 is half of a surrogate pair, and
  // 110000 is one past the last Unicode code point, 10FFFF.
  struct Case {
    const char* line;
    const char* why;
  } cases[] = {
      {"bad_hex\t1FZ99", "not a hex code point"},
      {"surrogate\tD800", "not a character"},
      {"too_big\t110000", "not a character"},
      {"too_long\t1234567", "too long"},
      {"nothing\t", "has no picture"},
      {"nothing_at_all\t-", "neither a picture nor a plate"},
      {"bad_plate\t1FA99\t-\toval", "not round, square, glow or q1..q5"},
      {"bad_quality\t1FA99\t-\tq6", "not round, square, glow or q1..q5"},
      {"bad_plate_colour\t1FA99\t-\tround blue", "not #RRGGBB"},
      {"bad_filter\t1FA99\t-\t-\tsepia", "not gray or #RRGGBB"},
      {"six\t1FA99\t-\t-\t-\textra", "more than five columns"},
      {"../escape\t1FA99", "not a sprite name"},
      {"alias_with_plate\t@coin\t-\tround", "takes no other column"},
      {"alias_of_nothing\t@nowhere", "has no picture of its own"},
      {"alias_of_alias\t@alias", "has no picture of its own"},
      {"coin\t1F48E", "listed twice"},
  };
  // Two good lines come first, so case i stands on line i + 3. The aliases and the duplicate below
  // depend on both of them.
  std::string text = "coin\t1FA99\nalias\t@coin\n";
  for (const Case& c : cases) text += std::string(c.line) + "\n";
  std::vector<std::string> errors;
  EmojiTable t = EmojiTable::Parse(text, &errors);
  // Equal counts mean that no bad line reports twice and that the good lines report nothing.
  ASSERT_EQ(errors.size(), std::size(cases)) << ::testing::PrintToString(errors);
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The sprite name is the text before the first tab, so each case needs a tab.
    std::string name(cases[i].line, std::string_view(cases[i].line).find('\t'));
    SCOPED_TRACE(name);
    // Every error names its line and the sprite, and the first good entry stays.
    bool found = false;
    for (const std::string& e : errors)
      if (e.find("line " + std::to_string(i + 3) + ":") == 0 && e.find(cases[i].why) != std::string::npos) found = true;
    EXPECT_TRUE(found) << ::testing::PrintToString(errors);
    // coin is the exception: its second line is rejected, but the name exists from the first.
    if (name != "coin") {
      EXPECT_EQ(t.Find(name), nullptr);
    }
  }
  EXPECT_EQ(t.Find("coin")->glyphs, U"\U0001FA99");
  EXPECT_NE(t.Find("alias"), nullptr);
}

TEST(PictureRasterSize, StepsAreSmallAndFew) {
  // Zero, negative sizes and NaN all end at the minimum of 16. NaN needs care because comparisons
  // such as px < 16 are false for it.
  EXPECT_EQ(PictureRasterSize(0), 16);
  EXPECT_EQ(PictureRasterSize(-5), 16);
  EXPECT_EQ(PictureRasterSize(std::nanf("")), 16);
  EXPECT_EQ(PictureRasterSize(16), 16);
  EXPECT_EQ(PictureRasterSize(56), 56);
  EXPECT_EQ(PictureRasterSize(55.2f), 56);
  EXPECT_EQ(PictureRasterSize(5000), 512);
  int previous = 0;
  // Steps of a quarter are exact in a float, so the sweep hits 16 and 512 precisely.
  for (float px = 1; px <= 600; px += 0.25f) {
    int r = PictureRasterSize(px);
    EXPECT_GE(r, previous);
    previous = r;
    if (px >= 16 && px <= 512) {
      // Within the limits a raster is never smaller than the size asked for, so it is only ever
      // shrunk, and it is at most an eighth plus one pixel larger. For 55.2 the result is 56,
      // under the bound of 63.1.
      EXPECT_GE(static_cast<float>(r), px - 1e-3f) << px;
      EXPECT_LE(static_cast<float>(r), px * 1.125f + 1) << px;
    }
  }
  // A popup zooming its 220-pixel picture in from 85 % passes few raster sizes.
  std::set<int> sizes;
  // The picture grows from 187 to 220 pixels in about sixteen steps; few distinct sizes mean that
  // few rasters are needed for the whole zoom.
  for (float k = 0.85f; k <= 1.0f; k += 0.01f) sizes.insert(PictureRasterSize(220 * k));
  EXPECT_LE(sizes.size(), 4u);
}

// Pixels of a rasterised picture, straight RGBA.
struct Pixels {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  // Takes ownership of the surface and frees it after copying. A null surface leaves the size at 0
  // and no pixels, so check w before calling at().
  explicit Pixels(SDL_Surface* s) {
    if (!s) return;
    w = s->w;
    h = s->h;
    SDL_LockSurface(s);
    for (int y = 0; y < h; ++y) {
      // Rows may be padded, so each one is found through pitch and only its w * 4 bytes are kept.
      // The copy is therefore packed, which the index in at() depends on.
      const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
      px.insert(px.end(), row, row + w * 4);
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
  }
  // Does no range check: x must be below w and y below h.
  const uint8_t* at(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
  // Distinct colours (4 bits a channel) of visible pixels in a region.
  size_t Colours(int x0, int y0, int x1, int y1) const {
    std::set<int> seen;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = at(x, y);
        // Packs the top four bits of each channel into one number, so 12 34 56 in hex becomes 135
        // and tiny differences do not count as new colours. Pixels at half opacity or less are
        // skipped.
        if (p[3] > 128) seen.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
      }
    return seen.size();
  }
  int Visible(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += at(x, y)[3] > 128;
    return n;
  }
  // Mean saturation (max - min channel) of visible pixels.
  float Saturation() const {
    double sum = 0;
    int n = 0;
    for (int i = 0; i < w * h; ++i) {
      const uint8_t* p = &px[static_cast<size_t>(i) * 4];
      // Stricter than the 128 used above, so that soft edges do not distort the mean.
      if (p[3] < 200) continue;
      // Pure gray adds 0, while (200, 150, 50) adds 150. If no pixel counts, the result is 0 and
      // nothing is divided by zero.
      sum += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
      ++n;
    }
    return n ? static_cast<float>(sum / n) : 0.0f;
  }
};

// Builds one picture through the real table parser, so the tests can use table syntax. A bad line
// fails the test but still returns an empty picture, and the caller continues.
EmojiPicture Entry(std::string_view line) {
  std::vector<std::string> errors;
  EmojiTable t = EmojiTable::Parse(std::string(line) + "\n", &errors);
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  return t.size() ? *t.Find(t.Names()[0]) : EmojiPicture{};
}

class Rasterizer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so these tests need no check of
    // their own.
    if (!EmojiFont::Available()) GTEST_SKIP() << "colour emoji font not installed";
  }
};

TEST_F(Rasterizer, DrawsTheEmojiInColourAtTheAskedSize) {
  Pixels coin(RasterizePicture(Entry("coin\t1FA99"), 64, 64));
  ASSERT_EQ(coin.w, 64);
  ASSERT_EQ(coin.h, 64);
  // A gold coin filling most of the square, in many shades.
  EXPECT_GT(coin.Visible(0, 0, 64, 64), 64 * 64 / 2);
  // A flat silhouette would have only a few colours; more than 40 shows real shading.
  EXPECT_GT(coin.Colours(0, 0, 64, 64), 40u);
  const uint8_t* mid = coin.at(32, 32);
  EXPECT_GT(mid[0], mid[2] + 60);  // warm: much more red than blue
  // Corners stay clear.
  EXPECT_EQ(coin.at(0, 0)[3], 0);

  // A wide surface keeps the emoji square, in its middle.
  Pixels wide(RasterizePicture(Entry("coin\t1FA99"), 128, 48));
  ASSERT_EQ(wide.w, 128);
  EXPECT_EQ(wide.Visible(0, 0, 30, 48), 0);
  // The emoji is 48 pixels square and centred at 64, so it spans columns 40 to 88. This region
  // lies inside that span, and the empty one above ends at 30, well clear of it.
  EXPECT_GT(wide.Visible(44, 0, 84, 48), 40 * 48 / 2);
}

TEST_F(Rasterizer, PlatesBadgesAndFilters) {
  // A quality plate alone fills the surface in its colour.
  Pixels plate(RasterizePicture(Entry("q\t-\t-\tq3"), 80, 60));
  Color q3 = QualityPlateColor(3);
  const uint8_t* c = plate.at(40, 30);
  EXPECT_EQ(c[3], 255);
  EXPECT_NEAR(c[2], q3.B8(), 40);
  // Compares channels with each other as well as with the nominal colour, since the wide tolerance
  // above allows for shading on the plate.
  EXPECT_GT(c[2], c[0] + 80);  // blue
  EXPECT_EQ(plate.at(0, 0)[3], 0);  // rounded corner
  EXPECT_EQ(plate.at(40, 2)[3], 255);

  // A round plate: a disc behind a smaller emoji.
  Pixels round(RasterizePicture(Entry("r\t1F436\t-\tround #FF0000"), 64, 64));
  EXPECT_EQ(round.at(1, 1)[3], 0);
  EXPECT_GT(round.at(32, 3)[0], 150);  // the plate's red near its top edge

  // The badge sits in the top-right corner: more ink there than without it.
  Pixels plain(RasterizePicture(Entry("g\t1F48E"), 64, 64));
  Pixels badged(RasterizePicture(Entry("g\t1F48E\t1F525"), 64, 64));
  // Both pictures use the same glyph, so the extra visible pixels in this corner can come only
  // from the badge.
  EXPECT_GT(badged.Visible(40, 0, 64, 24), plain.Visible(40, 0, 64, 24) + 40);

  // Gray takes the colour out; a multiply filter darkens.
  Pixels gold(RasterizePicture(Entry("k\t1F511"), 48, 48));
  Pixels silver(RasterizePicture(Entry("k\t1F511\t-\t-\tgray"), 48, 48));
  EXPECT_GT(gold.Saturation(), 60);
  EXPECT_LT(silver.Saturation(), 25);
}

TEST_F(Rasterizer, AGlyphTheFontLacksGivesNoPicture) {
  // The counter covers the whole process, so only its change is meaningful.
  int before = RasterizedPictureCount();
  EXPECT_EQ(RasterizePicture(Entry("private\tE000"), 32, 32), nullptr);
  // The main glyph exists here but the badge's does not, and the whole picture is refused instead
  // of being drawn without its badge.
  EXPECT_EQ(RasterizePicture(Entry("badge\t1FA99\tE001"), 32, 32), nullptr);
  EXPECT_EQ(RasterizedPictureCount(), before);
}

// The shipped table under a temporary assets root, with or without the font.
class WithoutTheFont : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("kv_emoji_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "Sprites");
    std::ofstream(dir_ / "Sprites" / "emoji.tsv") << "coin_small\t1FA99\ngem_small\t1F48E\n";
    oldRoot_ = Resources::Root();
    Resources::SetRoot(dir_.string());
  }
  void TearDown() override {
    // The font switch and the root are global, so both are restored for later tests, and the root
    // is moved away before its folder is deleted.
    EmojiFont::SetDisabledForTesting(false);
    Resources::SetRoot(oldRoot_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::string oldRoot_;
};

TEST_F(WithoutTheFont, SpritesArePlaceholdersAndTheLogSaysSoOnce) {
  LogCapture log;
  EmojiFont::SetDisabledForTesting(true);
  // One name is repeated and one is not in the table; all of them must give a placeholder.
  for (const char* name : {"coin_small", "gem_small", "coin_small", "unlisted"}) {
    SpriteInfo s = FindSprite(name);
    EXPECT_TRUE(s.placeholder) << name;
    EXPECT_FALSE(s.picture) << name;
    EXPECT_EQ(s.width, kPlaceholderSpriteSize);
  }
  EXPECT_EQ(RasterizePicture(Entry("coin\t1FA99"), 32, 32), nullptr);
  // Four lookups and a direct rasterise request produce a single message between them.
  EXPECT_EQ(log.Count("colour emoji font"), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "fonts-noto-color-emoji"));
  // The table still counts as art for the content check.
  EXPECT_TRUE(SpriteHasPicture("coin_small"));
  EXPECT_FALSE(SpriteHasPicture("unlisted"));
}

TEST_F(WithoutTheFont, WithTheFontTableNamesArePicturesAndAPngStillWins) {
  if (!EmojiFont::Available()) GTEST_SKIP() << "colour emoji font not installed";
  LogCapture log;
  SpriteInfo coin = FindSprite("coin_small");
  EXPECT_TRUE(coin.picture);
  EXPECT_FALSE(coin.placeholder);
  EXPECT_EQ(coin.width, kPlaceholderSpriteSize);  // layout does not depend on the font
  EXPECT_FALSE(log.Contains("Sprite not found: coin_small"));
  EXPECT_TRUE(FindSprite("unlisted").placeholder);
  // A PNG of the same name is the art that counts.
  const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                               0,    0,   0,   10,  0,    0,    0,    20};
  // Writes 24 bytes: signature, chunk length and type, then width 10 and height 20. There is no
  // checksum or image data, so reading the size must need nothing beyond them.
  std::ofstream(dir_ / "Sprites" / "gem_small.png", std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
  // First lookup of this name in the test, made after the PNG was written.
  SpriteInfo gem = FindSprite("gem_small");
  EXPECT_FALSE(gem.picture);
  EXPECT_EQ(gem.width, 10);
}

TEST_F(WithoutTheFont, ATableThatChangesWithTheAssetsRootAndBadLinesWarn) {
  LogCapture log;
  // Makes the first root's table load, so the change of root below has something to replace.
  EXPECT_TRUE(FindSpritePicture("coin_small"));
  auto other = dir_ / "other";
  std::filesystem::create_directories(other / "Sprites");
  // A good line followed by a bad one: chest must still load while the second line is reported by
  // its number.
  std::ofstream(other / "Sprites" / "emoji.tsv") << "chest\t1F9F0\nbroken\tXYZ\n";
  Resources::SetRoot(other.string());
  // The new root's table replaces the old one; entries are not merged.
  EXPECT_FALSE(FindSpritePicture("coin_small"));
  EXPECT_TRUE(FindSpritePicture("chest"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "line 2: \"broken\""));
  // No table at all: no pictures, no error.
  std::filesystem::remove(other / "Sprites" / "emoji.tsv");
  // This root is the Sprites folder itself, which has no Sprites/emoji.tsv beneath it. Moving the
  // root also means the table read earlier no longer applies.
  Resources::SetRoot((other / "Sprites").string());
  // Even without a file the table can be dereferenced; it is simply empty.
  EXPECT_EQ(SpritePictureTable()->size(), 0u);
  EXPECT_FALSE(log.Contains(LogLevel::Error, "emoji"));
}

}  // namespace
}  // namespace eng
