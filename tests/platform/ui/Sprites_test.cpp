/*
 * Exercises sprite lookup by name: which names are accepted, how a picture's size is read, and
 * what comes back when there is no usable file. The name tests are plain calls, while the folder
 * tests build a small Sprites tree in the temp directory and point the global Resources root at
 * it. The fixture puts the old root back afterwards, and the resolver test clears its own
 * resolver.
 */
#include "platform/ui/Sprites.h"

#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace eng {
namespace {

TEST(SpriteNames, OnlyPlainRelativeNamesAreSafe) {
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {
      {"coin", true},          {"Icons/coin_big-2", true}, {"a/b/c.png", true},
      {"", false},             {"/etc/passwd", false},     {"../secret", false},
      {"Icons/../../x", false}, {"a//b", false},           {"a\\b", false},
      {"./a", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeAssetName(c.name), c.safe) << c.name;
}

TEST(SpriteNames, PlaceholderLookIsStablePerName) {
  // Initials come from the last path part. The capital inside coinBig starts a second word, which
  // gives C and B, and the folder name adds nothing.
  EXPECT_EQ(SpriteInitials("Icons/coinBig"), "CB");
  // Underscores split words too, and two letters are the limit, so the third word is ignored.
  EXPECT_EQ(SpriteInitials("hard_money_small"), "HM");
  EXPECT_EQ(SpriteInitials("x"), "X");
  EXPECT_EQ(SpriteInitials("__"), "?");
  EXPECT_EQ(PlaceholderColor("coin"), PlaceholderColor("coin"));
  EXPECT_NE(PlaceholderColor("coin"), PlaceholderColor("gem"));
  Color c = PlaceholderColor("anything");
  EXPECT_GT(c.r + c.g + c.b, 0.9f);  // never near black
}

class SpriteFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("kv_sprites_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "Sprites" / "Icons");
    oldRoot_ = Resources::Root();
    // A minimal PNG header: signature and IHDR with 12 x 34.
    const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                 0,    0,   0,   12,  0,    0,    0,    34};
    // The temporary stream closes at the end of the statement, so the bytes are on disk before a
    // lookup. These 24 bytes end with width and height, big-endian at offsets 16 and 20, so a
    // lookup must manage without pixel data.
    std::ofstream(dir_ / "Sprites" / "Icons" / "coin.png", std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
    std::ofstream(dir_ / "Sprites" / "Icons" / "broken.png") << "not a png";
    Resources::SetRoot(dir_.string());
  }
  void TearDown() override {
    Resources::SetRoot(oldRoot_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::string oldRoot_;
};

TEST_F(SpriteFolder, FindsFilesAndFallsBackToPlaceholders) {
  SpriteInfo coin = FindSprite("Icons/coin");
  EXPECT_FALSE(coin.placeholder);
  EXPECT_EQ(coin.width, 12);
  EXPECT_EQ(coin.height, 34);
  // One missing file, one file without a PNG header, and two names of the shapes rejected above
  // end in the same placeholder.
  for (const char* name : {"Icons/missing", "Icons/broken", "../Icons/coin", "/Icons/coin"}) {
    SpriteInfo s = FindSprite(name);
    EXPECT_TRUE(s.placeholder) << name;
    EXPECT_TRUE(s.file.empty()) << name;
    EXPECT_EQ(s.width, kPlaceholderSpriteSize) << name;
  }
}

TEST_F(SpriteFolder, ResolverTakesOverTheLookup) {
  SetSpriteResolver([](std::string_view name) {
    SpriteInfo i;
    i.name = std::string(name);
    i.width = 7;
    i.height = 9;
    return i;
  });
  // The file is 12 wide, so 7 can come only from the resolver.
  EXPECT_EQ(FindSprite("Icons/coin").width, 7);
  // The resolver is global and would answer lookups in later tests if it stayed.
  SetSpriteResolver(nullptr);
  EXPECT_EQ(FindSprite("Icons/coin").width, 12);
}

}  // namespace
}  // namespace eng
