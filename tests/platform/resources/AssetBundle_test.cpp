/*
 * Checks that asset bundles load the same from a folder and from a packed archive, that faulty
 * ones are refused with a reason, and that their contents can be used afterwards. Most tests write
 * a small bundle into the fixture's temporary folder, load it with LoadFromFile and read assets by
 * name. The last two go on to what assets can hold: a manifest of bundle dependencies, parsed from
 * text, and a template, which Instantiate turns into a tree of game objects. That last test needs
 * the engine harness; the others work on files and data alone.
 */
#include "platform/resources/AssetBundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "harness/BundleTestFiles.h"
#include "harness/GameHarness.h"
#include "platform/engine/Engine.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using kvtest::BundleFile;
using kvtest::WriteBundleFolder;
using kvtest::WriteTextFile;

class AssetBundleTest : public ::testing::Test {
 protected:
  fs::path Dir(const std::string& name) const { return fs::path(tmp_.path()) / name; }
  // A bundle of each asset type, as a folder.
  fs::path SampleFolder() {
    const fs::path folder = Dir("sample");
    // Each entry is name, type, content and, if given, the file to keep it in; without one the
    // file is the name plus ".dat". The blob starts with a zero byte, so its length of 3 must be
    // passed or the string would come out empty.
    WriteBundleFolder(folder, {{"intro", "text", "Hello, arena", "texts/intro.txt"},
                               {"tuning", "json", R"({"speed": 3})"},
                               {"blob", "bytes", std::string("\0\1\2", 3)},
                               {"crate", "template", R"({"name": "Crate"})"}});
    return folder;
  }

  kvtest::TempDir tmp_;
};

TEST_F(AssetBundleTest, FolderAndArchiveHoldTheSameAssets) {
  const fs::path folder = SampleFolder();
  const fs::path archive = Dir("sample.kvab");
  std::string error;
  ASSERT_TRUE(AssetBundle::Pack(folder.string(), archive.string(), &error)) << error;

  for (const fs::path& path : {folder, archive}) {
    SCOPED_TRACE(path.string());
    std::shared_ptr<AssetBundle> b = AssetBundle::LoadFromFile(path.string(), &error);
    ASSERT_TRUE(b) << error;
    // Names come in the order of the index, not sorted, and packing keeps that order.
    EXPECT_EQ(b->GetAllAssetNames(), (std::vector<std::string>{"intro", "tuning", "blob", "crate"}));
    EXPECT_TRUE(b->Contains("intro"));
    EXPECT_FALSE(b->Contains("outro"));
    auto intro = b->LoadAsset("intro");
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->data, "Hello, arena");
    EXPECT_EQ(intro->type, BundleAssetType::Text);
    EXPECT_EQ(b->LoadAsset("blob")->data, std::string("\0\1\2", 3));
    EXPECT_EQ(b->LoadAsset("tuning", BundleAssetType::Json)->data, R"({"speed": 3})");
    // Asked for with another type: nothing.
    EXPECT_FALSE(b->LoadAsset("tuning", BundleAssetType::Text));
    EXPECT_TRUE(b->LoadAsset("crate", BundleAssetType::Template));
  }
}

// A bundle is checked whole when it loads; any fault refuses all of it with a reason.
TEST_F(AssetBundleTest, BrokenBundlesAreRefused) {
  struct Case {
    const char* what;
    std::vector<BundleFile> assets;
  };
  // This file really exists next to the bundle folders, so the first case is refused for leaving
  // its folder, not because nothing is there.
  WriteTextFile(Dir("secret.txt"), "outside");
  // Each row has one fault. The repeated name, for example, gives its second entry a file of its
  // own, so that only the names clash.
  const std::vector<Case> cases = {
      {"file leaves the folder", {{"a", "text", "", "../secret.txt"}}},
      {"absolute file", {{"a", "text", "", "/etc/hostname"}}},
      {"backslash", {{"a", "text", "x", "sub\\a.txt"}}},
      {"unknown type", {{"a", "sprite", "x"}}},
      {"type any is not stored", {{"a", "any", "x"}}},
      {"same name twice", {{"a", "text", "x"}, {"a", "text", "y", "b.dat"}}},
      {"empty name", {{"", "text", "x", "e.dat"}}},
      {"json that is not JSON", {{"a", "json", "{nope"}}},
      {"manifest without bundles", {{"a", "manifest", R"({"list": []})"}}},
      {"manifest with a bad dependency", {{"a", "manifest", R"({"bundles": [{"name": "x", "dependencies": [1]}]})"}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = Dir("broken" + std::to_string(n++));
    WriteBundleFolder(folder, c.assets);
    std::string error;
    EXPECT_FALSE(AssetBundle::LoadFromFile(folder.string(), &error));
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  EXPECT_FALSE(AssetBundle::LoadFromFile(Dir("nothing").string(), &error));
  // A folder that exists but has no bundle.json.
  fs::create_directories(Dir("noindex"));
  EXPECT_FALSE(AssetBundle::LoadFromFile(Dir("noindex").string(), &error));
  // The index is valid JSON, but its assets are an object where a list is needed.
  WriteTextFile(Dir("badindex/bundle.json"), R"({"assets": {}})");
  EXPECT_FALSE(AssetBundle::LoadFromFile(Dir("badindex").string(), &error));
  WriteBundleFolder(Dir("missingfile"), {{"a", "text", "x"}});
  // The index still names a.dat, so loading must notice that the file is gone.
  fs::remove(Dir("missingfile/a.dat"));
  EXPECT_FALSE(AssetBundle::LoadFromFile(Dir("missingfile").string(), &error));
}

TEST_F(AssetBundleTest, BrokenArchivesAreRefused) {
  const fs::path archive = Dir("good.kvab");
  ASSERT_TRUE(AssetBundle::Pack(SampleFolder().string(), archive.string()));
  std::string good;
  {
    std::ifstream in(archive, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Builds the start of an archive by hand: the four letters, a version byte of 1, the index
  // length in four bytes with the lowest first, then the index itself. A length of 300 is written
  // as 2C 01 00 00. What a caller appends is the asset data, and offsets count from there.
  auto index = [](const std::string& json) {
    std::string out = "KVAB";
    out += '\1';
    for (int i = 0; i < 4; ++i) out += static_cast<char>((json.size() >> (8 * i)) & 0xFF);
    return out + json;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The first rows damage a good archive; the later ones pair a well-formed header with bad
  // numbers. The false index length is 0x0FFFFFFF, about 268 million, with two bytes behind it.
  // The huge offset is the largest 64-bit value: adding the size of 2 wraps round to 1, so a plain
  // test of offset plus size against the 3 data bytes would let it pass.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"wrong magic", "KVAX" + good.substr(4)},
      {"unknown version", good.substr(0, 4) + '\2' + good.substr(5)},
      {"truncated", good.substr(0, good.size() / 3)},
      {"index longer than the file", index("{}").substr(0, 5) + std::string("\xff\xff\xff\x0f", 4) + "{}"},
      {"entry past the end", index(R"({"assets": [{"name": "a", "type": "text", "offset": 0, "size": 5}]})") + "abc"},
      {"huge offset", index(R"({"assets": [{"name": "a", "type": "text", "offset": 18446744073709551615, "size": 2}]})") + "abc"},
      {"negative size", index(R"({"assets": [{"name": "a", "type": "text", "offset": 0, "size": -1}]})") + "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteTextFile(Dir("bad.kvab"), c.bytes);
    std::string error;
    EXPECT_FALSE(AssetBundle::LoadFromFile(Dir("bad.kvab").string(), &error));
    EXPECT_FALSE(error.empty());
  }
  // The same builder with numbers that fit does load, so the refusals above come from the bad
  // values. Offset 1 and size 2 in "abc" give "bc".
  WriteTextFile(Dir("ok.kvab"), index(R"({"assets": [{"name": "a", "type": "text", "offset": 1, "size": 2}]})") + "abc");
  auto b = AssetBundle::LoadFromFile(Dir("ok.kvab").string());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->LoadAsset("a")->data, "bc");
}

// Unloading drops the bundle, not what was taken from it, also by a load still in flight.
TEST_F(AssetBundleTest, UnloadKeepsTakenAssets) {
  auto b = AssetBundle::LoadFromFile(SampleFolder().string());
  ASSERT_TRUE(b);
  auto intro = b->LoadAsset("intro");
  // Started before Unload, so it must deliver its asset whether or not it has finished by then.
  auto pending = b->LoadAssetAsync("tuning");
  b->Unload();
  EXPECT_FALSE(b->loaded());
  EXPECT_EQ(intro->data, "Hello, arena");
  EXPECT_FALSE(b->LoadAsset("intro"));
  EXPECT_FALSE(b->Contains("intro"));
  EXPECT_TRUE(b->GetAllAssetNames().empty());
  // A load asked for after Unload must still finish, with no asset, or the wait below would never
  // end.
  auto later = b->LoadAssetAsync("intro");
  while (!pending->isDone() || !later->isDone()) std::this_thread::yield();
  ASSERT_TRUE(pending->asset());
  EXPECT_EQ(pending->asset()->data, R"({"speed": 3})");
  EXPECT_FALSE(later->asset());
}

TEST_F(AssetBundleTest, ManifestKeepsItsOrder) {
  // The manifest lists ui before the bundles it depends on, and that order is kept. Only direct
  // dependencies are returned: base belongs to common and does not show up under ui. An unlisted
  // name gives an empty list, just like a bundle without dependencies.
  auto m = AssetBundleManifest::Parse(kvtest::ManifestJson({{"ui", {"fonts", "common"}}, {"fonts", {}}, {"common", {"base"}}}));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetAllAssetBundles(), (std::vector<std::string>{"ui", "fonts", "common"}));
  EXPECT_EQ(m->GetDirectDependencies("ui"), (std::vector<std::string>{"fonts", "common"}));
  EXPECT_TRUE(m->GetDirectDependencies("fonts").empty());
  EXPECT_TRUE(m->GetDirectDependencies("unlisted").empty());
  EXPECT_FALSE(AssetBundleManifest::Parse("[]"));
}

TEST_F(AssetBundleTest, TemplatesBuildTheirObjectTree) {
  kvtest::EngineHarness h;
  // The base template adds a child of its own, which lets the test see that the base was built as
  // well as the children listed in the JSON.
  Templates::Register("BundleTestBase", [](GameObject& root) { GameObject::Create("FromBase", root.transform()); });
  // The root has no name in its JSON and takes the asset's, "panel". The empty child object is
  // valid too and ends up with the default name "GameObject".
  BundleAsset tree{"panel", BundleAssetType::Template, R"({
      "tag": "Loot", "layer": 3, "position": [1, 2, 3],
      "children": [{"name": "Icon", "active": false},
                   {"template": "BundleTestBase", "name": "Based", "children": [{}]}]})"};
  std::string error;
  GameObject* go = AssetBundle::Instantiate(tree, &error);
  ASSERT_TRUE(go) << error;
  EXPECT_EQ(go->name(), "panel");
  EXPECT_EQ(go->tag(), "Loot");
  EXPECT_EQ(go->layer(), 3);
  EXPECT_EQ(go->transform()->localPosition(), Vector3(1, 2, 3));
  EXPECT_TRUE(go->activeInHierarchy());
  ASSERT_EQ(go->transform()->childCount(), 2);
  // Find also returns inactive children, so the hidden icon can be looked up.
  EXPECT_FALSE(go->transform()->Find("Icon")->gameObject()->activeSelf());
  EXPECT_TRUE(go->transform()->Find("Based/FromBase"));
  EXPECT_TRUE(go->transform()->Find("Based/GameObject"));

  // One fault a row. The wrong key type sits in a child, which shows that a fault deeper down
  // refuses the whole tree. The last row is refused for its asset type, since an empty object is a
  // valid template node.
  const std::vector<std::pair<const char*, BundleAsset>> bad = {
      {"unknown base", {"x", BundleAssetType::Template, R"({"template": "NoSuchTemplate"})"}},
      {"wrong key type", {"x", BundleAssetType::Template, R"({"children": [{"active": "yes"}]})"}},
      {"layer out of range", {"x", BundleAssetType::Template, R"({"layer": 40})"}},
      {"not an object", {"x", BundleAssetType::Template, R"([1])"}},
      {"not a template", {"x", BundleAssetType::Json, R"({})"}},
  };
  for (const auto& [what, asset] : bad) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(AssetBundle::Instantiate(asset, &error));
    EXPECT_FALSE(error.empty());
  }
  // Templates are registered by name outside any bundle or fixture, so the name is taken out again
  // for later tests.
  Templates::Unregister("BundleTestBase");
}

}  // namespace
}  // namespace eng
