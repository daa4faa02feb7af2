/*
 * Runs the asset loader against a throwaway folder: each fixture test writes files under a fresh
 * root, asks the static Resources functions for them, and compares contents, object addresses or
 * captured log lines. Root and cache belong to the process and outlive a test, so the fixture sets
 * the root before each test and resets it before deleting the folder. Two record types give typed
 * loads something to fill, and a small PNG writer makes images whose size stands in their header.
 * The last test works without the fixture because it checks which root is found beside the running
 * program.
 */
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "platform/engine/Log.h"

namespace fs = std::filesystem;
using eng::Resources;

namespace {

// A record as the game's static data declare them.
struct LevelRecord {
  int64_t id = 0;
  // Non-zero on purpose: if the key is absent from the JSON, 7 can be told apart from a zeroed
  // field.
  int count = 7;
  std::string title = "untitled";
  std::vector<int> waves;
  KV_JSON(LevelRecord, id, count, title, waves)
};

// Shares only the title key with LevelRecord, so one file can be read as both types and show that
// the cache keeps them apart.
struct OtherRecord {
  std::string title;
  KV_JSON(OtherRecord, title)
};

// CRC-32 as PNG chunks use it, one bit at a time without a table. The register starts as all ones
// and is inverted at the end, so empty input gives 0.
uint32_t Crc32(const unsigned char* p, size_t n) {
  uint32_t c = 0xffffffffu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // 0 - (c & 1) is all ones when the low bit is set and 0 otherwise, which applies the
    // polynomial without a branch: c = 2 becomes 1, while c = 1 becomes 0xedb88320.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// Appends the high byte first, as PNG requires whatever the host's byte order: 300 is written as
// 00 00 01 2c.
void PutBe32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xff);
}

// Appends length, type, data and checksum. The length counts the data alone, but the checksum
// covers type and data, so the two are joined before Crc32 runs. type must have at least four
// characters.
void AddChunk(std::string& png, const char* type, const std::string& data) {
  PutBe32(png, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  PutBe32(png, Crc32(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
}

// The header chunks of a PNG of the given size (enough for anything that reads its size).
std::string TinyPng(uint32_t width, uint32_t height) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  PutBe32(ihdr, width);
  PutBe32(ihdr, height);
  // The explicit length keeps the three zero bytes; without it the string would end after two
  // bytes and the header data would be 10 bytes instead of 13.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
  AddChunk(png, "IHDR", ihdr);
  AddChunk(png, "IEND", "");
  return png;
}

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X characters, so it needs a writable array and
    // not a string literal.
    char tmpl[] = "/tmp/kv_res_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    // The root lies one level below base_, which leaves room for files outside the root that are
    // still removed with base_.
    root_ = base_ + "/assets";
    fs::create_directories(root_);
    // Several tests load Data/Level as the same type with different contents, so they rely on a
    // record cached under an earlier root not being returned here.
    Resources::SetRoot(root_);
  }
  void TearDown() override {
    Resources::SetRoot("");
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  // Creates the parent folders and replaces a file that already exists. The temporary stream
  // closes at the end of its statement, so the bytes are on disk before the caller loads them.
  void Write(const std::string& rel, const std::string& bytes) {
    fs::path p = fs::path(root_) / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }

  std::string base_, root_;
};

TEST_F(ResourcesTest, TextAssetsAreFoundByExtensionInOrder) {
  Write("Data/Both.json", "json wins");
  Write("Data/Both.txt", "txt loses");
  Write("Data/TxtTsv.txt", "txt wins");
  Write("Data/TxtTsv.tsv", "tsv loses");
  Write("Localizations/localization.tsv", "key\tru\ten\n");
  Write("Data/raw.bin", "exact path");
  // The first three bytes are the UTF-8 byte order mark; the expected text lacks them, so the
  // loader has to strip them.
  Write("Data/Bom.txt", "\xEF\xBB\xBFtext after a byte order mark");

  const std::vector<std::pair<const char*, const char*>> cases = {
      {"Data/Both", "json wins"},
      {"Data/TxtTsv", "txt wins"},
      {"Localizations/localization", "key\tru\ten\n"},
      {"Data/raw.bin", "exact path"},
      {"Data/Bom", "text after a byte order mark"},
  };
  for (const auto& [path, text] : cases) {
    auto got = Resources::LoadText(path);
    ASSERT_TRUE(got) << path;
    EXPECT_EQ(*got, text) << path;
  }
  EXPECT_EQ(Resources::FindTextFile("Data/Both"), root_ + "/Data/Both.json");

  // Created after the successful loads, so it holds only what the failing ones report.
  eng::LogCapture log;
  EXPECT_EQ(Resources::LoadText("Data/Missing"), std::nullopt);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Resource not found: Data/Missing")) << log.Text();
  // A folder is not a text asset.
  EXPECT_EQ(Resources::LoadText("Data"), std::nullopt);
}

TEST_F(ResourcesTest, PathsLeavingTheRootAreRefused) {
  // Files that exist outside the root, reachable if paths were not checked.
  std::ofstream(base_ + "/secret.json") << "{\"title\":\"secret\"}";
  // Both names contain dots without having a ".." folder step, so a check that merely searched for
  // dots would wrongly refuse them.
  Write("Data/ok..name.json", "{\"title\":\"fine\"}");
  Write("Data/.hidden.txt", "dot file");

  // Covers climbing out with either slash, absolute paths, an empty path and an embedded zero
  // byte. The length 19 keeps the text after that zero; read as a C string the path would shrink
  // to Data/ok..name, which exists.
  const std::vector<std::string> refused = {
      "../secret",
      "Data/../../secret",
      "Data\\..\\..\\secret",
      "..",
      "/etc/passwd",
      base_ + "/secret",
      std::string("Data/ok..name\0.json", 19),
      "",
  };
  for (const auto& path : refused) {
    eng::LogCapture log;
    EXPECT_FALSE(Resources::IsValidPath(path)) << path;
    EXPECT_EQ(Resources::LoadText(path), std::nullopt) << path;
    EXPECT_EQ(Resources::Load<OtherRecord>(path), nullptr) << path;
    // Three calls but two messages: one refusal must not be logged again deeper inside a load.
    EXPECT_EQ(log.Count("Invalid resource path"), 2) << path << "\n" << log.Text();
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find('\0'), std::string::npos);
  }

  EXPECT_EQ(Resources::LoadText("Data/.hidden"), "dot file");
  auto fine = Resources::Load<OtherRecord>("Data/ok..name");
  ASSERT_NE(fine, nullptr);
  EXPECT_EQ(fine->title, "fine");
}

TEST_F(ResourcesTest, TypedLoadKeepsDefaultsAndExactInt64) {
  // The id is 2^53 + 1, the first positive integer a double cannot hold; a detour through double
  // would give ...992. The "extra" key has no field and must be ignored.
  Write("Data/Level.json",
        "{\"id\": 9007199254740993, \"title\": \"Arena\", \"waves\": [1, 2, 3], \"extra\": true}");
  auto level = Resources::Load<LevelRecord>("Data/Level");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->id, INT64_C(9007199254740993));
  EXPECT_EQ(level->count, 7);  // absent key keeps its default
  EXPECT_EQ(level->title, "Arena");
  EXPECT_EQ(level->waves, (std::vector<int>{1, 2, 3}));

  auto json = Resources::LoadJson("Data/Level");
  ASSERT_TRUE(json);
  EXPECT_EQ((*json)["id"].get<int64_t>(), INT64_C(9007199254740993));
}

TEST_F(ResourcesTest, TypedLoadIsCachedPerPathAndType) {
  Write("Data/Level.json", "{\"title\": \"first\"}");
  auto a = Resources::Load<LevelRecord>("Data/Level");
  auto b = Resources::Load<LevelRecord>("Data/Level");
  ASSERT_NE(a, nullptr);
  // Compares addresses, because two separate reads of the file would also have equal contents.
  EXPECT_EQ(a.get(), b.get());

  // The same file read as another record is another object.
  auto other = Resources::Load<OtherRecord>("Data/Level");
  // The type has to be part of the cache key, or the LevelRecord stored under this path would be
  // handed out as an OtherRecord.
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->title, "first");

  // Cached: a changed file is not read again until the cache is cleared.
  Write("Data/Level.json", "{\"title\": \"second\"}");
  EXPECT_EQ(Resources::Load<LevelRecord>("Data/Level")->title, "first");
  Resources::ClearCache();
  auto c = Resources::Load<LevelRecord>("Data/Level");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->title, "second");
  EXPECT_EQ(a->title, "first");  // an old holder keeps its object
}

TEST_F(ResourcesTest, TypedLoadFailuresNameThePathAndKeyAndAreNotCached) {
  struct Case {
    const char* path;
    const char* content;  // nullptr: no file
    std::vector<std::string> logged;
  };
  const std::vector<Case> cases = {
      {"Data/Nope", nullptr, {"Resource not found: Data/Nope"}},
      {"Data/WrongType", "{\"count\": \"seven\"}", {"Data/WrongType", "\"count\""}},
      {"Data/Nested", "{\"waves\": [1, \"x\"]}", {"Data/Nested", "\"waves\""}},
      {"Data/NotObject", "[1, 2]", {"Data/NotObject", "LevelRecord"}},
      {"Data/Broken", "{\"count\": 3", {"Data/Broken", "not valid JSON"}},
  };
  for (const auto& c : cases) {
    if (c.content) Write(std::string(c.path) + ".json", c.content);
    // A new capture for each case, so a message from an earlier case cannot satisfy this one.
    eng::LogCapture log;
    EXPECT_EQ(Resources::Load<LevelRecord>(c.path), nullptr) << c.path;
    for (const auto& fragment : c.logged)
      EXPECT_TRUE(log.Contains(eng::LogLevel::Error, fragment)) << c.path << ": " << log.Text();

    // Repaired content loads without clearing the cache.
    Write(std::string(c.path) + ".json", "{\"count\": 3}");
    auto fixed = Resources::Load<LevelRecord>(c.path);
    ASSERT_NE(fixed, nullptr) << c.path;
    EXPECT_EQ(fixed->count, 3);
  }
}

TEST_F(ResourcesTest, SpriteSizeComesFromThePngHeader) {
  Write("Sprites/coin.png", TinyPng(3, 5));
  // 300 needs two bytes (0x012c), so a reader that took only the lowest byte would report 44.
  Write("Sprites/UI/button_wide.png", TinyPng(300, 72));
  const std::vector<std::tuple<const char*, int, int>> cases = {
      {"coin", 3, 5},
      {"UI/button_wide", 300, 72},
  };
  for (const auto& [name, w, h] : cases) {
    const eng::Sprite& s = Resources::GetSprite(name);
    EXPECT_FALSE(s.placeholder) << name;
    EXPECT_EQ(s.width, w) << name;
    EXPECT_EQ(s.height, h) << name;
    EXPECT_EQ(s.name, name);
    EXPECT_EQ(s.file, root_ + "/Sprites/" + name + ".png");
    EXPECT_EQ(&Resources::GetSprite(name), &s);  // cached
  }
}

TEST_F(ResourcesTest, MissingOrBrokenSpriteIsAPlaceholder) {
  // One file fails at the PNG signature; the next has a well-formed header but a width of 0.
  Write("Sprites/fake.png", "not a png at all, just text");
  Write("Sprites/zero.png", TinyPng(0, 10));
  for (const char* name : {"absent", "fake", "zero", "../escape"}) {
    eng::LogCapture log;
    const eng::Sprite& s = Resources::GetSprite(name);
    EXPECT_TRUE(s.placeholder) << name;
    EXPECT_EQ(s.width, 64) << name;
    EXPECT_EQ(s.height, 64) << name;
    EXPECT_EQ(s.name, name);
    EXPECT_TRUE(s.file.empty()) << name;
    EXPECT_FALSE(log.Lines().empty()) << "a missing sprite is reported: " << name;
  }
}

TEST_F(ResourcesTest, SpriteReferencesStayValidAcrossClearCache) {
  Write("Sprites/coin.png", TinyPng(3, 5));
  const eng::Sprite& before = Resources::GetSprite("coin");
  Resources::ClearCache();
  Write("Sprites/coin.png", TinyPng(8, 9));
  const eng::Sprite& after = Resources::GetSprite("coin");
  EXPECT_EQ(after.width, 8);
  EXPECT_EQ(before.width, 3);  // still readable: the old entry was kept alive
  EXPECT_EQ(before.name, "coin");
}

TEST_F(ResourcesTest, AudioClipsPreferWavThenOggElsePlaceholder) {
  // The files hold little more than a signature, so a clip that is no placeholder shows that
  // lookup does not depend on playable sound.
  Write("Audio/hit.wav", "RIFF....WAVE");
  Write("Audio/hit.ogg", "OggS");
  Write("Audio/music/lobby.ogg", "OggS");
  const std::vector<std::tuple<const char*, std::string, bool>> cases = {
      {"hit", root_ + "/Audio/hit.wav", false},
      {"music/lobby", root_ + "/Audio/music/lobby.ogg", false},
      {"absent", "", true},
  };
  eng::LogCapture log;
  for (const auto& [name, file, placeholder] : cases) {
    const eng::AudioClipAsset& clip = Resources::GetAudioClip(name);
    EXPECT_EQ(clip.name, name);
    EXPECT_EQ(clip.file, file) << name;
    EXPECT_EQ(clip.placeholder, placeholder) << name;
    EXPECT_EQ(&Resources::GetAudioClip(name), &clip);
  }
}

TEST(ResourcesRoot, DefaultRootIsAssetsBesideTheExecutable) {
  const fs::path exeDir = fs::read_symlink("/proc/self/exe").parent_path();
  const fs::path beside = exeDir / "assets";
  // A folder that was already there is only checked, so the removal further down affects just the
  // one this test creates.
  if (fs::exists(beside)) {
    EXPECT_EQ(Resources::FindDefaultRoot(), beside.string());
    return;
  }
  EXPECT_EQ(Resources::FindDefaultRoot(), "./assets");
  std::error_code ec;
  if (!fs::create_directory(beside, ec)) GTEST_SKIP() << "cannot create " << beside;
  // EXPECT rather than ASSERT, so a failure still reaches the cleanup below.
  EXPECT_EQ(Resources::FindDefaultRoot(), beside.string());
  Resources::SetRoot("");
  EXPECT_EQ(Resources::Root(), beside.string());
  fs::remove(beside, ec);
  Resources::SetRoot("");
}

}  // namespace
