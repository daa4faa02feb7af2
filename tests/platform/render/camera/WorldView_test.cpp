#include "platform/render/WorldView.h"

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cmath>
#include <memory>

#include "platform/render/Camera.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/WorldEffects.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Emoji.h"
#include "platform/ui/UiFixture.h"

using namespace eng;

namespace {

const Color kBackground{0.1f, 0.2f, 0.4f, 1};
const Color kFloor{0.4f, 0.7f, 0.3f, 1};
const Color kRock{0.5f, 0.35f, 0.2f, 1};
const Color kBody{0.9f, 0.1f, 0.1f, 1};

bool Same(Color a, Color b) {
  return std::abs(a.R8() - b.R8()) <= 3 && std::abs(a.G8() - b.G8()) <= 3 && std::abs(a.B8() - b.B8()) <= 3;
}
std::string Str(Color c) {
  return std::to_string(c.R8()) + "," + std::to_string(c.G8()) + "," + std::to_string(c.B8());
}

// Counts what a back end was asked to draw, and the area of the filled rectangles.
class CountingRenderer final : public IRenderer {
 public:
  int Width() const override { return 200; }
  int Height() const override { return 100; }
  void BeginFrame(Color) override {}
  void EndFrame() override {}
  void FillRect(const Rect& r, Color) override {
    ++rects;
    area += r.width * r.height;
  }
  void FillRoundedRect(const Rect&, float, Color) override {}
  void DrawSprite(const Rect&, const SpriteDraw&) override {}
  void DrawText(const Rect&, const TextLayout&, TextAnchor) override {}
  void DrawLine(Vector2, Vector2, Color, float) override { ++lines; }
  void FillDisc(Vector2, float, Color) override { ++discs; }
  void FillDiscs(const DiscDraw* d, size_t n) override {
    ++discCalls;
    batched.assign(d, d + n);
  }
  void PushClip(const Rect&) override { ++clips; }
  void PopClip() override { --clips; }
  bool SavePng(const std::string&) override { return false; }
  int rects = 0, lines = 0, discs = 0, clips = 0, discCalls = 0;
  std::vector<DiscDraw> batched;  // the last batch
  double area = 0;
};

class WorldViewTest : public uitests::UiFixture {
 protected:
  // A camera straight above the origin: world +Z up the picture, 20 x 20 units on 200 x 200.
  Camera* TopCamera() {
    GameObject* go = GameObject::Create("Camera");
    go->SetTag(Camera::kMainCameraTag);
    go->transform()->SetPosition({0, 20, 0});
    go->transform()->SetEulerAngles({90, 0, 0});
    auto* c = go->AddComponent<Camera>();
    c->orthographic = true;
    c->orthographicSize = 10;
    c->backgroundColor = kBackground;
    return c;
  }
  WorldSprite* WorldBox(const char* name, Vector3 at, Vector2 size, Color c, float height = 0,
                   int order = WorldSprite::kOrderBody) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    auto* s = go->AddComponent<WorldSprite>();
    s->shape = WorldSprite::Shape::Box;
    s->size = size;
    s->color = c;
    s->height = height;
    s->order = order;
    return s;
  }
  WorldSprite* Disc(const char* name, Vector3 at, float r, Color c) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    auto* s = go->AddComponent<WorldSprite>();
    s->radius = r;
    s->color = c;
    return s;
  }
  // The output pixel (top-left origin) of a world point.
  static Vector2 Px(const Camera& c, Vector3 w, int outH) {
    Vector3 s = c.WorldToScreenPoint(w);
    return {s.x, static_cast<float>(outH) - s.y};
  }
  static Color At(SdlRenderer& r, Vector2 p) { return r.ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y)); }
  // The software rasteriser may place edges up to a pixel or two from the exact line: a thin
  // mark counts as drawn when it shows within two pixels of where it belongs.
  static bool NearBy(SdlRenderer& r, Vector2 p, Color want) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (Same(r.ReadPixel(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy), want)) return true;
    return false;
  }
};

TEST_F(WorldViewTest, DrawsFloorBlocksAndBodiesWhereTheCameraSeesThem) {
  auto sdl = SdlRenderer::CreateOffscreen(200, 200);
  ASSERT_TRUE(sdl);
  Camera* cam = TopCamera();
  WorldBox("Floor", {0, 0, 0}, {12, 12}, kFloor, 0, WorldSprite::kOrderFloor);
  WorldBox("Rock", {-3, 0, 3}, {2, 2}, kRock, 1.0f);
  WorldSprite* body = Disc("Body", {3, 0, -3}, 1.0f, kBody);
  body->facingMark = true;
  body->facingColor = Color::white();
  sdl->BeginFrame(Color::black());
  WorldView::Stats st = WorldView::Draw(*sdl);
  sdl->EndFrame();
  EXPECT_EQ(st.sprites, 3);
  EXPECT_EQ(st.culled, 0);
  cam->ClearTargetSize();
  cam->SetTargetSize(200, 200);  // the same mapping as the draw, to find the pixels
  struct Probe {
    const char* what;
    Vector3 world;
    Color want;
  };
  const Probe probes[] = {
      {"floor", {2, 0, 4}, kFloor},
      {"rock top", {-3, 1, 3}, kRock},
      {"body", {3, 0, -3.6f}, kBody},  // behind its centre (the mark points north)
      {"facing mark", {3, 0, -2.4f}, Color::white()},
      {"background past the floor", {8, 0, -8}, kBackground},
  };
  for (const Probe& p : probes) {
    Color got = At(*sdl, Px(*cam, p.world, 200));
    EXPECT_TRUE(NearBy(*sdl, Px(*cam, p.world, 200), p.want)) << p.what << ": got " << Str(got) << " want " << Str(p.want);
  }
}

TEST_F(WorldViewTest, NearerBlocksCoverFartherOnesUnderATiltedCamera) {
  auto sdl = SdlRenderer::CreateOffscreen(200, 200);
  ASSERT_TRUE(sdl);
  // Looking north and down at 35 degrees: a tall block to the south stands in front.
  GameObject* go = GameObject::Create("Camera");
  go->SetTag(Camera::kMainCameraTag);
  Quaternion rot = Quaternion::Euler(35, 0, 0);
  go->transform()->SetPosition(rot * Vector3::back() * 30.0f);
  go->transform()->SetRotation(rot);
  auto* cam = go->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 8;
  const Color farColor{0.2f, 0.2f, 0.9f, 1}, nearColor{0.9f, 0.9f, 0.2f, 1};
  // Made near first, so that only the depth sort can put it on top.
  WorldBox("Near", {0, 0, -1}, {2, 2}, nearColor, 2.0f);
  WorldBox("Far", {0, 0, 2}, {2, 2}, farColor, 1.0f);
  sdl->BeginFrame(Color::black());
  WorldView::Draw(*sdl);
  sdl->EndFrame();
  cam->SetTargetSize(200, 200);
  // The near half of the far block's top lies behind the near block.
  Vector2 p = Px(*cam, {0, 1.0f, 1.2f}, 200);
  Color got = At(*sdl, p);
  EXPECT_FALSE(Same(got, farColor)) << "the far block shows through the near one";
  // Its far half is seen over the near block.
  Vector2 q = Px(*cam, {0, 1.0f, 2.6f}, 200);
  EXPECT_TRUE(Same(At(*sdl, q), farColor)) << Str(At(*sdl, q));
}

TEST_F(WorldViewTest, CullsWhatNoCameraSeesAndDrawsNothingWithoutACamera) {
  CountingRenderer r;
  Disc("Here", {0, 0, 0}, 1, kBody);
  WorldSprite* far = Disc("Far away", {500, 0, 0}, 1, kBody);
  WorldView::Stats none = WorldView::Draw(r);
  EXPECT_EQ(none.sprites, 0);
  EXPECT_EQ(r.rects + r.lines + r.discs, 0) << "no camera: nothing drawn, not even a background";
  TopCamera();
  WorldView::Stats st = WorldView::Draw(r);
  EXPECT_EQ(st.sprites, 1);
  EXPECT_EQ(st.culled, 1);
  EXPECT_EQ(r.clips, 0) << "every clip pushed is popped";
  EXPECT_FALSE(far->IsVisibleToAnyCamera());
  far->transform()->SetPosition({5.0f, 0, 0});
  EXPECT_TRUE(far->IsVisibleToAnyCamera()) << "partly inside the view";
  far->gameObject()->SetActive(false);
  EXPECT_FALSE(far->IsVisibleToAnyCamera()) << "hidden";
}

TEST_F(WorldViewTest, ConvexFillOnOtherBackEndsCoversThePolygonsArea) {
  CountingRenderer r;
  // A right triangle of legs 80 and 60 (area 2400) and a square of side 25 x sqrt(2) turned
  // 45 degrees (area 1250).
  WorldView::FillConvex(r, {{10, 10}, {90, 10}, {10, 70}}, kFloor);
  EXPECT_NEAR(r.area, 2400, 2400 * 0.03);
  r.area = 0;
  const float h = 25;  // half diagonal
  WorldView::FillConvex(r, {{100, 50 - h}, {100 + h, 50}, {100, 50 + h}, {100 - h, 50}}, kFloor);
  EXPECT_NEAR(r.area, 1250, 1250 * 0.05);
  r.area = 0;
  r.rects = 0;
  WorldView::FillConvex(r, {{0, 0}, {10, 10}}, kFloor);
  WorldView::FillConvex(r, {{0, 0}, {10, 0}, {5, 10}}, Color::clear());
  EXPECT_EQ(r.rects, 0) << "degenerate or invisible polygons draw nothing";
}

TEST_F(WorldViewTest, ParticlesAndTrailsAreDrawnThroughTheCamera) {
  CountingRenderer r;
  TopCamera();
  auto* ps = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
  ps->Emit(7);
  ParticleSystem::EmitParams off;
  off.position = Vector3{300, 0, 0};
  ps->Emit(off, 2);
  GameObject* knife = GameObject::Create("Knife");
  auto* tr = knife->AddComponent<TrailRenderer>();
  tr->minVertexDistance = 0.1f;
  for (int i = 0; i < 4; ++i) {
    knife->transform()->SetPosition({static_cast<float>(i), 0, 0});
    tr->Sample(0.01f * static_cast<float>(i));
  }
  WorldView::Stats st = WorldView::Draw(r);
  EXPECT_EQ(st.particles, 7) << "the two far particles lie outside the view";
  EXPECT_EQ(st.trails, 1);
  EXPECT_GE(r.lines, 3);
}

TEST_F(WorldViewTest, InstalledWorldDrawsUnderTheInterfaceAndIntoScreenshots) {
  auto sdl = SdlRenderer::CreateOffscreen(200, 200);
  ASSERT_TRUE(sdl);
  UiSystem::SetRenderer(sdl.get());
  WorldView::Install();  // after the interface: it must still draw first
  EXPECT_TRUE(WorldView::installed());
  EXPECT_TRUE(UiSystem::installed());
  TopCamera();
  WorldBox("Floor", {0, 0, 0}, {40, 40}, kFloor, 0, WorldSprite::kOrderFloor);
  GameObject* canvas = Canvas("Hud");
  GameObject* panel = Box("Panel", canvas, {60, 60}, {0, 0});
  panel->AddComponent<Image>()->color = Color::white();
  ASSERT_TRUE(h.RunFrames(1));
  EXPECT_TRUE(Same(sdl->ReadPixel(100, 100), Color::white())) << "the interface is drawn over the world";
  EXPECT_TRUE(Same(sdl->ReadPixel(10, 10), kFloor)) << "the world is drawn: " << Str(sdl->ReadPixel(10, 10));

  kvtest::TempDir dir;
  ASSERT_TRUE(SaveScreenshot(dir.File("shot.png")));
  SDL_Surface* img = IMG_Load(dir.File("shot.png").c_str());
  ASSERT_NE(img, nullptr);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
  auto* px = static_cast<Uint8*>(rgba->pixels) + 10 * rgba->pitch + 10 * 4;
  EXPECT_TRUE(Same(Color(px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f), kFloor)) << "the picture shows the world";
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(img);
  WorldView::Uninstall();
  UiSystem::SetRenderer(nullptr);
}

}  // namespace

namespace {
// Many small discs go out in one call, in drawing order; those off screen are culled by their
// bounds, which follow the object when it moves.
TEST_F(WorldViewTest, BatchedDiscsAreDrawnInOneCallAndCulledByTheirBounds) {
  TopCamera();
  std::vector<WorldSprite*> gems;
  for (int i = 0; i < 50; ++i) {
    WorldSprite* g = Disc("Gem", {static_cast<float>(i % 10) - 5, 0, static_cast<float>(i / 10) - 2}, 0.2f, kBody);
    g->batched = true;
    g->order = WorldSprite::kOrderGround;
    gems.push_back(g);
  }
  WorldSprite* far = Disc("Far", {500, 0, 0}, 0.2f, kBody);
  far->batched = true;
  CountingRenderer r;
  WorldView::Stats st = WorldView::Draw(r);
  EXPECT_EQ(st.sprites, 50);
  EXPECT_EQ(st.culled, 1);
  EXPECT_EQ(st.batches, 1);
  EXPECT_EQ(r.discCalls, 1);
  ASSERT_EQ(r.batched.size(), 100u);  // a rim and a body each
  // Rim first, larger and darker, then the body over it, at the object's place on screen.
  EXPECT_GT(r.batched[0].radius, r.batched[1].radius);
  EXPECT_EQ(r.batched[0].center, r.batched[1].center);
  EXPECT_TRUE(Same(r.batched[1].color, kBody));
  // Moved into view: the cached bounds follow.
  far->transform()->SetPosition({0, 0, 3});
  st = WorldView::Draw(r);
  EXPECT_EQ(st.culled, 0);
  EXPECT_EQ(r.batched.size(), 102u);
  EXPECT_TRUE(far->bounds().Contains({0, 0.01f, 3}));
  // A body between two groups of batched discs splits the batch (drawing order is kept).
  WorldSprite* body = Disc("Body", {0, 0, 0}, 0.5f, kRock);
  body->order = WorldSprite::kOrderGround;
  far->order = WorldSprite::kOrderBody;
  r = CountingRenderer{};
  st = WorldView::Draw(r);
  EXPECT_EQ(st.batches, 2);
  // Disabled and destroyed discs leave the view's list.
  gems[0]->SetEnabled(false);
  Object::DestroyImmediate(gems[1]->gameObject());
  st = WorldView::Draw(r);
  EXPECT_EQ(st.sprites, 50);
}

// World sprites drawn as their pictures (the shipped picture table): one rasterisation per
// picture and size however the picture turns, many gems in one draw, the shape for a name
// without a picture, and the picture turned by the angle the world gives it.
class WorldPicturesTest : public WorldViewTest {
 protected:
  void SetUp() override {
    oldRoot_ = Resources::Root();
    Resources::SetRoot(std::string(KV_SOURCE_DIR) + "/assets");
  }
  void TearDown() override {
    EmojiFont::SetDisabledForTesting(false);
    Resources::SetRoot(oldRoot_);
  }
  WorldSprite* Picture(const char* name, Vector3 at, float r, const std::string& picture) {
    WorldSprite* s = Disc(name, at, r, kBody);
    s->sprite = picture;
    return s;
  }
  static WorldView::Stats PictureFrame(IRenderer& r) {
    r.BeginFrame(Color::black());
    WorldView::Stats st = WorldView::Draw(r);
    r.EndFrame();
    return st;
  }
  std::string oldRoot_;
};

TEST_F(WorldPicturesTest, APictureIsRasterisedOncePerSizeHoweverItTurns) {
  if (!EmojiFont::Available()) GTEST_SKIP() << "colour emoji font not installed";
  auto sdl = SdlRenderer::CreateOffscreen(200, 200);
  ASSERT_TRUE(sdl);
  TopCamera();
  WorldSprite* axe = Picture("Thrown", {-3, 0, 0}, 1.0f, "Bullet_Hatchet");
  axe->spriteTurns = true;
  WorldSprite* hero = Picture("Hero", {3, 0, 0}, 1.0f, "Hero_Ninja");
  hero->facingMark = true;
  const int start = RasterizedPictureCount();
  for (int f = 0; f < 40; ++f) {
    axe->spriteAngle = static_cast<float>(f) * 37.0f;  // a new angle every frame
    hero->transform()->SetEulerAngles({0, static_cast<float>(f) * 20.0f, 0});
    WorldView::Stats st = PictureFrame(*sdl);
    ASSERT_EQ(st.pictures, 2) << "frame " << f;
  }
  EXPECT_EQ(RasterizedPictureCount() - start, 2) << "one picture each, made on the first frame";
  EXPECT_EQ(sdl->CachedPictureCount(), 2u);
  // Twice the size is a new raster size: made once more, then kept.
  axe->transform()->SetLocalScale({2, 2, 2});
  for (int f = 0; f < 5; ++f) PictureFrame(*sdl);
  EXPECT_EQ(RasterizedPictureCount() - start, 3);
}

TEST_F(WorldPicturesTest, BatchedGemsAreOneDrawPerPictureAndTheirDiscsWithoutIt) {
  NullRenderer null(200, 200);
  null.drawsPictures = true;
  TopCamera();
  for (int i = 0; i < 30; ++i) {
    WorldSprite* g = Picture("Gem", {static_cast<float>(i % 6) - 3, 0, static_cast<float>(i / 6) - 3}, 0.12f,
                          i % 3 == 0 ? "ExpGem_Big" : "ExpGem_Small");
    g->batched = true;
    g->order = WorldSprite::kOrderGround;
  }
  WorldView::Stats st = PictureFrame(null);
  EXPECT_EQ(st.pictures, 30);
  EXPECT_EQ(st.pictureCalls, 2) << "one per name";
  EXPECT_EQ(null.pictures, 30);
  EXPECT_EQ(st.batches, 0) << "no disc drawn";
  EXPECT_EQ(null.pictureNames, (std::vector<std::string>{"ExpGem_Big", "ExpGem_Small"}));

  // A back end without pictures gets the discs (rim and body) in one batch, as before.
  NullRenderer plain(200, 200);
  st = PictureFrame(plain);
  EXPECT_EQ(st.pictures, 0);
  EXPECT_EQ(st.batches, 1);
  EXPECT_EQ(plain.discs, 60);
}

TEST_F(WorldPicturesTest, WithoutTheFontOrTheNameTheShapeIsDrawn) {
  auto sdl = SdlRenderer::CreateOffscreen(200, 200);
  ASSERT_TRUE(sdl);
  Camera* cam = TopCamera();
  Picture("Known", {-4, 0, 0}, 2.0f, "Hero_Ninja");
  Picture("Unknown", {4, 0, 0}, 2.0f, "zz_no_such_picture");
  cam->SetTargetSize(200, 200);
  auto px = [&](Vector3 w) {
    Vector3 s = cam->WorldToScreenPoint(w);
    return sdl->ReadPixel(static_cast<int>(s.x), static_cast<int>(200 - s.y));
  };
  auto isBody = [](Color c) { return Same(c, kBody); };
  WorldView::Stats st = PictureFrame(*sdl);
  // The unknown name is its red disc; the known one is not (when the font is there).
  EXPECT_TRUE(isBody(px({4, 0, -1})));
  if (EmojiFont::Available()) {
    EXPECT_EQ(st.pictures, 1);
    EXPECT_FALSE(isBody(px({-4, 0, -1})));
  }
  EmojiFont::SetDisabledForTesting(true);
  auto plain = SdlRenderer::CreateOffscreen(200, 200);
  ASSERT_TRUE(plain);
  sdl = std::move(plain);
  st = PictureFrame(*sdl);
  EXPECT_EQ(st.pictures, 0);
  EXPECT_TRUE(isBody(px({-4, 0, -1})));
  EXPECT_TRUE(isBody(px({4, 0, -1})));
}

TEST_F(WorldPicturesTest, ATurningPictureFollowsItsAngleAndAStandingOneStaysUpright) {
  if (!EmojiFont::Available()) GTEST_SKIP() << "colour emoji font not installed";
  // The trident points up its picture: turned 90 degrees (east, seen from above) it points to
  // the right of the screen.
  auto sdl = SdlRenderer::CreateOffscreen(200, 200);
  ASSERT_TRUE(sdl);
  Camera* cam = TopCamera();
  WorldSprite* t = Picture("Trident", {0, 0, 0}, 3.0f, "Bullet_Trident");
  t->spriteTurns = true;
  cam->SetTargetSize(200, 200);
  // Ink (not the background) along a line through the centre.
  auto ink = [&](bool across) {
    int n = 0;
    for (int d = -36; d <= 36; ++d) {
      Color c = across ? sdl->ReadPixel(100 + d, 100) : sdl->ReadPixel(100, 100 + d);
      n += std::fabs(c.r - kBackground.r) + std::fabs(c.g - kBackground.g) + std::fabs(c.b - kBackground.b) > 0.3f;
    }
    return n;
  };
  PictureFrame(*sdl);
  const int upright = ink(false), flatUpright = ink(true);
  t->spriteAngle = 90;
  PictureFrame(*sdl);
  const int turned = ink(true), flatTurned = ink(false);
  EXPECT_GT(upright, flatUpright + 10) << "a trident is long along its shaft";
  EXPECT_GT(turned, flatTurned + 10) << "turned, its shaft lies across the screen";
  // Without spriteTurns the angle leaves it standing.
  t->spriteTurns = false;
  PictureFrame(*sdl);
  EXPECT_GT(ink(false), ink(true) + 10);
}

}  // namespace
