// The content makers' tools: layered screenshots, the direct arena start, the weapon
// photographs, the weapon-effect pivots and the font finder.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>
#include <fstream>

#include "core/Core.h"
#include "core/DevTools.h"
#include "data/GameData.h"
#include "harness/GameHarness.h"
#include "match/GameCore.h"
#include "platform/device/Device.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/Camera.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/WorldView.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "ui/UICore.h"

using namespace Kelvane;

namespace {

// Records what the screenshot tool asks of the camera.
class RecordingCamera : public IScreenshotCamera {
 public:
  // One entry per SavePicture call. It copies the camera's state at that moment, because the tool
  // changes that state between layers and the live fields show only the latest values.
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
  // No file is written and the size is ignored, so tests using this camera wait on the length of
  // pictures, while those with a real renderer wait for a file to exist.
  bool SavePicture(const std::string& path, int, int, bool alpha) override {
    pictures.push_back({path, clear, mask, componentsOn, alpha});
    return true;
  }
  // These starting values are also what the restore checks expect at the end. They differ from the
  // settings a transparent layer asks for (SolidColor, a mask such as 0x1, components off), so a
  // missed restore shows up.
  ClearFlags clear = ClearFlags::Skybox;
  uint32_t mask = 0xFF;
  bool componentsOn = true;
  std::vector<Picture> pictures;
};

// Gives each test a fresh engine and a ScreenshotManager wired to the recording camera. Tests of
// real pictures reset shots->camera, which makes the tool fall back to the static MainCamera and,
// when that is empty too, to the scene's own camera.
class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Device::SetDataDir(h.dataDir());
    camera = std::make_shared<RecordingCamera>();
    shots = eng::GameObject::Create("Shots")->AddComponent<ScreenshotManager>();
    shots->camera = camera;
  }
  // The harness is declared first so that it is built before the camera and the component
  // reference, and destroyed after them.
  kvtest::EngineHarness h;
  std::shared_ptr<RecordingCamera> camera;
  eng::Ref<ScreenshotManager> shots;
};

TEST_F(ScreenshotTest, EachLayerIsOnePictureAndTheCameraIsRestoredAfterwards) {
  using CF = IScreenshotCamera::ClearFlags;
  // A layer is a file suffix, a culling mask and whether it is transparent. The file name is
  // prefix plus suffix plus .png, so "arena" and "_world" give arena_world.png.
  shots->layers = {{"_world", 0x1, true}, {"_ui", 0x2, false}};
  shots->SetPrefix("arena");
  shots->Shot();
  ASSERT_TRUE(h.RunUntil([&] { return camera->pictures.size() == 2; }, 1, "two pictures"));
  // The extra frames let the tool put the camera back after the second picture, since the last
  // three checks read the live camera fields and not the recorded ones.
  h.RunFrames(2);

  const auto& p = camera->pictures;
  EXPECT_EQ(p[0].path, eng::Device::DataPath("arena_world.png"));
  // A transparent layer is cleared to a solid colour with the components beside the camera
  // switched off. The opaque layer after it must get both back, which shows that the settings are
  // chosen per layer and do not leak from one to the next.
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
  // With the default prefix the first name becomes Screenshot/../../escape.png, which climbs one
  // level above the data folder. The harmless second layer shows that a refusal skips that one
  // picture and not the rest of the shot.
  shots->layers = {{"/../../escape", 0x1, true}, {"ok", 0x1, true}};
  eng::Input::FeedKey(eng::KeyCode::A, true);
  ASSERT_TRUE(h.RunUntil([&] { return camera->pictures.size() == 1; }, 1, "one picture"));
  eng::Input::FeedKey(eng::KeyCode::A, false);
  // After the key is released, three more frames must bring no further picture, neither a repeated
  // shot nor a late one for the refused layer.
  h.RunFrames(3);
  ASSERT_EQ(camera->pictures.size(), 1u);
  EXPECT_EQ(camera->pictures[0].path, eng::Device::DataPath("Screenshotok.png"));
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "refused file name"));
}

TEST_F(ScreenshotTest, WithoutACameraNothingIsTaken) {
  shots->camera.reset();
  // MainCamera is static and could carry over from another test, so it is emptied along with the
  // component's own camera. This test creates no scene camera either, which leaves the tool
  // without a fallback.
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
  // The camera refers to the renderer and to drawnMasks, both local to this test, while MainCamera
  // is static and outlives them. That is why it is reset at the end.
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
  // A single entry means that the layer was drawn once, with its own mask handed through to the
  // draw function unchanged.
  EXPECT_EQ(drawnMasks, std::vector<uint32_t>{0x4});
  ScreenshotManager::MainCamera.reset();
}

// A component beside the camera (an image effect, say).
class CameraEffect : public eng::Behaviour {};

// What a PNG file holds: its size, whether it has an alpha channel, and its pixels.
struct Picture {
  // The zero size is also the answer for a file that cannot be read or decoded, so callers check
  // width and height before asking for a pixel.
  int width = 0, height = 0;
  bool alpha = false;
  std::vector<eng::Color> pixels;  // rows from the top
  // Rows are stored one after another, so in a picture 20 wide the pixel (9, 11) is entry 11 * 20
  // + 9 = 229. Both coordinates must lie inside the picture.
  eng::Color at(int x, int yFromTop) const { return pixels[static_cast<size_t>(yFromTop * width + x)]; }
};
Picture readPng(const std::string& file) {
  Picture p;
  std::ifstream in(file, std::ios::binary);
  // 26 bytes reach just as far as the colour type: 8 of signature, 4 of chunk length, 4 of chunk
  // name, 4 each of width and height and 1 of bit depth put it at offset 25.
  char header[26] = {};
  if (!in.read(header, sizeof header)) return p;
  p.alpha = header[25] == 6;  // the IHDR colour type: 6 RGBA, 2 RGB
  SDL_Surface* loaded = IMG_Load(file.c_str());
  if (!loaded) return p;
  // Every image is converted to four bytes per pixel, so one loop reads them all. The converted
  // surface has an alpha channel in any case, which is why the alpha flag comes from the file
  // header instead.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  p.width = s->w;
  p.height = s->h;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      // The pitch is the length of a row in bytes and may include padding, so rows are stepped by
      // it and not by width * 4.
      const auto* px = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
      p.pixels.emplace_back(px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f);
    }
  SDL_FreeSurface(s);
  return p;
}
bool near(eng::Color a, eng::Color b) {
  // The tolerance is about 5 steps of 255. It absorbs the rounding to bytes: a channel of 0.1 is
  // stored as 25 or 26, which is off by about 0.002.
  return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f &&
         std::abs(a.a - b.a) < 0.02f;
}

TEST_F(ScreenshotTest, ThePictureIsTheScreenAreaFromTheBottomLeftWithAlphaOnlyWhenTransparent) {
  auto renderer = eng::SdlRenderer::CreateOffscreen(48, 32);
  if (!renderer) GTEST_SKIP() << "no offscreen renderer on this machine";
  const eng::Color green(0, 1, 0, 1), red(1, 0, 0, 1);
  // A see-through frame with a green block in the bottom-left 20 x 12 and a red one above it.
  ScreenshotManager::MainCamera = std::make_shared<RendererScreenshotCamera>(
      *renderer, [&](eng::IRenderer& r, uint32_t, bool) {
        r.BeginFrame(eng::Color(0, 0, 0, 0));
        // The renderer counts y from the top, so 20 to 32 is the bottom edge of the 32-high frame.
        // The 20 x 12 screen area takes exactly those rows, which become rows 0 to 11 of the
        // picture, and leaves columns 10 to 19 undrawn.
        r.FillRect(eng::Rect(0, 20, 10, 12), green);
        r.FillRect(eng::Rect(0, 0, 10, 20), red);
        r.EndFrame();
      });
  shots->camera.reset();
  shots->screenWidth = 20;
  shots->screenHeight = 12;
  shots->layers = {{"_see", 1, true}, {"_solid", 1, false}};
  shots->Shot();
  const std::string see = eng::Device::DataPath("Screenshot_see.png"), solid = eng::Device::DataPath("Screenshot_solid.png");
  // Layers are shot in order, so once the second file exists the first one does too.
  ASSERT_TRUE(h.RunUntil([&] { return std::filesystem::exists(solid); }, 1, "the pictures"));
  ScreenshotManager::MainCamera.reset();
  for (const std::string& file : {see, solid}) {
    SCOPED_TRACE(file);
    Picture p = readPng(file);
    ASSERT_EQ(p.width, 20);
    ASSERT_EQ(p.height, 12);
    // Only the bottom-left area is in the picture: the green block, none of the red one.
    EXPECT_TRUE(near(p.at(0, 0), green));
    // The far corner of the green block: its last column is 9 and its last row 11. A picture cut
    // from the top of the frame would show red here.
    EXPECT_TRUE(near(p.at(9, 11), green));
  }
  EXPECT_TRUE(readPng(see).alpha);
  EXPECT_TRUE(near(readPng(see).at(15, 5), eng::Color(0, 0, 0, 0)));  // nothing drawn: see-through
  EXPECT_FALSE(readPng(solid).alpha);

  // A screen area larger than the renderer's picture is cut to it.
  shots->screenWidth = 4000;
  shots->screenHeight = 4000;
  shots->layers = {{"_big", 1, false}};
  // Only the size matters for this picture, so the camera gets no draw function.
  ScreenshotManager::MainCamera = std::make_shared<RendererScreenshotCamera>(*renderer, nullptr);
  shots->Shot();
  const std::string big = eng::Device::DataPath("Screenshot_big.png");
  ASSERT_TRUE(h.RunUntil([&] { return std::filesystem::exists(big); }, 1, "the cut picture"));
  ScreenshotManager::MainCamera.reset();
  EXPECT_EQ(readPng(big).width, 48);
  EXPECT_EQ(readPng(big).height, 32);
}

TEST_F(ScreenshotTest, WithoutACameraOfItsOwnItPhotographsTheScenesCameraLayerByLayer) {
  // This renderer is thrown away at once. It only tells whether the machine can draw offscreen at
  // all, since the test hands none to the tool.
  if (!eng::SdlRenderer::CreateOffscreen(8, 8)) GTEST_SKIP() << "no offscreen renderer on this machine";
  eng::Input::SetScreenSize(200, 100);
  eng::UiScreen::SetSize({200, 100});
  // A camera straight above the origin: 20 x 10 world units on the 200 x 100 picture.
  eng::GameObject* camObj = eng::GameObject::Create("Main Camera");
  camObj->SetTag(eng::Camera::kMainCameraTag);
  camObj->transform()->SetPosition({0, 20, 0});
  camObj->transform()->SetEulerAngles({90, 0, 0});
  auto* cam = camObj->AddComponent<eng::Camera>();
  cam->orthographic = true;
  // The orthographic size is half the height of the view: 10 units on 100 pixels make 10 pixels
  // per unit, and the 2:1 screen makes the view 20 units wide.
  cam->orthographicSize = 5;
  cam->backgroundColor = eng::Color(0.1f, 0.2f, 0.4f, 1);
  auto* effect = camObj->AddComponent<CameraEffect>();
  auto block = [](const char* name, float x, int layer, eng::Color c) {
    eng::GameObject* go = eng::GameObject::Create(name);
    go->SetLayer(layer);
    go->transform()->SetPosition({x, 0, 0});
    auto* s = go->AddComponent<eng::WorldSprite>();
    s->shape = eng::WorldSprite::Shape::Box;
    s->size = {4, 4};
    s->color = c;
  };
  const eng::Color red(1, 0, 0, 1), blue(0, 0, 1, 1);
  // At 10 pixels per unit the 4-unit block at x = -5 covers columns 30 to 70 around 50, and the
  // one at x = 5 covers 130 to 170 around 150. The checks below sample those centres, and (100,
  // 10) as a spot that neither block touches.
  block("Red", -5, 1, red);   // left half, layer 1
  block("Blue", 5, 2, blue);  // right half, layer 2
  shots->camera.reset();
  ScreenshotManager::MainCamera.reset();
  shots->screenWidth = 200;
  shots->screenHeight = 100;
  std::vector<bool> effectOn;
  // A mask has one bit per layer number, so layer 1 is 1 << 1 and layer 2 is 1 << 2. The opaque
  // picture asks for the interface as well, though this test puts none in the scene.
  shots->layers = {{"_red", 1u << 1, true}, {"_blue", (1u << 2) | SceneScreenshotCamera::kInterfaceMask, false}};
  shots->Shot();
  // No frame has run since Shot(), so this also shows that the first layer's settings are applied
  // inside the call itself and not a frame later.
  effectOn.push_back(effect->enabled());  // during the transparent layer
  const std::string redFile = eng::Device::DataPath("Screenshot_red.png");
  const std::string blueFile = eng::Device::DataPath("Screenshot_blue.png");
  ASSERT_TRUE(h.RunUntil([&] { return std::filesystem::exists(blueFile); }, 1, "two pictures"));
  h.RunFrames(2);
  EXPECT_EQ(effectOn, std::vector<bool>{false});
  EXPECT_TRUE(effect->enabled());
  EXPECT_TRUE(cam->enabled());
  // The red picture has a see-through background, so this makes sure that the camera's own colour
  // is still in place afterwards.
  EXPECT_TRUE(near(cam->backgroundColor, eng::Color(0.1f, 0.2f, 0.4f, 1)));

  Picture r = readPng(redFile), b = readPng(blueFile);
  ASSERT_EQ(r.width, 200);
  ASSERT_EQ(b.width, 200);
  // The transparent layer: only the red block, on a see-through background.
  EXPECT_TRUE(r.alpha);
  EXPECT_TRUE(near(r.at(50, 50), red));
  // Alpha is compared exactly, without the tolerance, because nothing may be drawn here. Blue's
  // centre being empty shows that the mask kept layer 2 out.
  EXPECT_EQ(r.at(150, 50).a, 0.0f);
  EXPECT_EQ(r.at(100, 10).a, 0.0f);
  // The opaque layer: only the blue block, on the camera's background.
  EXPECT_FALSE(b.alpha);
  EXPECT_TRUE(near(b.at(150, 50), blue));
  EXPECT_TRUE(near(b.at(50, 50), eng::Color(0.1f, 0.2f, 0.4f, 1)));
  EXPECT_TRUE(h.log().Contains("Saving " + blueFile));
}

TEST_F(ScreenshotTest, ThePhotographerShootsEachWeaponAloneUnderItsNumber) {
  shots->layers = {{"", 1, true}};
  // The two leading digits of a model's name become the number in its file name: 01Hatchet gives
  // weapon01.png. The bare 7 has no such pair, so it is reported and gets no photograph.
  std::vector<eng::Ref<eng::GameObject>> models = {eng::GameObject::Create("01Hatchet"),
                                                   eng::GameObject::Create("7"),
                                                   eng::GameObject::Create("12Trident")};
  auto* photographer = shots->gameObject()->AddComponent<WeaponsPhotographer>();
  photographer->weapons = models;
  ASSERT_TRUE(h.RunUntil([&] { return camera->pictures.size() == 2; }, 5, "two photographs"));
  // The extra time would let a third photograph appear, if the refused model were shot after all.
  h.RunSeconds(0.2);
  ASSERT_EQ(camera->pictures.size(), 2u);
  EXPECT_EQ(camera->pictures[0].path, eng::Device::DataPath("weapon01.png"));
  EXPECT_EQ(camera->pictures[1].path, eng::Device::DataPath("weapon12.png"));
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "the model name 7"));
  // Models are switched off so that each weapon is photographed alone. The refused one is off as
  // well, and the last one stays on when the work is done.
  EXPECT_FALSE(models[0]->activeSelf());
  EXPECT_FALSE(models[1]->activeSelf());
  EXPECT_TRUE(models[2]->activeSelf());
}

// ---- weapon-effect pivots and fonts -----------------------------------------------------------------

class ContentToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Templates::Register("WeaponEffectPivot", [](eng::GameObject& root) { eng::GameObject::Create("Effects", root.transform()); });
    // A weapon model with an empty effect hook, one whose hook already holds its pivot, and
    // something that is no weapon.
    eng::Templates::Register("Weapon01", [](eng::GameObject& root) {
      // The hook sits below a hand and not directly under the root, so the search has to go
      // through the whole tree of the template.
      eng::GameObject* hand = eng::GameObject::Create("Hand", root.transform());
      eng::GameObject::Create(WeaponsPivotInsert::kTargetName, hand->transform());
    });
    eng::Templates::Register("Weapon02", [](eng::GameObject& root) {
      eng::GameObject* hook = eng::GameObject::Create(WeaponsPivotInsert::kTargetName, root.transform());
      eng::GameObject::Create("WeaponEffectPivot", hook->transform());
    });
    eng::Templates::Register("Crate", [](eng::GameObject&) {});
  }
  void TearDown() override {
    // Templates are registered through static calls, apart from the test's own engine, so they are
    // taken out again by name, including the one that the tool has changed.
    for (const char* t : {"WeaponEffectPivot", "Weapon01", "Weapon02", "Crate"}) eng::Templates::Unregister(t);
  }
  // Counts pivots by name, in inactive objects too, which the check on the hidden axe relies on. A
  // hook that was filled twice would give 2.
  static int pivotsUnder(eng::GameObject* go) {
    int n = 0;
    go->ForEachInTree([&](eng::GameObject* g) {
      if (g->name() == "WeaponEffectPivot") ++n;
    });
    return n;
  }
  kvtest::EngineHarness h;
};

TEST_F(ContentToolsTest, ThePivotGoesUnderEveryEmptyHookInTheSceneAndInTheTemplatesOnce) {
  eng::GameObject* loose = eng::GameObject::Create("Sword");
  eng::GameObject* hook = eng::GameObject::Create(WeaponsPivotInsert::kTargetName, loose->transform());
  // The doubled scale tells two ways of attaching apart: a pivot that kept its world size would
  // end up with a local scale of 0.5, while the right one has 1 and grows with its hook.
  hook->transform()->SetLocalScale({2, 2, 2});
  eng::GameObject* hidden = eng::GameObject::Create("Axe");
  eng::GameObject::Create(WeaponsPivotInsert::kTargetName, hidden->transform());
  hidden->SetActive(false);
  auto* tool = eng::GameObject::Create("Tools")->AddComponent<WeaponsPivotInsert>();
  tool->insertObject = "WeaponEffectPivot";
  tool->go = true;
  // The request is carried out by the next frame and cleared there, so it is not repeated on the
  // frames that follow.
  h.RunFrames(1);
  EXPECT_FALSE(tool->go);
  // In the scene: under both hooks, at the hook's origin, unrotated, at unit scale.
  ASSERT_EQ(hook->children().size(), 1u);
  eng::Transform* pivot = hook->children()[0]->transform();
  EXPECT_EQ(pivot->gameObject()->name(), "WeaponEffectPivot");
  EXPECT_EQ(pivot->localPosition(), eng::Vector3::zero());
  EXPECT_EQ(pivot->localScale(), eng::Vector3::one());
  EXPECT_EQ(pivotsUnder(hidden), 1);
  // In the templates: the model that lacked it builds it from now on; the others are unchanged.
  eng::GameObject* w1 = eng::Templates::Instantiate("Weapon01");
  eng::GameObject* w2 = eng::Templates::Instantiate("Weapon02");
  // Both give 1 for different reasons: Weapon01 now builds the pivot into its hook, while the hook
  // of Weapon02 was not empty and was left alone.
  EXPECT_EQ(pivotsUnder(w1), 1);
  EXPECT_EQ(pivotsUnder(w2), 1);
  EXPECT_TRUE(h.log().Contains("pivot added to the template Weapon01"));
  EXPECT_FALSE(h.log().Contains("the template Weapon02"));
  EXPECT_FALSE(h.log().Contains("the template Crate"));
  // A second run finds nothing left to do.
  EXPECT_EQ(tool->Insert(), 0);
  // Neither the template nor the sword's hook may collect a second pivot. A filled hook no longer
  // counts as empty, which is what makes the tool repeatable.
  EXPECT_EQ(pivotsUnder(eng::Templates::Instantiate("Weapon01")), 1);
  EXPECT_EQ(pivotsUnder(loose), 1);
  // Without a template to insert it says so.
  tool->insertObject = "Missing";
  // Zero is also the answer when there is nothing left to do, so only the error in the log tells a
  // missing template from a finished job.
  EXPECT_EQ(tool->Insert(), 0);
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "no template \"Missing\""));
}

TEST_F(ContentToolsTest, TheFontFinderListsTheTextsOfAFontAndSwapsThemOnRequest) {
  auto textOn = [](const char* name, const char* font) {
    auto* t = eng::GameObject::Create(name)->AddComponent<eng::Text>();
    if (font) t->font = font;
    return t;
  };
  eng::Text* title = textOn("Title", "Display");
  eng::Text* body = textOn("Body", nullptr);  // a text that names no font has the default one
  eng::Text* hint = textOn("Hint", "Display");
  // An inactive text must be found as well, both for the listing and for the swap.
  hint->gameObject()->SetActive(false);
  EXPECT_EQ(body->font, eng::Text::kDefaultFont);

  auto* finder = eng::GameObject::Create("Tools")->AddComponent<FontFinder>();
  finder->font = "Display";
  finder->check = true;
  h.RunFrames(1);
  EXPECT_FALSE(finder->check);
  // Exact counts show that each matching text is listed once and that the one with the default
  // font is left out.
  EXPECT_EQ(h.log().Count("Title"), 1);
  EXPECT_EQ(h.log().Count("Hint"), 1);
  EXPECT_EQ(h.log().Count("Body"), 0);
  EXPECT_EQ(title->font, "Display");  // only listed

  finder->newFont = "Rounded";
  finder->replace = true;
  h.RunFrames(1);
  EXPECT_FALSE(finder->replace);
  EXPECT_EQ(title->font, "Rounded");
  EXPECT_EQ(hint->font, "Rounded");
  EXPECT_EQ(body->font, eng::Text::kDefaultFont);
  // The search is static and looks at the texts as they are now, so an empty result confirms that
  // no text, active or not, was missed by the swap.
  EXPECT_TRUE(FontFinder::TextsWithFont("Display").empty());
}

// ---- direct arena start -------------------------------------------------------------------------

class DebugSceneButtonTest : public ::testing::Test {
 protected:
  // Leaves the game in the lobby with its data loaded, which arena() reads. A failed assertion
  // here makes the test framework skip the test body.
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
    // Only for arenas that exist: the world is used without a null check and at() throws on an
    // index out of range.
    return Core::GameData->Worlds.GetWorld(0, worldId)->arenas.at(static_cast<size_t>(index));
  }
  kvtest::GameHarness h;
};

TEST_F(DebugSceneButtonTest, AClickStartsTheChosenArenaAndJoinsTheRoom) {
  click(2, 1);
  // These values are checked before any frame runs, so the click itself sets the mode, the arena
  // and the loading state. Only the scene load comes later.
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
  // A mode other than Arena serves as a marker: a start that was refused too late would already
  // have overwritten it.
  GameCore::TargetGameMode = GameMode::IO;
  click(2, 9);
  EXPECT_EQ(GameCore::TargetGameMode, GameMode::IO);
  EXPECT_TRUE(h.log().Contains(eng::LogLevel::Error, "there is no arena 9 in world 2"));
  // One second is longer than the half-second wait before a scene load, so a load started by
  // mistake would have left the lobby by now.
  h.RunSeconds(1);
  EXPECT_EQ(h.ActiveScene(), "Lobby");
}

}  // namespace
