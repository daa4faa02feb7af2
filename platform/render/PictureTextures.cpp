/*
 * Caches rasterised sprite pictures as SDL textures, first by name and then by pixel size. Get
 * finds or makes an entry and stamps it with the frame count, EndFrame advances that count and
 * destroys entries with old stamps, and Clear empties the whole cache.
 */
#include "platform/render/PictureTextures.h"

#include <SDL.h>

#include <algorithm>

#include "platform/ui/Emoji.h"

namespace eng {

PictureTextures::~PictureTextures() { Clear(); }

PictureTextures::Sized PictureTextures::Get(SDL_Renderer* ren, const std::string& name, float width, float height) {
  auto it = sets_.find(name);
  if (it == sets_.end()) {
    Set set;
    // Looked up once per name; a name without a picture keeps its answer until Clear empties the
    // map.
    set.known = FindSpritePicture(name);
    it = sets_.emplace(name, std::move(set)).first;
  }
  Set& set = it->second;
  if (!set.known || !ren) return {};
  int w = PictureRasterSize(width), h = PictureRasterSize(height);
  for (Entry& e : set.sizes) {
    if (e.w == w && e.h == h) {
      e.lastFrame = frame_;
      return {e.tex, e.w, e.h};
    }
  }
  Entry e;
  e.w = w;
  e.h = h;
  e.lastFrame = frame_;
  EmojiPicture picture;
  if (FindSpritePicture(name, &picture)) {
    if (SDL_Surface* s = RasterizePicture(picture, w, h)) {
      e.tex = SDL_CreateTextureFromSurface(ren, s);
      SDL_FreeSurface(s);
      if (e.tex) {
        SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.tex, SDL_ScaleModeLinear);
      }
    }
  }
  // A null texture ages out like the others, so a failed size is tried again after long disuse.
  set.sizes.push_back(e);
  return {e.tex, e.w, e.h};
}

void PictureTextures::EndFrame() {
  ++frame_;
  for (auto& [name, set] : sets_) {
    auto old = std::remove_if(set.sizes.begin(), set.sizes.end(), [this](const Entry& e) {
      // An entry stamped at frame 100 stays through frame 700 and goes at 701.
      if (frame_ - e.lastFrame <= kKeepFrames) return false;
      if (e.tex) SDL_DestroyTexture(e.tex);
      return true;
    });
    set.sizes.erase(old, set.sizes.end());
  }
}

void PictureTextures::Clear() {
  for (auto& [name, set] : sets_)
    for (Entry& e : set.sizes)
      if (e.tex) SDL_DestroyTexture(e.tex);
  sets_.clear();
}

size_t PictureTextures::size() const {
  size_t n = 0;
  for (const auto& [name, set] : sets_)
    for (const Entry& e : set.sizes) n += e.tex ? 1 : 0;
  return n;
}

}  // namespace eng
