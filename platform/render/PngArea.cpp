/*
 * Reads a rectangle of an SDL renderer's pixels into a surface and saves it as a PNG file. The
 * area is rounded to whole pixels, cut to the output and flipped to SDL's top-down rows before
 * reading. The file is written under a temporary name and renamed once complete, so a failed write
 * leaves an earlier picture in place.
 */
#include "platform/render/PngArea.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/engine/Log.h"
#include "platform/render/SdlRenderer.h"

namespace eng {

bool SavePngArea(IRenderer& renderer, const std::string& path, const Rect& area, bool alpha) {
  if (path.empty()) {
    Log::Error("render: screenshot needs a file name");
    return false;
  }
  auto* sdl = dynamic_cast<SdlRenderer*>(&renderer);
  if (!sdl || !sdl->sdlRenderer()) {
    Log::Error("render: this renderer cannot read its pictures back (" + path + ")");
    return false;
  }
  const int w = sdl->Width(), h = sdl->Height();
  // Edges round outwards so partly covered pixels are kept: x from 10.4 to 20.2 becomes columns 10
  // up to, not including, 21.
  const int x0 = std::clamp(static_cast<int>(std::floor(area.x)), 0, w);
  const int x1 = std::clamp(static_cast<int>(std::ceil(area.xMax())), 0, w);
  const int y0 = std::clamp(static_cast<int>(std::floor(area.y)), 0, h);
  const int y1 = std::clamp(static_cast<int>(std::ceil(area.yMax())), 0, h);
  if (x1 <= x0 || y1 <= y0) {
    Log::Error("render: the picture area lies outside the output (" + path + ")");
    return false;
  }
  if (!(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG)) {
    Log::Error(std::string("render: PNG support missing: ") + IMG_GetError());
    return false;
  }
  // SDL rows run from the top.
  const SDL_Rect rect{x0, h - y1, x1 - x0, y1 - y0};
  const Uint32 format = alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, rect.w, rect.h, alpha ? 32 : 24, format);
  if (!shot) {
    Log::Error(std::string("render: screenshot failed: ") + SDL_GetError());
    return false;
  }
  bool ok = SDL_RenderReadPixels(sdl->sdlRenderer(), &rect, format, shot->pixels, shot->pitch) == 0;
  const std::string tmp = path + ".tmp";
  if (ok) ok = IMG_SavePNG(shot, tmp.c_str()) == 0;
  SDL_FreeSurface(shot);
  std::error_code ec;
  if (ok) {
    std::filesystem::rename(tmp, path, ec);
    ok = !ec;
  }
  if (!ok) {
    // A failed read, write or rename ends here; removing a temporary file that was never made does
    // no harm.
    std::filesystem::remove(tmp, ec);
    Log::Error("render: cannot write screenshot " + path);
  }
  return ok;
}

}  // namespace eng
