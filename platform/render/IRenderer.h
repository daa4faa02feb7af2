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
  void PushClip(const Rect&) override { ++clipDepth; }
  void PopClip() override { if (clipDepth > 0) --clipDepth; }
  bool SavePng(const std::string&) override { return false; }

  int frames = 0;     // BeginFrame calls
  int calls = 0;      // draw calls since the last BeginFrame
  int discs = 0;      // discs drawn through FillDiscs (all frames)
  int clipDepth = 0;

 private:
  int width_, height_;
};

}  // namespace eng
