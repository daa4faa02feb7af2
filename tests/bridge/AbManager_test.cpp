#include "bridge/AbManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "harness/BundleTestFiles.h"
#include "harness/GameHarness.h"
#include "platform/resources/Resources.h"

namespace {

namespace fs = std::filesystem;
using kvtest::ManifestJson;
using kvtest::WriteBundleFolder;

// A streaming-assets folder: "ui" needs "fonts" and "common", "shop" needs "common", and
// "common" itself needs "base".
class AbManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteManifest({{"ui", {"fonts", "common"}}, {"shop", {"common"}}, {"common", {"base"}}, {"fonts", {}}, {"base", {}}});
    WriteBundleFolder(Folder("ui"), {{"title", "text", "Arena"},
                                     {"hint", "text", "Tap to throw"},
                                     {"panel", "template", R"({"children": [{"name": "Label"}]})"}});
    WriteBundleFolder(Folder("shop"), {{"price", "json", "[66]"}});
    for (const char* name : {"fonts", "common", "base"}) WriteBundleFolder(Folder(name), {{"id", "text", name}});
    ab = AbManager::GetInstance();
    ab->mainAbPath = streaming_.path() + "/";
  }

  fs::path Folder(const std::string& name) const { return fs::path(streaming_.path()) / name; }
  void WriteManifest(const std::vector<std::pair<std::string, std::vector<std::string>>>& bundles) {
    WriteBundleFolder(Folder(AbManager::MainAbName),
                      {{AbManager::kManifestAssetName, "manifest", ManifestJson(bundles)}});
  }
  // The bundles read from disk so far, in order.
  std::vector<std::string> Loaded() {
    std::vector<std::string> out;
    const std::string prefix = "AbManager: loaded bundle \"";
    for (const auto& line : h.log().Lines())
      if (line.text.rfind(prefix, 0) == 0) out.push_back(line.text.substr(prefix.size(), line.text.size() - prefix.size() - 1));
    return out;
  }
  std::vector<std::string> Keys() const {
    std::vector<std::string> out;
    for (const auto& [name, bundle] : ab->abDic) out.push_back(name);
    return out;
  }

  kvtest::EngineHarness h;
  kvtest::TempDir streaming_;
  AbManager* ab = nullptr;
};

TEST_F(AbManagerTest, IsAPersistentSingletonLookingInTheStreamingAssets) {
  EXPECT_EQ(ab, AbManager::GetInstance());
  EXPECT_EQ(ab->gameObject()->name(), "AbManager");
  EXPECT_EQ(ab->gameObject()->scene(), eng::SceneManager::PersistentScene());
  AbManager* fresh = nullptr;
  eng::Object::Destroy(ab->gameObject());
  fresh = AbManager::GetInstance();
  EXPECT_EQ(fresh->mainAbPath, eng::Resources::StreamingAssetsPath() + "/");
}

// The manifest first, then the direct dependencies in the manifest's order, then the bundle;
// a dependency's own dependencies are not followed.
TEST_F(AbManagerTest, LoadsDirectDependenciesInManifestOrder) {
  ASSERT_TRUE(ab->LoadMainAB("ui"));
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"Android", "fonts", "common", "ui"}));
  EXPECT_EQ(Keys(), (std::vector<std::string>{"common", "fonts", "ui"}));
  ASSERT_TRUE(ab->bundleManifest);
  EXPECT_TRUE(ab->mainAb);

  // A second bundle reuses the dependency it shares; the manifest is not read again.
  ASSERT_TRUE(ab->LoadMainAB("shop"));
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"Android", "fonts", "common", "ui", "shop"}));
}

// Two assets of one bundle: the bundle is read once (the second load works with its files gone).
TEST_F(AbManagerTest, ReadsABundleOnceForAllItsAssets) {
  auto title = ab->LoadRes<eng::BundleAsset>("ui", "title");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->data, "Arena");
  fs::remove_all(Folder("ui"));
  auto hint = ab->LoadRes("ui", "hint");
  ASSERT_TRUE(hint.asset);
  EXPECT_EQ(hint.asset->data, "Tap to throw");
  EXPECT_FALSE(hint.gameObject);
  EXPECT_EQ(Loaded().size(), 4u);
}

TEST_F(AbManagerTest, TemplatesComeBackInstantiated) {
  eng::GameObject* panel = ab->LoadRes<eng::GameObject>("ui", "panel");
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->name(), "panel");
  EXPECT_TRUE(panel->transform()->Find("Label"));
  AbManager::Res again = ab->LoadRes("ui", "panel");
  ASSERT_TRUE(again.gameObject);
  EXPECT_NE(again.gameObject, panel);  // a new instance each time
  EXPECT_FALSE(again.asset);
  // The typed forms give nothing for an asset of the other kind.
  EXPECT_FALSE(ab->LoadRes<eng::GameObject>("ui", "title"));
  EXPECT_FALSE(ab->LoadRes("ui", "title", eng::BundleAssetType::Json));
}

TEST_F(AbManagerTest, UnloadKeepsTakenAssetsAndReloadsLater) {
  auto title = ab->LoadRes<eng::BundleAsset>("ui", "title");
  ab->Unload("ui");
  ab->Unload("never-loaded");  // nothing
  EXPECT_EQ(Keys(), (std::vector<std::string>{"common", "fonts"}));
  EXPECT_EQ(title->data, "Arena");
  ASSERT_TRUE(ab->LoadRes<eng::BundleAsset>("ui", "hint"));
  EXPECT_EQ(Loaded(), (std::vector<std::string>{"Android", "fonts", "common", "ui", "ui"}));
}

// After ClearAb everything is read again, the manifest included.
TEST_F(AbManagerTest, ClearAbForgetsTheManifest) {
  ASSERT_TRUE(ab->LoadMainAB("ui"));
  auto title = ab->LoadRes<eng::BundleAsset>("ui", "title");
  WriteManifest({{"ui", {"base"}}});
  ab->ClearAb();
  EXPECT_TRUE(ab->abDic.empty());
  EXPECT_FALSE(ab->mainAb);
  EXPECT_FALSE(ab->bundleManifest);
  EXPECT_EQ(title->data, "Arena");
  ASSERT_TRUE(ab->LoadMainAB("ui"));
  EXPECT_EQ(Keys(), (std::vector<std::string>{"base", "ui"}));
}

TEST_F(AbManagerTest, AsyncLoadAnswersInALaterFrame) {
  std::shared_ptr<const eng::BundleAsset> price;
  eng::GameObject* panel = nullptr;
  int calls = 0;
  ab->LoadResAsync<eng::BundleAsset>("shop", "price", [&](std::shared_ptr<const eng::BundleAsset> a) {
    price = std::move(a);
    ++calls;
  });
  ab->LoadResAsync("ui", "panel", [&](AbManager::Res r) {
    panel = r.gameObject;
    ++calls;
  });
  ab->LoadResAsync("ui", "missing", [&](AbManager::Res r) {
    EXPECT_FALSE(r);
    ++calls;
  });
  ab->LoadResAsync("nowhere", "x", eng::BundleAssetType::Any, [&](AbManager::Res r) {
    EXPECT_FALSE(r);
    ++calls;
  });
  EXPECT_EQ(calls, 0);  // never inside the call
  ASSERT_TRUE(h.RunUntil([&] { return calls == 4; }, 2.0, "every async load answered"));
  ASSERT_TRUE(price);
  EXPECT_EQ(price->data, "[66]");
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->transform()->Find("Label"));
}

// A missing bundle, manifest or asset is logged and gives nothing; nothing is remembered, so the
// load works once the file is there.
TEST_F(AbManagerTest, FailedLoadsAreRetried) {
  EXPECT_FALSE(ab->LoadMainAB("extra"));
  EXPECT_FALSE(ab->LoadRes("extra", "x"));
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "AbManager: cannot load bundle \"extra\""));
  EXPECT_FALSE(ab->abDic.count("extra"));
  WriteBundleFolder(Folder("extra"), {{"x", "text", "late"}});
  ASSERT_TRUE(ab->LoadRes("extra", "x"));

  EXPECT_FALSE(ab->LoadRes("ui", "missing"));
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Warning, "no asset \"missing\" in bundle \"ui\""));

  ab->ClearAb();
  fs::remove_all(Folder(AbManager::MainAbName));
  EXPECT_FALSE(ab->LoadMainAB("ui"));
  EXPECT_FALSE(ab->mainAb);
  WriteManifest({{"ui", {}}});
  EXPECT_TRUE(ab->LoadMainAB("ui"));
}

// Names are relative names inside the streaming-assets folder: one that would leave it is
// refused, whether the caller or the manifest gives it.
TEST_F(AbManagerTest, NamesThatLeaveTheFolderAreRefused) {
  const fs::path outside = fs::path(streaming_.path()).parent_path() / ("outside-" + fs::path(streaming_.path()).filename().string());
  WriteBundleFolder(outside, {{"x", "text", "not for the game"}});
  const std::string escape = "../" + outside.filename().string();
  WriteManifest({{"ui", {escape, "/etc", "fonts"}}});
  for (const std::string& name : {escape, std::string("/etc"), std::string("a/../../b"), std::string("a\\b"), std::string()}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ab->LoadMainAB(name));
    EXPECT_FALSE(ab->LoadRes(name, "x"));
  }
  ASSERT_TRUE(ab->LoadMainAB("ui"));  // the refused dependencies are skipped
  EXPECT_EQ(Keys(), (std::vector<std::string>{"fonts", "ui"}));
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "AbManager: refused bundle name \"../"));
  fs::remove_all(outside);
}

}  // namespace
