#pragma once
// The SDL back end of the renderer seam: a resizable window, or an offscreen software surface
// whose frames can be written as PNG files. Sprites come from the sprite lookup
// (platform/ui/Sprites.h); names without a file are drawn as their emoji pictures at the size
// drawn (PictureTextures.h), or as generated placeholders.
#include <memory>
#include <string>

#include "platform/render/IRenderer.h"

struct SDL_Window;
struct SDL_Renderer;

namespace eng {

class SdlRenderer final : public IRenderer {
 public:
  // A resizable window in portrait phone shape, placed inside the display's usable area (see
  // WindowFit.h), the remembered inside size when given (0: none) and still fitting; null
  // (error logged) when no video device can be opened.
  static std::unique_ptr<SdlRenderer> CreateWindowed(const std::string& title, int rememberedWidth = 0,
                                                     int rememberedHeight = 0);
  // The window's inside in screen coordinates (what to remember for the next start); zeros
  // for an offscreen picture.
  void WindowSize(int& width, int& height) const;
  static constexpr int kMinWindowWidth = 270, kMinWindowHeight = 480;
  static constexpr int kAssumedTitleBar = 32;  // pixels
  // An offscreen picture of that size, drawn by the software renderer; null on failure.
  static std::unique_ptr<SdlRenderer> CreateOffscreen(int width = 540, int height = 960);
  ~SdlRenderer() override;

  bool IsWindow() const;
  SDL_Window* window() const;
  SDL_Renderer* sdlRenderer() const;
  // Offscreen: a new picture size. Window: re-reads the output size after the window changed.
  void Resize(int width, int height);

  int Width() const override;
  int Height() const override;
  void BeginFrame(Color clear) override;
  void EndFrame() override;
  void FillRect(const Rect& r, Color c) override;
  void FillRoundedRect(const Rect& r, float radius, Color c) override;
  void DrawSprite(const Rect& r, const SpriteDraw& s) override;
  void DrawText(const Rect& r, const TextLayout& layout, TextAnchor alignment) override;
  void DrawLine(Vector2 a, Vector2 b, Color c, float width) override;
  void FillDisc(Vector2 center, float radius, Color c) override;
  // All the discs in one geometry call.
  void FillDiscs(const DiscDraw* discs, size_t count) override;
  // Every place as a textured quad of one geometry call (the texture's own colour and alpha
  // modulation reset, the tint on the vertices).
  bool DrawPictures(const std::string& name, const PictureDraw* draws, size_t count) override;
  void PushClip(const Rect& r) override;
  void PopClip() override;
  // Writes what has been drawn so far (offscreen: the last frame). For a window call it before
  // EndFrame, or use QueueScreenshot.
  bool SavePng(const std::string& path) override;
  // Window: the next EndFrame writes its frame to `path` just before showing it.
  void QueueScreenshot(const std::string& path);

  // The colour of one output pixel of what has been drawn (tests).
  Color ReadPixel(int x, int y);
  // Cached textures (sprites, text runs), for tests of the caches.
  size_t CachedSpriteCount() const;
  size_t CachedTextCount() const;
  // Picture textures held, one per sprite and raster size (PictureTextures.h).
  size_t CachedPictureCount() const;

  struct Impl;

 private:
  explicit SdlRenderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
