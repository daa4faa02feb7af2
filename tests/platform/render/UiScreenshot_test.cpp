/*
 * Checks saved pictures by reading their pixels back, and checks which paths a picture may be
 * written to. The first test lays out a canvas, saves it, loads the PNG with SDL_image and counts
 * differing pixels where each box's world rectangle falls in the picture. The second puts nodes of
 * several kinds in a temporary folder and tries to save over them, then installs a series of
 * shots. The last one covers command-line parsing and needs no screen.
 */
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/render/Screenshots.h"
#include "platform/render/SdlRenderer.h"
#include "platform/ui/UiFixture.h"

using namespace eng;

namespace uitests {
namespace {

class UiScreenshot : public UiFixture {};

// Counts pixels of a PNG inside a rectangle (y down) that differ from the background.
int InkIn(SDL_Surface* s, Rect r, Color bg) {
  int n = 0;
  // RGBA32 means the byte order R, G, B, A on every platform, so p[0] to p[2] are right whatever
  // format the PNG was loaded in.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) {
      // A rectangle may reach past the picture; the part outside is not counted.
      if (x < 0 || y < 0 || x >= rgba->w || y >= rgba->h) continue;
      // Rows are pitch bytes apart, which can be more than four times the width.
      auto* p = static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
      // The three channel differences are added up: 10 in each gives 30 and is ignored, 14 in each
      // gives 42 and counts. Alpha plays no part.
      int d = std::abs(p[0] - bg.R8()) + std::abs(p[1] - bg.G8()) + std::abs(p[2] - bg.B8());
      if (d > 40) ++n;
    }
  SDL_FreeSurface(rgba);
  return n;
}

TEST_F(UiScreenshot, SmallScreenWithThreeScriptsAndAFilledBar) {
  if (!FontLibrary::Instance().Available()) GTEST_SKIP() << "no fonts installed";
  Input::SetScreenSize(360, 640);
  UiSystem::SetClearColor(Color::black());
  GameObject* canvas = Canvas("Canvas", 0, {360, 640});
  GameObject* title = Box("Title", canvas, {340, 60}, {0, 250});
  auto* t = title->AddComponent<Text>();
  t->SetText("Arena <color=#FFD200>Gold</color>");
  t->markup = true;
  t->fontSize = 36;
  t->color = Color::white();
  t->alignment = TextAnchor::MiddleCenter;
  title->AddComponent<Outline>();
  GameObject* zh = Box("Chinese", canvas, {340, 50}, {0, 170});
  auto* tz = zh->AddComponent<Text>();
  tz->SetText("每日任务");
  tz->fontSize = 32;
  tz->color = Color::white();
  tz->alignment = TextAnchor::MiddleCenter;
  GameObject* th = Box("Thai", canvas, {340, 60}, {0, 100});
  auto* tt = th->AddComponent<Text>();
  tt->SetText("ภารกิจประจำวัน");
  tt->fontSize = 32;
  tt->color = Color::white();
  tt->alignment = TextAnchor::MiddleCenter;
  GameObject* barBg = Box("Bar", canvas, {300, 30}, {0, -50});
  barBg->AddComponent<Image>()->color = Color(0.3f, 0.3f, 0.3f, 1);
  GameObject* fill = CreateUiObject("Fill", barBg);
  RectTransform::Of(fill)->Stretch();
  auto* fi = fill->AddComponent<Image>();
  fi->color = Color(0.64f, 0.99f, 0.15f, 1);
  fi->type = ImageType::Filled;
  fi->fillMethod = FillMethod::Horizontal;
  fi->SetFillAmount(0.6f);
  GameObject* icon = Box("Icon", canvas, {96, 96}, {0, -180});
  icon->AddComponent<Image>()->sprite = "Icons/coin_missing";  // a placeholder

  // The process id keeps test runs at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("kv_shot_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string file = (dir / "screen.png").string();
  ASSERT_TRUE(uitest::Screenshot(file));
  SDL_Surface* s = IMG_Load(file.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 360);
  EXPECT_EQ(s->h, 640);
  auto px = [](const char* path) {
    Rect w = RectTransform::Of(uitest::Find(path))->WorldRect();
    // World rectangles count y upwards and the picture counts rows downwards, so the top edge
    // becomes the first row: a yMax of 285 on the 640 high screen gives row 355.
    return Rect{w.x, 640 - w.yMax(), w.width, w.height};
  };
  Color bg = Color::black();
  EXPECT_GT(InkIn(s, px("Canvas/Title"), bg), 100);
  EXPECT_GT(InkIn(s, px("Canvas/Chinese"), bg), 100);
  EXPECT_GT(InkIn(s, px("Canvas/Thai"), bg), 100);
  // The placeholder has to cover over half of its square, 4608 pixels, while a line of text needs
  // only some ink.
  EXPECT_GT(InkIn(s, px("Canvas/Icon"), bg), 96 * 96 / 2);
  // The filled part is green, the rest of the bar grey: compare the two ends.
  Rect bar = px("Canvas/Bar");
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  auto at = [&](float x, float y) {
    auto* p = static_cast<Uint8*>(rgba->pixels) + static_cast<int>(y) * rgba->pitch + static_cast<int>(x) * 4;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // The fill ends at 60 % of the width, so samples at 30 % and 90 % lie well to either side of its
  // edge.
  auto left = at(bar.x + bar.width * 0.3f, bar.center().y);
  auto right = at(bar.x + bar.width * 0.9f, bar.center().y);
  // Green is 0.99 of 255, about 252, in the fill and 0.3 of 255, about 76, in the bare bar; 200
  // and 100 leave room for rounding.
  EXPECT_GT(left[1], 200);
  EXPECT_LT(right[1], 100);
  // Nothing was drawn in an empty strip of the screen.
  EXPECT_EQ(InkIn(s, {0, 600, 360, 40}, bg), 0);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(s);
  // The copy has to be made before the folder is removed.
  if (const char* keep = std::getenv("KV_KEEP_SCREENSHOT")) std::filesystem::copy_file(file, keep, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove_all(dir);
}

// A picture replaces a regular file and nothing else (renaming over a device, a folder, a pipe or
// a link would replace the node itself), and no folder is made for it; the series' own folder is
// made, never the folders above it.
TEST_F(UiScreenshot, OnlyARegularFileIsReplacedAndNoFolderIsMadeAboveTheOneNamed) {
  namespace fs = std::filesystem;
  Input::SetScreenSize(64, 64);
  Canvas("Canvas", 0, {64, 64});
  char tmpl[] = "/tmp/kv_shotpath_XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  fs::create_directory(dir / "folder");
  // Nothing reads from this pipe, so an ordinary open for writing would block the test instead of
  // failing.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  { std::ofstream(dir / "target") << "precious"; }
  // The link leads to a regular file: a save that followed it would overwrite "precious".
  fs::create_symlink(dir / "target", dir / "link");
  struct Case {
    const char* name;
    fs::file_type type;
  } refused[] = {{"folder", fs::file_type::directory}, {"pipe", fs::file_type::fifo}, {"link", fs::file_type::symlink}};
  for (const Case& c : refused) {
    EXPECT_FALSE(SaveScreenshot((dir / c.name).string())) << c.name;
    // symlink_status looks at the node itself; status would follow the link and report the regular
    // file behind it.
    EXPECT_EQ(fs::symlink_status(dir / c.name).type(), c.type) << c.name;
  }
  std::ifstream target(dir / "target");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "precious");
  EXPECT_FALSE(SaveScreenshot((dir / "missing/deeper/shot.png").string()));
  EXPECT_FALSE(fs::exists(dir / "missing"));

  { std::ofstream(dir / "old.png") << "an old picture"; }
  EXPECT_TRUE(SaveScreenshot((dir / "old.png").string()));
  // The old content is 14 bytes long, so a size over 100 shows that it was replaced.
  EXPECT_GT(fs::file_size(dir / "old.png"), 100u);

  ScreenshotOptions series;
  series.everySeconds = 1;
  // The parent "above" does not exist, so Install may create neither folder. The second series
  // sits directly in the existing folder, and there "shots" is made.
  series.everyDir = (dir / "above/shots").string();
  series.f12Dir = series.everyDir;
  Screenshots::Install(series);
  EXPECT_FALSE(fs::exists(dir / "above"));
  series.everyDir = series.f12Dir = (dir / "shots").string();
  Screenshots::Install(series);
  EXPECT_TRUE(fs::is_directory(dir / "shots"));
  // The series is removed before the folder it was set up to write into.
  Screenshots::Uninstall();
  fs::remove_all(dir);
}

TEST(ScreenshotArgs, ParsesTheOptions) {
  const char* argv[] = {"game", "--screenshot", "out.png", "--screenshot-every", "2.5", "shots", "--other"};
  int argc = 7;
  ScreenshotOptions o;
  std::string err;
  // The index goes in at the option and comes out at the last argument used: from 3 the parser
  // takes "2.5" and "shots" and leaves 5, ready for a loop's own increment.
  int i = 1;
  EXPECT_TRUE(ParseScreenshotArg(i, argc, const_cast<char**>(argv), o, &err));
  EXPECT_EQ(o.file, "out.png");
  i = 3;
  EXPECT_TRUE(ParseScreenshotArg(i, argc, const_cast<char**>(argv), o, &err));
  EXPECT_EQ(o.everySeconds, 2.5);
  EXPECT_EQ(o.everyDir, "shots");
  EXPECT_EQ(i, 5);
  i = 6;
  // False with no error text means that the option belongs to someone else, so the caller can
  // offer it elsewhere.
  EXPECT_FALSE(ParseScreenshotArg(i, argc, const_cast<char**>(argv), o, &err));
  EXPECT_TRUE(err.empty());
  const char* bad[] = {"game", "--screenshot-every", "soon", "dir"};
  i = 1;
  // True with an error text means that the option was recognised but its value is wrong: "soon" is
  // not a number.
  EXPECT_TRUE(ParseScreenshotArg(i, 4, const_cast<char**>(bad), o, &err));
  EXPECT_FALSE(err.empty());
}

}  // namespace
}  // namespace uitests
