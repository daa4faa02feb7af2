// The content makers' tools: layered screenshots, the direct arena start and the weapon
// photographs.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Core.h"
#include "core/DevTools.h"
#include "data/GameData.h"
#include "harness/GameHarness.h"
#include "match/GameCore.h"
#include "platform/device/Device.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/SdlRenderer.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Widgets.h"
#include "ui/UICore.h"

using namespace Kelvane;

namespace {

// Records what the screenshot tool asks of the camera.
class RecordingCamera : public IScreenshotCamera {
 public:
  struct Picture {
    std::string path;
    ClearFlags clear;
    uint32_t mask;
    bool componentsOn;
    bool alpha;
  };
  ClearFlags clearFlags() const override { return clear; }
  void SetClearFlags(ClearFlags f) override { clear = f; }
  uint32_t cullingMask() const override { return mask; }
  void SetCullingMask(uint32_t m) override { mask = m; }
  void SetComponentsEnabled(bool on) override { componentsOn = on; }
  bool SavePicture(const std::string& path, int, int, bool alpha) override {
    pictures.push_back({path, clear, mask, componentsOn, alpha});
    return true;
  }
  ClearFlags clear = ClearFlags::Skybox;
  uint32_t mask = 0xFF;
  bool componentsOn = true;
  std::vector<Picture> pictures;
};

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Device::SetDataDir(h.dataDir());
    camera = std::make_shared<RecordingCamera>();
    shots = eng::GameObject::Create("Shots")->AddComponent<ScreenshotManager>();
    shots->camera = camera;
  }
  kvtest::EngineHarness h;
  std::shared_ptr<RecordingCamera> camera;
  eng::Ref<ScreenshotManager> shots;
};

TEST_F(ScreenshotTest, EachLayerIsOnePictureAndTheCameraIsRestoredAfterwards) {
  using CF = IScreenshotCamera::ClearFlags;
  shots->layers = {{"_world", 0x1, true}, {"_ui", 0x2, false}};
  shots->SetPrefix("arena");
  shots->Shot();
  ASSERT_TRUE(h.RunUntil([&] { return camera->pictures.size() == 2; }, 1, "two pictures"));
  h.RunFrames(2);

  const auto& p = camera->pictures;
  EXPECT_EQ(p[0].path, eng::Device::DataPath("arena_world.png"));
  EXPECT_EQ(p[0].clear, CF::SolidColor);
  EXPECT_EQ(p[0].mask, 0x1u);
  EXPECT_FALSE(p[0].componentsOn);
  EXPECT_TRUE(p[0].alpha);
  EXPECT_EQ(p[1].path, eng::Device::DataPath("arena_ui.png"));
  EXPECT_EQ(p[1].clear, CF::Skybox);  // the camera's own clearing for an opaque layer
  EXPECT_EQ(p[1].mask, 0x2u);
  EXPECT_TRUE(p[1].componentsOn);
  EXPECT_FALSE(p[1].alpha);
  EXPECT_TRUE(h.log().Contains("Saving " + eng::Device::DataPath("arena_world.png")));

  EXPECT_EQ(camera->clear, CF::Skybox);
  EXPECT_EQ(camera->mask, 0xFFu);
  EXPECT_TRUE(camera->componentsOn);
}

TEST_F(ScreenshotTest, TheKeyTakesAShotAndNamesLeavingTheDataFolderAreRefused) {
  shots->layers = {{"/../../escape", 0x1, true}, {"ok", 0x1, true}};
  eng::Input::FeedKey(eng::KeyCode::A, true);
  ASSERT_TRUE(h.RunUntil([&] { return camera->pictures.size() == 1; }, 1, "one picture"));
  eng::Input::FeedKey(eng::KeyCode::A, false);
  h.RunFrames(3);
  ASSERT_EQ(camera->pictures.size(), 1u);
  EXPECT_EQ(camera->pictures[0].path, eng::Device::DataPath("Screenshotok.png"));
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "refused file name"));
}

TEST_F(ScreenshotTest, WithoutACameraNothingIsTaken) {
  shots->camera.reset();
  ScreenshotManager::MainCamera.reset();
  shots->layers = {{"x", 1, true}};
  shots->Shot();
  h.RunFrames(2);
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "no camera"));
}

TEST_F(ScreenshotTest, TheOffscreenRendererWritesRealPictures) {
  auto renderer = eng::SdlRenderer::CreateOffscreen(48, 32);
  if (!renderer) GTEST_SKIP() << "no offscreen renderer on this machine";
  std::vector<uint32_t> drawnMasks;
  ScreenshotManager::MainCamera = std::make_shared<RendererScreenshotCamera>(
      *renderer, [&](eng::IRenderer& r, uint32_t mask, bool) {
        drawnMasks.push_back(mask);
        r.BeginFrame(eng::Color(0, 0, 0, 1));
        r.FillRect(eng::Rect(0, 0, 10, 10), eng::Color(1, 0, 0, 1));
        r.EndFrame();
      });
  shots->camera.reset();
  shots->layers = {{"_a", 0x4, true}};
  shots->Shot();
  std::string file = eng::Device::DataPath("Screenshot_a.png");
  ASSERT_TRUE(h.RunUntil([&] { return std::filesystem::exists(file); }, 1, "the PNG"));
  int w = 0, hgt = 0;
  EXPECT_TRUE(eng::Resources::ReadPngSize(file, &w, &hgt));
  EXPECT_EQ(w, 48);
  EXPECT_EQ(hgt, 32);
  EXPECT_EQ(drawnMasks, std::vector<uint32_t>{0x4});
  ScreenshotManager::MainCamera.reset();
}

TEST_F(ScreenshotTest, ThePhotographerShootsEachWeaponAloneUnderItsNumber) {
  shots->layers = {{"", 1, true}};
  std::vector<eng::Ref<eng::GameObject>> models = {eng::GameObject::Create("01Hatchet"),
                                                   eng::GameObject::Create("7"),
                                                   eng::GameObject::Create("12Trident")};
  auto* photographer = shots->gameObject()->AddComponent<WeaponsPhotographer>();
  photographer->weapons = models;
  ASSERT_TRUE(h.RunUntil([&] { return camera->pictures.size() == 2; }, 5, "two photographs"));
  h.RunSeconds(0.2);
  ASSERT_EQ(camera->pictures.size(), 2u);
  EXPECT_EQ(camera->pictures[0].path, eng::Device::DataPath("weapon01.png"));
  EXPECT_EQ(camera->pictures[1].path, eng::Device::DataPath("weapon12.png"));
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "the model name 7"));
  EXPECT_FALSE(models[0]->activeSelf());
  EXPECT_FALSE(models[1]->activeSelf());
  EXPECT_TRUE(models[2]->activeSelf());
}

// ---- direct arena start -------------------------------------------------------------------------

class DebugSceneButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::PlayerPrefs::SetInt("fs", 1);
    eng::PlayerPrefs::SetInt("FirstPlay", 1);
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.RunToLobby());
  }
  // A button with the tool, clicked.
  void click(int worldId, int arenaIndex) {
    auto* go = eng::GameObject::Create("DebugButton");
    auto* button = go->AddComponent<eng::Button>();
    auto* tool = go->AddComponent<DebugSceneButton>();
    tool->worldId = worldId;
    tool->arenaIndex = arenaIndex;
    ASSERT_TRUE(button->Press());
  }
  const ArenaData& arena(int worldId, int index) {
    return Core::GameData->Worlds.GetWorld(0, worldId)->arenas.at(static_cast<size_t>(index));
  }
  kvtest::GameHarness h;
};

TEST_F(DebugSceneButtonTest, AClickStartsTheChosenArenaAndJoinsTheRoom) {
  click(2, 1);
  EXPECT_EQ(GameCore::TargetGameMode, GameMode::Arena);
  ASSERT_TRUE(GameCore::CurrentArenaData.has_value());
  EXPECT_EQ(GameCore::CurrentArenaData->id, arena(2, 1).id);
  EXPECT_EQ(Core::UI->state, UIState::Loading);
  EXPECT_TRUE(h.log().Contains("Connected waitAndStartGame"));
  // The scene load waits half a second; the button's scene goes, the routine on Core goes on.
  h.RunSeconds(0.4);
  EXPECT_EQ(h.ActiveScene(), "Lobby");
  ASSERT_TRUE(h.RunUntil([&] { return h.ActiveScene() == arena(2, 1).availableScenes.front(); }, 3, "the arena"));
  ASSERT_TRUE(h.RunUntil([&] { return h.log().Contains("on joined to room"); }, 1, "the room"));
  EXPECT_EQ(Core::UI->state, UIState::ConnectingToGame);
}

TEST_F(DebugSceneButtonTest, WithoutAChoiceItStartsTheFirstArenaOfWorldThree) {
  click(-1, -1);
  ASSERT_TRUE(GameCore::CurrentArenaData.has_value());
  EXPECT_EQ(GameCore::CurrentArenaData->id, arena(3, 0).id);
}

TEST_F(DebugSceneButtonTest, AnArenaThatDoesNotExistIsRefused) {
  GameCore::TargetGameMode = GameMode::IO;
  click(2, 9);
  EXPECT_EQ(GameCore::TargetGameMode, GameMode::IO);
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "there is no arena 9 in world 2"));
  h.RunSeconds(1);
  EXPECT_EQ(h.ActiveScene(), "Lobby");
}

}  // namespace
