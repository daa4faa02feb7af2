#pragma once
// Checks of screenshots against what the screen must show, for the picture tests.
//
//   kvtest::ShotFolder shots;                 // a folder of this test's own
//   std::string en = shots.Take("modes_en");  // fails the test when no picture can be made
//   EXPECT_GT(kvtest::InkOfText("UIGameModes/BtnIO/Text", shots, settle), 50);
//
// InkOfText says whether a text is on the picture: the pixels of its rectangle that change when
// the text alone is taken away. Background, frames and icons stay and cancel out, so a count
// above a few dozen is that text's own glyphs. Together with the text's content (TextOf) it
// checks that the picture reads what it must.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextEngine.h"
#include "platform/ui/UiTestTools.h"

namespace kvtest {

// The pictures of the running test: "<suite>.<test>-<pid>" under the system's temporary folder
// (removed with the object), or under KV_SHOTS_DIR when that is set (kept, for a look by eye).
// Tests that run at the same time never share a folder.
class ShotFolder {
 public:
  ShotFolder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "shots";
    for (char& c : name)
      if (c == '/') c = '_';
    const char* keep = std::getenv("KV_SHOTS_DIR");
    keep_ = keep && *keep;
    dir_ = std::filesystem::path(keep_ ? keep : std::filesystem::temp_directory_path().string()) /
           (name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  ~ShotFolder() {
    std::error_code ec;
    if (!keep_) std::filesystem::remove_all(dir_, ec);
  }
  ShotFolder(const ShotFolder&) = delete;
  ShotFolder& operator=(const ShotFolder&) = delete;

  std::string File(const std::string& name) const { return (dir_ / (name + ".png")).string(); }
  // A picture of the screen as it is; empty (and a test failure) when none can be made. The
  // pictures need the fonts that scripts/setup installs: without them they fail, never skip.
  std::string Take(const std::string& name) {
    if (!eng::FontLibrary::Instance().Available()) {
      ADD_FAILURE() << "no fonts installed (scripts/setup installs them): the picture " << name << " cannot be checked";
      return {};
    }
    const std::string file = File(name);
    if (!eng::uitest::Screenshot(file)) {
      ADD_FAILURE() << "the picture " << file << " could not be written";
      return {};
    }
    return file;
  }

 private:
  std::filesystem::path dir_;
  bool keep_ = false;
};

// Pixels inside `rect` (screen pixels, y up) that differ clearly between two pictures of one
// size; -1 when either cannot be read.
inline int DifferingPixels(const std::string& a, const std::string& b, eng::Rect rect) {
  SDL_Surface* la = IMG_Load(a.c_str());
  SDL_Surface* lb = IMG_Load(b.c_str());
  if (!la || !lb) {
    if (la) SDL_FreeSurface(la);
    if (lb) SDL_FreeSurface(lb);
    return -1;
  }
  SDL_Surface* sa = SDL_ConvertSurfaceFormat(la, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_Surface* sb = SDL_ConvertSurfaceFormat(lb, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(la);
  SDL_FreeSurface(lb);
  int n = -1;
  if (sa && sb && sa->w == sb->w && sa->h == sb->h) {
    n = 0;
    const int y0 = std::max(0, static_cast<int>(sa->h - rect.yMax())), y1 = std::min(sa->h, static_cast<int>(sa->h - rect.y));
    const int x0 = std::max(0, static_cast<int>(rect.x)), x1 = std::min(sa->w, static_cast<int>(rect.xMax()));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Uint8* p = static_cast<const Uint8*>(sa->pixels) + y * sa->pitch + x * 4;
        const Uint8* q = static_cast<const Uint8*>(sb->pixels) + y * sb->pitch + x * 4;
        n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
      }
  }
  if (sa) SDL_FreeSurface(sa);
  if (sb) SDL_FreeSurface(sb);
  return n;
}

// The rectangle of an interface object in screen pixels (y up); empty when it is not found.
inline eng::Rect ScreenRectOf(const std::string& path) {
  eng::GameObject* go = eng::uitest::Find(path);
  return go ? eng::RectTransform::Of(go)->WorldRect() : eng::Rect{};
}

// The glyphs a text puts on the screen: the pixels of its rectangle that change when its text
// is blanked (the Text on the object or the first one below it). A picture draws the interface
// as it is, so no frame is needed between the two (a frame could let a screen write its text
// again); `settle`, when given, runs between them all the same. 0 when the text is not on the
// screen, -1 when there is no text.
inline int InkOfText(eng::Text* text, ShotFolder& shots, const std::function<void()>& settle) {
  if (!text) return -1;
  std::string name = text->gameObject()->name();
  const std::string with = shots.Take(name + "_with");
  const std::string kept = text->text();
  text->SetText("");
  if (settle) settle();
  const std::string without = shots.Take(name + "_without");
  text->SetText(kept);
  if (settle) settle();
  if (with.empty() || without.empty()) return -1;
  return DifferingPixels(with, without, eng::RectTransform::Of(text->gameObject())->WorldRect());
}
inline int InkOfText(const std::string& path, ShotFolder& shots, const std::function<void()>& settle) {
  eng::GameObject* go = eng::uitest::Find(path);
  eng::Text* text = go ? go->GetComponent<eng::Text>() : nullptr;
  if (go && !text) text = go->GetComponentInChildren<eng::Text>(true);
  return InkOfText(text, shots, settle);
}

// The same for a whole object (an image, a bar): the pixels of its rectangle that change when it
// is hidden. -1 when there is no such object.
inline int InkOfObject(eng::GameObject* go, ShotFolder& shots, const std::function<void()>& settle) {
  if (!go) return -1;
  const std::string name = go->name();
  const std::string with = shots.Take(name + "_shown");
  const bool active = go->activeSelf();
  go->SetActive(false);
  if (settle) settle();
  const std::string without = shots.Take(name + "_hidden");
  go->SetActive(active);
  if (settle) settle();
  if (with.empty() || without.empty()) return -1;
  return DifferingPixels(with, without, eng::RectTransform::Of(go)->WorldRect());
}
inline int InkOfObject(const std::string& path, ShotFolder& shots, const std::function<void()>& settle) {
  return InkOfObject(eng::uitest::Find(path), shots, settle);
}

}  // namespace kvtest
