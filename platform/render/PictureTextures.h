#pragma once
// Textures of sprite pictures (platform/ui/Emoji.h) for one SDL renderer: per sprite name and
// raster size (PictureRasterSize of the drawn width and height). A picture drawn at a size is
// rasterised once, on its first draw at that size, and kept while it is drawn; a size unused
// for kKeepFrames frames is dropped. Textures scale linearly, so a picture drawn a little
// smaller than its raster size stays smooth.
//
// Drawing a picture by name (any drawer on the SDL back end, the world included):
//   IRenderer::DrawSprite(rect, SpriteDraw{name, tint}) with rect in output pixels; the colour
//   multiplies the picture (white keeps it). Batched drawers inside SdlRenderer can take the
//   texture itself from Get() and put it on SDL_RenderGeometry vertices.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

class PictureTextures {
 public:
  static constexpr int kKeepFrames = 600;

  struct Sized {
    SDL_Texture* tex = nullptr;  // owned by the cache; valid until the next EndFrame drops it
    int w = 0, h = 0;            // texture pixels
  };

  PictureTextures() = default;
  ~PictureTextures();
  PictureTextures(const PictureTextures&) = delete;
  PictureTextures& operator=(const PictureTextures&) = delete;

  // The picture of sprite `name` for a rectangle of `width` x `height` output pixels, made with
  // `ren` on first use. A null texture when the name has no picture or it cannot be drawn
  // (that answer is kept too, so a failing name is not tried every frame).
  Sized Get(SDL_Renderer* ren, const std::string& name, float width, float height);
  // Counts a frame and drops sizes unused for kKeepFrames frames.
  void EndFrame();
  // Drops every texture (call before the renderer that made them is destroyed).
  void Clear();
  // Textures held.
  size_t size() const;

 private:
  struct Entry {
    int w = 0, h = 0;
    SDL_Texture* tex = nullptr;
    int lastFrame = 0;
  };
  struct Set {
    bool known = false;  // the table has the name
    std::vector<Entry> sizes;
  };
  std::unordered_map<std::string, Set> sets_;
  int frame_ = 0;
};

}  // namespace eng
