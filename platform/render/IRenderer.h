#pragma once
// The renderer seam: what the interface and the world view draw with. Coordinates are pixels
// of the output, origin at the top-left, y down. A null back end draws nothing (headless runs
// and tests); the SDL back end (SdlRenderer.h) draws to a window or an offscreen surface.
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/ui/TextEngine.h"

namespace eng {

// How an image fills its rectangle.
enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
// Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial90 0 bottom-left,
// 1 top-left, 2 top-right, 3 bottom-right; Radial180 0 bottom, 1 left, 2 top, 3 right;
// Radial360 0 bottom, 1 right, 2 top, 3 left.

struct SpriteDraw {
  std::string sprite;  // name for the sprite lookup; empty draws a plain tinted rectangle
  Color color = Color::white();
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  float fillAmount = 1;
  bool fillClockwise = true;
  bool preserveAspect = false;
  float pixelScale = 1;  // output pixels per sprite pixel for sliced borders and tiles
};

// One filled disc of a batch (output pixels).
struct DiscDraw {
  Vector2 center;
  float radius = 0;
  Color color;
};

// One place of a picture drawn by DrawPictures (output pixels): a square of `size` centred on
// `center` (a picture that is not square fits inside it), turned `angle` degrees clockwise, its
// colours multiplied by `tint`.
struct PictureDraw {
  Vector2 center;
  float size = 0;
  float angle = 0;
  Color tint = Color::white();
};

class IRenderer {
 public:
  virtual ~IRenderer() = default;
  // Output size in pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void BeginFrame(Color clear) = 0;
  // Shows the frame (window) or keeps it for SavePng (offscreen).
  virtual void EndFrame() = 0;

  virtual void FillRect(const Rect& r, Color c) = 0;
  virtual void FillRoundedRect(const Rect& r, float radius, Color c) = 0;
  virtual void DrawSprite(const Rect& r, const SpriteDraw& s) = 0;
  // A laid-out text (laid out at output pixel size) placed in `r` with `alignment`.
  virtual void DrawText(const Rect& r, const TextLayout& layout, TextAnchor alignment) = 0;
  virtual void DrawLine(Vector2 a, Vector2 b, Color c, float width) = 0;
  virtual void FillDisc(Vector2 center, float radius, Color c) = 0;
  // Many discs at once, drawn in order (later ones over earlier ones). Back ends draw them in
  // one go; the default draws them one by one.
  virtual void FillDiscs(const DiscDraw* discs, size_t count) {
    for (size_t i = 0; i < count; ++i) FillDisc(discs[i].center, discs[i].radius, discs[i].color);
  }
  // The picture of sprite `name` (its PNG, or its emoji picture) at every place of `draws`, from
  // one texture in one go; the picture is made at the largest size asked (once per raster size)
  // and scaled down for the smaller places. False when this back end has no picture for the name
  // (a placeholder name, no emoji font): then nothing is drawn and the caller draws a stand-in.
  // With no places it only answers whether it has the name's picture. The default has none.
  virtual bool DrawPictures(const std::string& name, const PictureDraw* draws, size_t count) {
    (void)name;
    (void)draws;
    (void)count;
    return false;
  }
  // Clip rectangles nest: each push intersects with the current one.
  virtual void PushClip(const Rect& r) = 0;
  virtual void PopClip() = 0;
  // Writes the last frame as a PNG; false (and a logged error) when it cannot.
  virtual bool SavePng(const std::string& path) = 0;
};

// Draws nothing; counts what it was asked so headless tests can see that drawing ran.
class NullRenderer final : public IRenderer {
 public:
  NullRenderer(int width = 540, int height = 960) : width_(width), height_(height) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetSize(int width, int height) { width_ = width; height_ = height; }
  void BeginFrame(Color) override { ++frames; calls = 0; }
  void EndFrame() override {}
  void FillRect(const Rect&, Color) override { ++calls; }
  void FillRoundedRect(const Rect&, float, Color) override { ++calls; }
  void DrawSprite(const Rect&, const SpriteDraw&) override { ++calls; }
  void DrawText(const Rect&, const TextLayout&, TextAnchor) override { ++calls; }
  void DrawLine(Vector2, Vector2, Color, float) override { ++calls; }
  void FillDisc(Vector2, float, Color) override { ++calls; }
  void FillDiscs(const DiscDraw*, size_t n) override {
    ++calls;
    discs += static_cast<int>(n);
  }
  // With `drawsPictures` set, every name has a picture: the calls are counted and the names kept
  // (tests of what the world view asks for).
  bool DrawPictures(const std::string& name, const PictureDraw*, size_t n) override {
    if (!drawsPictures) return false;
    if (n == 0) return true;
    ++calls;
    pictures += static_cast<int>(n);
    pictureNames.push_back(name);
    return true;
  }
  void PushClip(const Rect&) override { ++clipDepth; }
  void PopClip() override { if (clipDepth > 0) --clipDepth; }
  bool SavePng(const std::string&) override { return false; }

  int frames = 0;     // BeginFrame calls
  int calls = 0;      // draw calls since the last BeginFrame
  int discs = 0;      // discs drawn through FillDiscs (all frames)
  int clipDepth = 0;
  bool drawsPictures = false;
  int pictures = 0;                       // places drawn through DrawPictures (all frames)
  std::vector<std::string> pictureNames;  // the name of every DrawPictures call (all frames)

 private:
  int width_, height_;
};

}  // namespace eng
