/*
 * Draws the interface and the world view through SDL2, either into a window or onto a memory
 * surface with SDL's software renderer. All state sits in one Impl: the SDL handles, the clip
 * stack, the frame counter and the texture caches for sprites, text runs and pictures. A frame
 * runs from BeginFrame, which resets the clips and clears, through the draw calls to EndFrame,
 * which ages the caches, saves a queued screenshot and presents or flushes. Draw calls look their
 * texture up in a cache, build it on a miss, then either copy it or send a triangle list to
 * SDL_RenderGeometry. Textures belong to the SDL renderer that made them, so they are destroyed
 * before it on shutdown and when an offscreen surface is resized.
 */
#include "platform/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/render/PngArea.h"
#include "platform/render/PictureTextures.h"
#include "platform/render/WindowFit.h"
#include "platform/ui/Sprites.h"

namespace eng {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr int kMinBatchSegments = 8, kMaxBatchSegments = 24;  // fan segments of a batched disc
// A text texture unused for this many frames is dropped.
constexpr int kTextKeepFrames = 120;

SDL_Color ToSdl(Color c) { return SDL_Color{c.R8(), c.G8(), c.B8(), c.A8()}; }

// One cache entry. A null `tex` marks a sprite or text that could not be made, or a picture
// sprite, whose textures live in PictureTextures; for the latter `w` and `h` hold the nominal size
// from SpriteInfo. Text entries are the ones that keep `lastFrame` up to date.
struct Tex {
  SDL_Texture* tex = nullptr;
  int w = 0, h = 0;
  SpriteInfo info;
  int lastFrame = 0;
  int penX = 0;  // a text's pen start inside the picture (a first glyph reaching left of it)
};

// IMG_Init returns the mask of formats that are ready, so the PNG bit is tested. The static keeps
// the first answer, a failure included; sprites from files then turn into placeholders.
bool InitImages() {
  static bool ok = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
  return ok;
}

// Exit point of a ray from `c` (inside or on the unit square) in direction `d`.
Vector2 RayExit(Vector2 c, Vector2 d) {
  // `t` is the distance to the nearer of the two edges the ray heads for. From (0.5, 0.5) towards
  // (1, 0) it is 0.5, giving (1, 0.5).
  float t = 1e9f;
  // The threshold absorbs rounding in cos and sin. From the corner (0, 0) at 90 degrees, cos gives
  // about -4e-8; dividing by it would find the left edge at distance 0 and collapse the outline
  // point onto the centre.
  if (std::fabs(d.x) > 1e-7f) t = std::min(t, ((d.x > 0 ? 1.0f : 0.0f) - c.x) / d.x);
  if (std::fabs(d.y) > 1e-7f) t = std::min(t, ((d.y > 0 ? 1.0f : 0.0f) - c.y) / d.y);
  if (t > 1e8f) t = 0;
  return {Mathf::Clamp01(c.x + d.x * t), Mathf::Clamp01(c.y + d.y * t)};
}

}  // namespace

// `win` is set for a window and `surface` for an offscreen renderer, never both; methods test
// `win` to tell the two apart. Early returns in the Create functions rely on the destructor to
// release whatever handles were already made.
struct SdlRenderer::Impl {
  SDL_Window* win = nullptr;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* ren = nullptr;
  int w = 0, h = 0;
  // Raised by BeginFrame; text entries measure their age against it.
  int frame = 0;
  // Each entry is already cut to the one below it, so the last one alone is the clip in force.
  std::vector<SDL_Rect> clips;
  // Set while the current clip has no area. Draw methods test it themselves, because ApplyClip
  // does not pass an empty rectangle on to SDL.
  bool clipEmpty = false;
  std::string queuedShot;
  // Entries stay until Resize or destruction. An unordered_map does not move its elements on
  // insertion, so the Tex pointers handed out stay usable while other names are added.
  std::unordered_map<std::string, Tex> sprites;
  std::unordered_map<std::string, Tex> texts;
  PictureTextures pictures;

  // Pictures are cleared by hand because the member's own destructor runs after this body, when
  // the renderer is already gone. The surface is freed after the software renderer that draws into
  // it.
  ~Impl() {
    pictures.Clear();
    for (auto& [k, t] : sprites)
      if (t.tex) SDL_DestroyTexture(t.tex);
    for (auto& [k, t] : texts)
      if (t.tex) SDL_DestroyTexture(t.tex);
    if (ren) SDL_DestroyRenderer(ren);
    if (surface) SDL_FreeSurface(surface);
    if (win) SDL_DestroyWindow(win);
  }

  void SetColor(Color c) { SDL_SetRenderDrawColor(ren, c.R8(), c.G8(), c.B8(), c.A8()); }

  void ApplyClip() {
    clipEmpty = false;
    if (clips.empty()) {
      SDL_RenderSetClipRect(ren, nullptr);
      return;
    }
    const SDL_Rect& c = clips.back();
    if (c.w <= 0 || c.h <= 0) {
      clipEmpty = true;
      return;
    }
    SDL_RenderSetClipRect(ren, &c);
  }

  // Takes a triangle list: three indices per triangle. A null texture draws in the vertex colours
  // alone.
  void Geometry(SDL_Texture* tex, const std::vector<SDL_Vertex>& v, const std::vector<int>& idx) {
    if (v.empty() || idx.empty()) return;
    SDL_RenderGeometry(ren, tex, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
  }

  // A convex polygon as a triangle fan from its first point.
  void Fan(SDL_Texture* tex, const std::vector<SDL_Vertex>& v) {
    // Five points give the triangles (0,1,2), (0,2,3) and (0,3,4). Fewer than three points give no
    // index, and Geometry then draws nothing. `v` may be fanVerts, since the indices have storage
    // of their own.
    std::vector<int>& idx = fanIdx;
    idx.clear();
    for (size_t i = 1; i + 1 < v.size(); ++i) {
      idx.push_back(0);
      idx.push_back(static_cast<int>(i));
      idx.push_back(static_cast<int>(i + 1));
    }
    Geometry(tex, v, idx);
  }
  // Kept storage of the shapes drawn as fans (a steady frame allocates none of its own).
  std::vector<SDL_Vertex> fanVerts;
  std::vector<int> fanIdx;

  // Leaves the surface to the caller, who still frees it. Blending is set here so that transparent
  // parts of sprites and text let the background through; null when SDL cannot make the texture.
  SDL_Texture* FromSurface(SDL_Surface* s) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(ren, s);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
  }

  // A rounded shape in the name's colour with its initials, as a surface.
  SDL_Surface* MakePlaceholder(const SpriteInfo& info) {
    // The caller frees the returned surface. A size that is not positive falls back to the
    // default, and each side is held to 8..256 pixels.
    int pw = std::clamp(info.width > 0 ? info.width : kPlaceholderSpriteSize, 8, 256);
    int ph = std::clamp(info.height > 0 ? info.height : kPlaceholderSpriteSize, 8, 256);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    Color col = PlaceholderColor(info.name);
    float rad = 0.2f * static_cast<float>(std::min(pw, ph));
    SDL_LockSurface(s);
    for (int y = 0; y < ph; ++y) {
      // The pitch counts bytes and may include padding, so the row is found by bytes before the
      // cast to pixels.
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < pw; ++x) {
        // Distance outside the rounded rectangle, for an anti-aliased edge.
        float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        // The corner radius is a fifth of the shorter side, and `qx`, `qy` measure how far the
        // pixel lies beyond the inner box where the corner arcs begin. For 100 x 100 the radius is
        // 20: the pixel at (0.5, 0.5) has qx = qy = 19.5, a distance of about 7.6 and alpha 0,
        // while (50.5, 0.5) has distance -0.5 and alpha 1.
        float qx = std::max(std::fabs(px - pw * 0.5f) - (pw * 0.5f - rad), 0.0f);
        float qy = std::max(std::fabs(py - ph * 0.5f) - (ph * 0.5f - rad), 0.0f);
        float dist = std::sqrt(qx * qx + qy * qy) - rad;
        float a = Mathf::Clamp01(0.5f - dist);
        row[x] = SDL_MapRGBA(s->format, col.R8(), col.G8(), col.B8(), static_cast<Uint8>(a * 255.0f + 0.5f));
      }
    }
    SDL_UnlockSurface(s);
    std::string initials = SpriteInitials(info.name);
    FontLibrary& lib = FontLibrary::Instance();
    // The face is chosen from the first byte of the initials; the cast keeps a byte above 127 from
    // turning negative. With no face or font the plain shape is returned without letters.
    int face = lib.FaceFor(static_cast<unsigned char>(initials[0]));
    TTF_Font* font = face >= 0 ? lib.Font(face, std::max(6, std::min(pw, ph) * 2 / 5)) : nullptr;
    if (font) {
      SDL_Surface* t = TTF_RenderUTF8_Blended(font, initials.c_str(), SDL_Color{255, 255, 255, 255});
      if (t) {
        SDL_Rect dst{(pw - t->w) / 2, (ph - t->h) / 2, t->w, t->h};
        SDL_SetSurfaceBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(t, nullptr, s, &dst);
        SDL_FreeSurface(t);
      }
    }
    return s;
  }

  // Finds or loads a sprite by name. Null means neither a texture nor a placeholder could be made;
  // that answer is cached as well, so the file is not read again on each draw. A picture entry
  // comes back with a null `tex`, so callers must check `info.picture` before using it.
  Tex* Sprite(const std::string& name) {
    auto it = sprites.find(name);
    if (it != sprites.end()) return it->second.tex || it->second.info.picture ? &it->second : nullptr;
    Tex t;
    t.info = FindSprite(name);
    // A picture has no texture of its own: DrawSprite takes it at the size drawn.
    if (t.info.picture) {
      t.w = t.info.width;
      t.h = t.info.height;
      return &(sprites[name] = t);
    }
    SDL_Surface* s = nullptr;
    if (!t.info.placeholder && InitImages()) {
      s = IMG_Load(t.info.file.c_str());
      if (!s) Log::Warning("render: cannot load sprite " + name + ": " + IMG_GetError());
    }
    if (!s) {
      // The flag outlives this call: DrawPictures reads it to report that the name has no picture,
      // while DrawSprite draws the placeholder.
      t.info.placeholder = true;
      s = MakePlaceholder(t.info);
    }
    if (s) {
      t.w = s->w;
      t.h = s->h;
      t.tex = FromSurface(s);
      SDL_FreeSurface(s);
    }
    auto& slot = sprites[name] = t;
    return slot.tex ? &slot : nullptr;
  }

  // A picture that cannot be drawn is its placeholder from then on.
  Tex* ToPlaceholder(Tex& t) {
    // The cache entry itself is changed, so later lookups by Sprite return the placeholder and the
    // picture path is not tried again until the cache is emptied.
    t.info.picture = false;
    t.info.placeholder = true;
    if (SDL_Surface* s = MakePlaceholder(t.info)) {
      t.w = s->w;
      t.h = s->h;
      t.tex = FromSurface(s);
      SDL_FreeSurface(s);
    }
    return t.tex ? &t : nullptr;
  }

  // Text is rendered in white and coloured by Tint when drawn, so one texture serves a run in
  // whatever colour it appears. A hit renews `lastFrame`, which keeps the entry alive in EndFrame.
  // A failed rendering is cached with a null texture and ages out in the same way.
  Tex* Text(int face, int px, const std::string& utf8, uint32_t script) {
    std::string key = std::to_string(face) + "|" + std::to_string(px) + "|" + utf8;
    auto it = texts.find(key);
    if (it != texts.end()) {
      it->second.lastFrame = frame;
      return it->second.tex ? &it->second : nullptr;
    }
    Tex t;
    t.lastFrame = frame;
    TTF_Font* font = FontLibrary::Instance().Font(face, px);
    if (font) {
      // Shaped in the script the layout measured it in, so the drawn width is the measured one.
      if (script != 0) {
        // The script is four letters packed with the first in the top byte: 0x4C61746E becomes
        // "Latn". The fifth byte ends the string.
        const char tag[5] = {static_cast<char>(script >> 24), static_cast<char>(script >> 16),
                             static_cast<char>(script >> 8), static_cast<char>(script), 0};
        TTF_SetFontScriptName(font, tag);
      }
      std::u32string cps = DecodeUtf8(utf8);
      // A first glyph reaching left of the pen has a negative `minx`. With -2 the pen starts 2
      // pixels inside the picture, and DrawText moves the picture 2 pixels left to keep the pen in
      // place.
      int minx = 0;
      if (!cps.empty() && TTF_GlyphMetrics32(font, static_cast<Uint32>(cps[0]), &minx, nullptr, nullptr, nullptr,
                                             nullptr) == 0 && minx < 0)
        t.penX = -minx;
      SDL_Surface* s = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
      if (s) {
        t.w = s->w;
        t.h = s->h;
        t.tex = FromSurface(s);
        SDL_FreeSurface(s);
      }
    }
    auto& slot = texts[key] = t;
    return slot.tex ? &slot : nullptr;
  }

  // The modulation stays on the texture after the draw, so each textured copy sets it anew.
  void Tint(SDL_Texture* t, Color c) {
    SDL_SetTextureColorMod(t, c.R8(), c.G8(), c.B8());
    SDL_SetTextureAlphaMod(t, c.A8());
  }

  void Copy(SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& dst) {
    // Slices squeezed to nothing by DrawSliced end here.
    if (dst.w <= 0 || dst.h <= 0) return;
    SDL_RenderCopyF(ren, t, src, &dst);
  }

  // Cuts the texture into nine parts at its borders: the corners keep their scaled size, the edges
  // stretch along one axis and the middle along both. `bl` to `bt` are texture pixels, `dl` to
  // `db` output pixels.
  void DrawSliced(Tex& t, const Rect& r, float scale) {
    float bl = t.info.borderLeft, bb = t.info.borderBottom, br = t.info.borderRight, bt = t.info.borderTop;
    float dl = bl * scale, dr = br * scale, dt = bt * scale, db = bb * scale;
    // Borders never overlap: shrink them together when the rectangle is smaller.
    if (dl + dr > r.width && dl + dr > 0) {
      // With borders of 10 at scale 2 in a rectangle 30 wide, 20 + 20 exceeds 30, so k is 0.75 and
      // each side gets 15. The source cuts stay where they are; just the drawn borders shrink.
      float k = r.width / (dl + dr);
      dl *= k;
      dr *= k;
    }
    if (dt + db > r.height && dt + db > 0) {
      float k = r.height / (dt + db);
      dt *= k;
      db *= k;
    }
    // Four cut positions per axis bound three columns and three rows. Rows run from the top, so
    // the top border comes first.
    float sx[4] = {0, bl, static_cast<float>(t.w) - br, static_cast<float>(t.w)};
    float sy[4] = {0, bt, static_cast<float>(t.h) - bb, static_cast<float>(t.h)};
    float dx[4] = {r.x, r.x + dl, r.xMax() - dr, r.xMax()};
    float dy[4] = {r.y, r.y + dt, r.yMax() - db, r.yMax()};
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        SDL_Rect src{static_cast<int>(sx[i]), static_cast<int>(sy[j]), static_cast<int>(sx[i + 1] - sx[i]),
                     static_cast<int>(sy[j + 1] - sy[j])};
        if (src.w <= 0 || src.h <= 0) continue;
        Copy(t.tex, &src, SDL_FRect{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]});
      }
    }
  }

  void DrawTiled(Tex& t, const Rect& r, float scale) {
    float tw = static_cast<float>(t.w) * scale, th = static_cast<float>(t.h) * scale;
    // A tile under one pixel, or more than 4096 tiles, would cost far more copies than it shows,
    // so the image is stretched once instead: 10 pixel tiles over 1000 x 1000 would need 10000.
    if (tw < 1 || th < 1 || (r.width / tw) * (r.height / th) > 4096) {
      Copy(t.tex, nullptr, SDL_FRect{r.x, r.y, r.width, r.height});
      return;
    }
    for (float y = r.y; y < r.yMax(); y += th) {
      float hh = std::min(th, r.yMax() - y);
      for (float x = r.x; x < r.xMax(); x += tw) {
        float ww = std::min(tw, r.xMax() - x);
        // The last column and row are cut rather than squeezed. A texture 32 wide at scale 2 makes
        // tiles of 64; in a rectangle 100 wide the second tile gets 36 and takes 32 * 36 / 64 = 18
        // source pixels. At least one pixel is taken, so a thin remainder still shows.
        SDL_Rect src{0, 0, std::max(1, static_cast<int>(std::lround(t.w * ww / tw))),
                     std::max(1, static_cast<int>(std::lround(t.h * hh / th)))};
        Copy(t.tex, &src, SDL_FRect{x, y, ww, hh});
      }
    }
  }

  // Draws the part of an image that `fillAmount` leaves visible. A null `t` fills with plain
  // colour; the straight fills then use the renderer's draw colour, so the caller must set it to
  // `s.color` first, as DrawSprite does.
  void DrawFilled(Tex* t, const Rect& r, const SpriteDraw& s) {
    float amt = Mathf::Clamp01(s.fillAmount);
    if (amt <= 0) return;
    float tw = t ? static_cast<float>(t->w) : 1, th = t ? static_cast<float>(t->h) : 1;
    if (s.fillMethod == FillMethod::Horizontal || s.fillMethod == FillMethod::Vertical) {
      bool horiz = s.fillMethod == FillMethod::Horizontal;
      // Horizontal: origin 0 fills from the left; vertical: origin 0 fills from the bottom.
      bool fromLow = horiz ? s.fillOrigin != 1 : s.fillOrigin == 1;
      SDL_FRect dst{r.x, r.y, r.width, r.height};
      float srcX = 0, srcY = 0, srcW = tw, srcH = th;
      if (horiz) {
        dst.w = r.width * amt;
        srcW = tw * amt;
        if (!fromLow) {
          dst.x = r.xMax() - dst.w;
          srcX = tw - srcW;
        }
      } else {
        dst.h = r.height * amt;
        srcH = th * amt;
        if (!fromLow) {
          dst.y = r.yMax() - dst.h;
          srcY = th - srcH;
        }
      }
      if (!t) {
        SDL_RenderFillRectF(ren, &dst);
        return;
      }
      // Texture coordinates keep the fraction exact even for small sprites.
      std::vector<SDL_Vertex> v(4);
      float u0 = srcX / tw, u1 = (srcX + srcW) / tw, v0 = srcY / th, v1 = (srcY + srcH) / th;
      SDL_Color col = ToSdl(s.color);
      v[0] = {{dst.x, dst.y}, col, {u0, v0}};
      v[1] = {{dst.x + dst.w, dst.y}, col, {u1, v0}};
      v[2] = {{dst.x + dst.w, dst.y + dst.h}, col, {u1, v1}};
      v[3] = {{dst.x, dst.y + dst.h}, col, {u0, v1}};
      // The tint travels in the vertex colours, so a modulation left behind by Tint is put back to
      // white.
      SDL_SetTextureColorMod(t->tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(t->tex, 255);
      Fan(t->tex, v);
      return;
    }
    // Radial fills in the unit square (v up): centre, start angle, signed sweep (clockwise < 0).
    Vector2 c{0.5f, 0.5f};
    float start = 0, total = 360;
    // Brings an origin outside 0..3, negative ones included, into the range of the tables below:
    // -1 becomes 3.
    int o = ((s.fillOrigin % 4) + 4) % 4;
    if (s.fillMethod == FillMethod::Radial90) {
      static const Vector2 centers[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      c = centers[o];
      total = 90;
      // Each origin turns the start by a quarter. Origin 0 has its centre bottom-left and sweeps
      // clockwise from 90 degrees (up) to 0 (right); counter-clockwise it starts at 0 and covers
      // the same quarter the other way round.
      start = 90.0f - 90.0f * static_cast<float>(o);
      if (!s.fillClockwise) start -= 90;
    } else if (s.fillMethod == FillMethod::Radial180) {
      static const Vector2 centers[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
      c = centers[o];
      total = 180;
      start = 180.0f - 90.0f * static_cast<float>(o);
      if (!s.fillClockwise) start -= 180;
    } else {
      static const float starts[4] = {-90, 0, 90, 180};
      start = starts[o];
    }
    float sweep = total * amt * (s.fillClockwise ? -1.0f : 1.0f);
    // `sweep` is not zero here, since an amount of 0 has already returned; the divisions by it
    // below depend on that.
    std::vector<float> angles{start, start + sweep};
    // Corners inside the sweep keep the outline exact.
    const Vector2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Vector2& k : corners) {
      Vector2 d = k - c;
      // A corner that is itself the centre has no direction.
      if (d.sqrMagnitude() < 1e-8f) continue;
      float a = std::atan2(d.y, d.x) * 180.0f / kPi;
      // atan2 answers within -180..180 while the sweep may run outside it, so whole turns are
      // tried too. `rel` is the position along the sweep, 0 at the start and 1 at the end,
      // whichever way it turns. A 360 fill from the top at amount 0.25 starts at 90 with sweep
      // -90; the top-right corner at 45 has rel 0.5 and is added.
      for (float cand : {a - 720, a - 360, a, a + 360, a + 720}) {
        float rel = (cand - start) / sweep;
        if (rel > 0 && rel < 1) angles.push_back(cand);
      }
    }
    // Steps of at most 10 degrees are not needed for straight edges, but they keep the fan's
    // triangles small for renderers with limited precision.
    for (float a = 10; a < std::fabs(sweep); a += 10) angles.push_back(start + (sweep < 0 ? -a : a));
    // Dividing by the signed sweep orders the points along the turn for both directions, which the
    // fan needs to keep its triangles from crossing.
    std::sort(angles.begin(), angles.end(), [&](float x, float y) { return (x - start) / sweep < (y - start) / sweep; });
    SDL_Color col = ToSdl(s.color);
    auto vert = [&](Vector2 p) {
      // Flips y, as the unit square has y up while the output and the texture have y down.
      return SDL_Vertex{{r.x + p.x * r.width, r.y + (1 - p.y) * r.height}, col, {p.x, 1 - p.y}};
    };
    std::vector<SDL_Vertex> v{vert(c)};
    for (float a : angles) {
      float rad = a * kPi / 180.0f;
      v.push_back(vert(RayExit(c, {std::cos(rad), std::sin(rad)})));
    }
    if (t) {
      SDL_SetTextureColorMod(t->tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(t->tex, 255);
    }
    Fan(t ? t->tex : nullptr, v);
  }
};

SdlRenderer::SdlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlRenderer::~SdlRenderer() = default;

// Null, with a logged error, when there is no video device, window or renderer. Remembered sizes
// that are not positive mean there are none.
std::unique_ptr<SdlRenderer> SdlRenderer::CreateWindowed(const std::string& title, int rememberedWidth,
                                                         int rememberedHeight) {
  const int width = rememberedWidth > 0 ? rememberedWidth : 540;
  const int height = rememberedHeight > 0 ? rememberedHeight : 960;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Error(std::string("render: no video device: ") + SDL_GetError());
    return nullptr;
  }
  // Opened at its place: inside the usable area of the first display, title bar included. The
  // frame is only known once the window manager has framed the window; a usual title bar is
  // assumed (a few pixels lost where there is none).
  WindowBox box{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), width, height};
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    WindowFitInput fit;
    fit.usable = {usable.x, usable.y, usable.w, usable.h};
    fit.rememberedWidth = rememberedWidth;
    fit.rememberedHeight = rememberedHeight;
    fit.decorationTop = kAssumedTitleBar;
    box = FitWindow(fit);
  }
  auto impl = std::make_unique<Impl>();
  impl->win = SDL_CreateWindow(title.c_str(), box.x, box.y, std::max(1, box.width), std::max(1, box.height),
                               SDL_WINDOW_RESIZABLE);
  if (!impl->win) {
    Log::Error(std::string("render: cannot open a window: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetWindowMinimumSize(impl->win, kMinWindowWidth, kMinWindowHeight);
  impl->ren = SDL_CreateRenderer(impl->win, -1, SDL_RENDERER_ACCELERATED);
  // Without an accelerated driver the window still works through the software renderer.
  if (!impl->ren) impl->ren = SDL_CreateRenderer(impl->win, -1, SDL_RENDERER_SOFTWARE);
  if (!impl->ren) {
    Log::Error(std::string("render: cannot create a renderer: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(impl->ren, SDL_BLENDMODE_BLEND);
  // The output size in pixels can differ from the window size on a high-density display; drawing
  // uses the output size.
  SDL_GetRendererOutputSize(impl->ren, &impl->w, &impl->h);
  return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(impl)));
}

// Null, with a logged error, when the surface or its renderer cannot be made. Sizes are held to
// 1..8192, so Width and Height may differ from what was asked.
std::unique_ptr<SdlRenderer> SdlRenderer::CreateOffscreen(int width, int height) {
  width = std::clamp(width, 1, 8192);
  height = std::clamp(height, 1, 8192);
  auto impl = std::make_unique<Impl>();
  impl->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!impl->surface) {
    Log::Error(std::string("render: cannot create an offscreen surface: ") + SDL_GetError());
    return nullptr;
  }
  impl->ren = SDL_CreateSoftwareRenderer(impl->surface);
  if (!impl->ren) {
    Log::Error(std::string("render: cannot create a software renderer: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(impl->ren, SDL_BLENDMODE_BLEND);
  impl->w = width;
  impl->h = height;
  return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(impl)));
}

bool SdlRenderer::IsWindow() const { return impl_->win != nullptr; }

// Gives 0 x 0 for an offscreen renderer and for a minimised, maximised or full-screen window,
// whose size is not one to restore. CreateWindowed reads 0 as no remembered size.
void SdlRenderer::WindowSize(int& width, int& height) const {
  width = height = 0;
  if (impl_->win && !(SDL_GetWindowFlags(impl_->win) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)))
    SDL_GetWindowSize(impl_->win, &width, &height);
}
SDL_Window* SdlRenderer::window() const { return impl_->win; }
SDL_Renderer* SdlRenderer::sdlRenderer() const { return impl_->ren; }
int SdlRenderer::Width() const { return impl_->w; }
int SdlRenderer::Height() const { return impl_->h; }

// A window ignores the arguments and just reads its output size again. An offscreen renderer gets
// a new surface, so its last frame and its cached textures are lost; the same size returns early
// and keeps both.
void SdlRenderer::Resize(int width, int height) {
  Impl& m = *impl_;
  if (m.win) {
    SDL_GetRendererOutputSize(m.ren, &m.w, &m.h);
    return;
  }
  width = std::clamp(width, 1, 8192);
  height = std::clamp(height, 1, 8192);
  if (width == m.w && height == m.h) return;
  // The new pair is made before the old one is touched, so a failure leaves the renderer working
  // at its old size.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
  if (!r) {
    if (s) SDL_FreeSurface(s);
    Log::Error(std::string("render: cannot resize the offscreen surface: ") + SDL_GetError());
    return;
  }
  // Textures belong to the old renderer.
  m.pictures.Clear();
  for (auto& [k, t] : m.sprites)
    if (t.tex) SDL_DestroyTexture(t.tex);
  for (auto& [k, t] : m.texts)
    if (t.tex) SDL_DestroyTexture(t.tex);
  m.sprites.clear();
  m.texts.clear();
  SDL_DestroyRenderer(m.ren);
  SDL_FreeSurface(m.surface);
  m.surface = s;
  m.ren = r;
  SDL_SetRenderDrawBlendMode(m.ren, SDL_BLENDMODE_BLEND);
  m.w = width;
  m.h = height;
}

void SdlRenderer::BeginFrame(Color clear) {
  Impl& m = *impl_;
  ++m.frame;
  if (m.win) SDL_GetRendererOutputSize(m.ren, &m.w, &m.h);
  // Clips left over from an unbalanced push do not reach the new frame.
  m.clips.clear();
  m.ApplyClip();
  SDL_SetRenderDrawBlendMode(m.ren, SDL_BLENDMODE_NONE);
  m.SetColor(clear);
  SDL_RenderClear(m.ren);
  // Plain fills and lines blend by the renderer's own mode, so blending has to be back on before
  // the first draw.
  SDL_SetRenderDrawBlendMode(m.ren, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::EndFrame() {
  Impl& m = *impl_;
  m.pictures.EndFrame();
  for (auto it = m.texts.begin(); it != m.texts.end();) {
    // A text last drawn in frame 10 goes at the end of frame 131, when its age of 121 first
    // exceeds 120.
    if (m.frame - it->second.lastFrame > kTextKeepFrames) {
      if (it->second.tex) SDL_DestroyTexture(it->second.tex);
      it = m.texts.erase(it);
    } else {
      ++it;
    }
  }
  // Saved before presenting, because SDL does not keep the back buffer's content after
  // SDL_RenderPresent. The path is taken out first, so the request is served once whether or not
  // the file is written.
  if (!m.queuedShot.empty()) {
    std::string path = std::move(m.queuedShot);
    m.queuedShot.clear();
    SavePng(path);
  }
  // Offscreen there is nothing to present; the flush makes SDL carry out the queued commands so
  // that the surface holds the finished frame.
  if (m.win) SDL_RenderPresent(m.ren);
  else SDL_RenderFlush(m.ren);
}

void SdlRenderer::FillRect(const Rect& r, Color c) {
  Impl& m = *impl_;
  if (m.clipEmpty || c.a <= 0) return;
  m.SetColor(c);
  SDL_FRect fr{r.x, r.y, r.width, r.height};
  SDL_RenderFillRectF(m.ren, &fr);
}

void SdlRenderer::FillRoundedRect(const Rect& r, float radius, Color c) {
  Impl& m = *impl_;
  if (m.clipEmpty || c.a <= 0 || r.width <= 0 || r.height <= 0) return;
  // Half the shorter side is the largest radius that fits, where the ends become half circles.
  // Below half a pixel the corners would not show, and a plain rectangle is drawn.
  radius = std::min(radius, std::min(r.width, r.height) * 0.5f);
  if (radius < 0.5f) {
    FillRect(r, c);
    return;
  }
  SDL_Color col = ToSdl(c);
  // Segments per corner: radius 20 gives 10, hence 11 points for each arc.
  int segs = std::clamp(static_cast<int>(radius / 2), 3, 16);
  std::vector<SDL_Vertex>& v = m.fanVerts;
  v.assign(1, {{r.x + r.width / 2, r.y + r.height / 2}, col, {0, 0}});
  // Corner centres clockwise from the top-right (y down), each a quarter arc.
  const Vector2 centers[4] = {{r.xMax() - radius, r.y + radius},
                              {r.xMax() - radius, r.yMax() - radius},
                              {r.x + radius, r.yMax() - radius},
                              {r.x + radius, r.y + radius}};
  for (int k = 0; k < 4; ++k) {
    float a0 = -90.0f + 90.0f * static_cast<float>(k);
    for (int i = 0; i <= segs; ++i) {
      float a = (a0 + 90.0f * static_cast<float>(i) / static_cast<float>(segs)) * kPi / 180.0f;
      v.push_back({{centers[k].x + std::cos(a) * radius, centers[k].y + std::sin(a) * radius}, col, {0, 0}});
    }
  }
  // Closes the outline. The arcs end at the top-left and begin at the top-right, so without this
  // point the wedge between the centre and the top edge would be missing.
  v.push_back(v[1]);
  m.Fan(nullptr, v);
}

// Resolves the texture, fits the rectangle to its shape if asked, swaps a picture sprite for a
// texture of the drawn size, then draws by image type. With no name or no texture it draws a
// tinted rectangle.
void SdlRenderer::DrawSprite(const Rect& rect, const SpriteDraw& s) {
  Impl& m = *impl_;
  if (m.clipEmpty || s.color.a <= 0 || rect.width <= 0 || rect.height <= 0) return;
  Tex* t = s.sprite.empty() ? nullptr : m.Sprite(s.sprite);
  Rect r = rect;
  if (t && s.preserveAspect && (s.type == ImageType::Simple || s.type == ImageType::Filled) && t->h > 0) {
    float aspect = static_cast<float>(t->w) / static_cast<float>(t->h);
    // A 100 x 50 sprite has aspect 2. In a 300 x 100 rectangle, 3 > 2, so the width becomes 200
    // and the image moves 50 to the right to stay centred.
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r.x += (r.width - w) / 2;
      r.width = w;
    } else {
      float h = r.width / aspect;
      r.y += (r.height - h) / 2;
      r.height = h;
    }
  }
  Tex sized;
  if (t && t->info.picture) {
    // Simple and filled images take the picture at the size drawn; sliced and tiled ones at
    // its nominal size (it has no borders to slice).
    bool fit = s.type == ImageType::Simple || s.type == ImageType::Filled;
    PictureTextures::Sized p = m.pictures.Get(m.ren, s.sprite, fit ? r.width : static_cast<float>(t->w),
                                              fit ? r.height : static_cast<float>(t->h));
    sized.tex = p.tex;
    sized.w = p.w;
    sized.h = p.h;
    // `sized` stands in for the cache entry during this call and leaves the entry's nominal size
    // alone.
    t = p.tex ? &sized : m.ToPlaceholder(*t);
  }
  // Comes before the null check because DrawFilled handles a missing texture itself, and a partial
  // fill must stay partial without one.
  if (s.type == ImageType::Filled) {
    m.SetColor(s.color);
    m.DrawFilled(t, r, s);
    return;
  }
  if (!t) {
    FillRect(r, s.color);
    return;
  }
  m.Tint(t->tex, s.color);
  float scale = s.pixelScale > 0 ? s.pixelScale : 1;
  bool hasBorder = t->info.borderLeft + t->info.borderRight + t->info.borderTop + t->info.borderBottom > 0;
  if (s.type == ImageType::Sliced && hasBorder) m.DrawSliced(*t, r, scale);
  else if (s.type == ImageType::Tiled) m.DrawTiled(*t, r, scale);
  else m.Copy(t->tex, nullptr, SDL_FRect{r.x, r.y, r.width, r.height});
}

void SdlRenderer::DrawText(const Rect& r, const TextLayout& layout, TextAnchor alignment) {
  Impl& m = *impl_;
  if (m.clipEmpty) return;
  // Text textures are cached by whole pixel size, so the layout's size is rounded, to at least 1.
  int px = std::max(1, static_cast<int>(std::lround(layout.fontSize)));
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    Vector2 o = layout.LineOrigin(i, r, alignment);
    for (const GlyphRun& run : layout.lines[i].runs) {
      if (run.face < 0 || run.color.a <= 0) continue;
      // A run of blanks has nothing to show and would just take up a cache entry.
      if (run.utf8.find_first_not_of(" \t") == std::string::npos) continue;
      Tex* t = m.Text(run.face, px, run.utf8, run.script);
      if (!t) continue;
      m.Tint(t->tex, run.color);
      m.Copy(t->tex, nullptr,
             SDL_FRect{std::round(o.x + run.x) - static_cast<float>(t->penX), std::round(o.y + run.yOffset),
                       static_cast<float>(t->w),
                       static_cast<float>(t->h)});
    }
  }
}

void SdlRenderer::DrawLine(Vector2 a, Vector2 b, Color c, float width) {
  Impl& m = *impl_;
  if (m.clipEmpty || c.a <= 0) return;
  if (width <= 1.0f) {
    m.SetColor(c);
    SDL_RenderDrawLineF(m.ren, a.x, a.y, b.x, b.y);
    return;
  }
  Vector2 d = (b - a).normalized();
  // A thick line of no length has no direction to be widened across, so nothing is drawn.
  if (d == Vector2{}) return;
  // Half the width, at right angles to the line. From (0, 0) to (10, 0) with width 4 it is (0, 2),
  // and the corners lie at y = 2 and y = -2. The ends are cut flat at `a` and `b`.
  Vector2 n{-d.y * width / 2, d.x * width / 2};
  SDL_Color col = ToSdl(c);
  std::vector<SDL_Vertex>& v = m.fanVerts;
  v.clear();
  v.push_back({{a.x + n.x, a.y + n.y}, col, {0, 0}});
  v.push_back({{b.x + n.x, b.y + n.y}, col, {0, 0}});
  v.push_back({{b.x - n.x, b.y - n.y}, col, {0, 0}});
  v.push_back({{a.x - n.x, a.y - n.y}, col, {0, 0}});
  m.Fan(nullptr, v);
}

void SdlRenderer::FillDisc(Vector2 center, float radius, Color c) {
  Impl& m = *impl_;
  if (m.clipEmpty || c.a <= 0 || radius <= 0) return;
  SDL_Color col = ToSdl(c);
  int segs = std::clamp(static_cast<int>(radius), 12, 64);
  std::vector<SDL_Vertex>& v = m.fanVerts;
  v.assign(1, {{center.x, center.y}, col, {0, 0}});
  // Runs to `segs` inclusive: the last point repeats the first and closes the circle.
  for (int i = 0; i <= segs; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segs);
    v.push_back({{center.x + std::cos(a) * radius, center.y + std::sin(a) * radius}, col, {0, 0}});
  }
  m.Fan(nullptr, v);
}

void SdlRenderer::FillDiscs(const DiscDraw* discs, size_t count) {
  Impl& m = *impl_;
  if (m.clipEmpty || count == 0) return;
  // Fans of a few segments (a small disc needs no more), one vertex list for the whole batch;
  // the unit circle of each segment count is worked out once.
  static std::vector<SDL_Vertex> verts;
  // These lists are shared by all renderers and refilled by each call, so calls from two threads
  // must not overlap.
  static std::vector<int> idx;
  static std::vector<Vector2> circles[kMaxBatchSegments + 1];
  verts.clear();
  idx.clear();
  for (size_t k = 0; k < count; ++k) {
    const DiscDraw& d = discs[k];
    if (d.color.a <= 0 || d.radius <= 0) continue;
    // Radius 30 gives 15 segments; radii below 18 give the minimum of 8.
    const int segs = std::clamp(static_cast<int>(d.radius * 0.5f), kMinBatchSegments, kMaxBatchSegments);
    std::vector<Vector2>& unit = circles[segs];
    if (unit.empty())
      for (int i = 0; i < segs; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segs);
        unit.push_back({std::cos(a), std::sin(a)});
      }
    const SDL_Color col = ToSdl(d.color);
    // Indices count from the start of the whole batch, so each disc adds the position of its own
    // centre.
    const int base = static_cast<int>(verts.size());
    verts.push_back({{d.center.x, d.center.y}, col, {0, 0}});
    for (const Vector2& u : unit) verts.push_back({{d.center.x + u.x * d.radius, d.center.y + u.y * d.radius}, col, {0, 0}});
    for (int i = 0; i < segs; ++i) {
      idx.push_back(base);
      idx.push_back(base + 1 + i);
      // The remainder leads the last segment back to the first rim point, so the circle closes
      // without a repeated vertex.
      idx.push_back(base + 1 + (i + 1) % segs);
    }
  }
  if (idx.empty()) return;
  SDL_SetRenderDrawBlendMode(m.ren, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(m.ren, nullptr, verts.data(), static_cast<int>(verts.size()), idx.data(),
                     static_cast<int>(idx.size()));
}

bool SdlRenderer::DrawPictures(const std::string& name, const PictureDraw* draws, size_t count) {
  Impl& m = *impl_;
  Tex* t = m.Sprite(name);
  if (!t || t->info.placeholder) return false;
  SDL_Texture* tex = t->tex;
  int tw = t->w, th = t->h;
  if (t->info.picture) {
    float biggest = 0;
    for (size_t i = 0; i < count; ++i) biggest = std::max(biggest, draws[i].size);
    // With no places, or none of positive size, the answer is given without rasterising anything.
    if (biggest <= 0) return true;
    PictureTextures::Sized p = m.pictures.Get(m.ren, name, biggest, biggest);
    if (!p.tex) return false;
    tex = p.tex;
    tw = p.w;
    th = p.h;
  }
  if (!tex || tw <= 0 || th <= 0) return false;
  // Tested after the texture, so a name without a picture still answers false while the clip is
  // empty.
  if (m.clipEmpty) return true;
  // A picture that is not square keeps its shape inside the square.
  const float fx = tw >= th ? 1.0f : static_cast<float>(tw) / static_cast<float>(th);
  // A 200 x 100 texture gives fx = 1 and fy = 0.5; at size 40 it is drawn 40 wide and 20 high.
  const float fy = th >= tw ? 1.0f : static_cast<float>(th) / static_cast<float>(tw);
  std::vector<SDL_Vertex>& verts = m.fanVerts;
  std::vector<int>& idx = m.fanIdx;
  verts.clear();
  idx.clear();
  static const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (size_t k = 0; k < count; ++k) {
    const PictureDraw& d = draws[k];
    if (d.size <= 0 || d.tint.a <= 0) continue;
    const float hx = d.size * 0.5f * fx, hy = d.size * 0.5f * fy;
    const Vector2 corner[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    // Clockwise on the screen (y down).
    float cs = 1, sn = 0;
    if (d.angle != 0) {
      const float a = d.angle * kPi / 180.0f;
      cs = std::cos(a);
      sn = std::sin(a);
    }
    const SDL_Color col = ToSdl(d.tint);
    const int base = static_cast<int>(verts.size());
    for (int i = 0; i < 4; ++i) {
      const Vector2 c = corner[i];
      // Turns the corner about the centre. At 90 degrees the top-left corner (-hx, -hy) goes to
      // (hy, -hx), the top right.
      verts.push_back({{d.center.x + c.x * cs - c.y * sn, d.center.y + c.x * sn + c.y * cs}, col, uv[i]});
    }
    for (int i : {0, 1, 2, 0, 2, 3}) idx.push_back(base + i);
  }
  if (idx.empty()) return true;
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_RenderGeometry(m.ren, tex, verts.data(), static_cast<int>(verts.size()), idx.data(), static_cast<int>(idx.size()));
  return true;
}

void SdlRenderer::PushClip(const Rect& r) {
  Impl& m = *impl_;
  // Rounds outwards, so a pixel the rectangle partly covers stays visible: x from 10.4 to 30.6
  // becomes 10 to 31.
  int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
  int x1 = static_cast<int>(std::ceil(r.xMax())), y1 = static_cast<int>(std::ceil(r.yMax()));
  if (!m.clips.empty()) {
    const SDL_Rect& p = m.clips.back();
    x0 = std::max(x0, p.x);
    y0 = std::max(y0, p.y);
    x1 = std::min(x1, p.x + p.w);
    y1 = std::min(y1, p.y + p.h);
  }
  // Rectangles that do not meet give a size of 0, not a negative one. Whatever is pushed on top
  // stays empty too, until a pop uncovers an entry with area.
  m.clips.push_back(SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
  m.ApplyClip();
}

void SdlRenderer::PopClip() {
  Impl& m = *impl_;
  // A pop without a matching push leaves the output unclipped.
  if (!m.clips.empty()) m.clips.pop_back();
  m.ApplyClip();
}

bool SdlRenderer::SavePng(const std::string& path) {
  return SavePngArea(*this, path, Rect(0, 0, static_cast<float>(Width()), static_cast<float>(Height())), true);
}

// Holds one path until the next EndFrame: a second call before then replaces the first, and an
// empty path cancels it. The result of the write is not reported back here.
void SdlRenderer::QueueScreenshot(const std::string& path) { impl_->queuedShot = path; }

// Clear is returned outside the output and when the read fails, so it cannot be told apart from a
// transparent pixel.
Color SdlRenderer::ReadPixel(int x, int y) {
  Impl& m = *impl_;
  if (x < 0 || y < 0 || x >= m.w || y >= m.h) return Color::clear();
  Uint32 px = 0;
  SDL_Rect r{x, y, 1, 1};
  if (SDL_RenderReadPixels(m.ren, &r, SDL_PIXELFORMAT_ARGB8888, &px, 4) != 0) return Color::clear();
  // ARGB8888 packs alpha in the top byte and blue in the lowest: 0x80FF0000 reads as red 1 with
  // alpha 128 / 255, about 0.5.
  return Color(static_cast<float>((px >> 16) & 0xFF) / 255.0f, static_cast<float>((px >> 8) & 0xFF) / 255.0f,
               static_cast<float>(px & 0xFF) / 255.0f, static_cast<float>((px >> 24) & 0xFF) / 255.0f);
}

// Counts names looked up, including pictures and failed sprites that hold no texture here.
size_t SdlRenderer::CachedSpriteCount() const { return impl_->sprites.size(); }
size_t SdlRenderer::CachedTextCount() const { return impl_->texts.size(); }
size_t SdlRenderer::CachedPictureCount() const { return impl_->pictures.size(); }

}  // namespace eng
