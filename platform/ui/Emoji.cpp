/*
 * Turns the sprite picture table into entries and draws an entry as an SDL surface from colour
 * emoji glyphs. Table text goes through EmojiTable::Parse, and FindSpritePicture hands out a copy
 * of one entry, which RasterizePicture can draw at a size such as PictureRasterSize gives. Drawing
 * takes the FontState lock, opens the font if needed, gets glyph renders from a small cache, and
 * lays plate, main emoji and corner emoji, in that order, on a float buffer. Colours stay
 * premultiplied from the cached render until the last step, which converts them to the straight
 * alpha of the returned surface.
 */
#include "platform/ui/Emoji.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>

#include "platform/engine/Log.h"
#include "platform/resources/Resources.h"
#include "platform/ui/TextEngine.h"

namespace eng {
namespace {

constexpr const char* kFontFamily = "Noto Color Emoji";
constexpr const char* kFontPackage = "fonts-noto-color-emoji";
// Kept without its extension; ReadTable adds ".tsv" when it names the file in a warning.
constexpr const char* kTablePath = "Sprites/emoji";
// The font's colour glyphs are bitmaps of one size; this asks for that strike.
constexpr int kFontPixelSize = 109;
// Glyph renders kept for further raster sizes.
constexpr size_t kMasterCacheLimit = 96;
// PictureRasterSize stays within these two limits. RasterizePicture shares the upper one but
// accepts sides down to 1.
constexpr int kMinRaster = 16;
constexpr int kMaxRaster = 512;

// Strips spaces and the '\r' of CRLF line ends, but not tabs: tabs separate columns, and dropping
// a leading one would shift every column of the line.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Keeps empty pieces, so "a<TAB><TAB>b" gives "a", "" and "b" and columns hold their positions.
// The result has at least one piece even for empty text, which is why Parse may read cols[0]
// unchecked. The pieces are views into `s` and must not outlive it.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return out;
}

// A column left blank and a column holding "-" mean the same: nothing given.
bool Empty(std::string_view column) { return column.empty() || column == "-"; }

// Hex code points separated by spaces ("U+" allowed); false on anything else.
bool ParseCodePoints(std::string_view text, std::u32string& out, std::string& error) {
  out.clear();
  for (std::string_view token : Split(text, ' ')) {
    token = Trim(token);
    if (token.empty()) continue;
    if (token.size() > 2 && (token[0] == 'U' || token[0] == 'u') && token[1] == '+') token.remove_prefix(2);
    // Six hex digits are at most 0xFFFFFF, so the sum below cannot overflow; the range check after
    // the loop then rejects what lies above 0x10FFFF.
    if (token.size() > 6) {
      error = "code point \"" + std::string(token) + "\" is too long";
      return false;
    }
    char32_t cp = 0;
    for (char c : token) {
      int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (v < 0) {
        error = "\"" + std::string(token) + "\" is not a hex code point";
        return false;
      }
      cp = cp * 16 + static_cast<char32_t>(v);
    }
    // Zero and the surrogate halves are not characters that can be encoded as UTF-8, which
    // GetMaster needs to do with the result.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      error = "\"" + std::string(token) + "\" is not a character";
      return false;
    }
    out.push_back(cp);
  }
  if (out.empty()) error = "no code point";
  return !out.empty();
}

// Fills in the plate fields of `p`. On failure `p` may already be changed (a good shape followed
// by a bad colour), so the caller has to drop it, as Parse does.
bool ParsePlate(std::string_view text, EmojiPicture& p, std::string& error) {
  if (Empty(text)) return true;
  if (text.size() == 2 && text[0] == 'q' && text[1] >= '1' && text[1] <= '5') {
    p.plate = PlateShape::Square;
    p.plateColor = QualityPlateColor(text[1] - '0');
    return true;
  }
  std::vector<std::string_view> parts;
  for (std::string_view part : Split(text, ' '))
    if (!Trim(part).empty()) parts.push_back(Trim(part));
  static const std::map<std::string_view, std::pair<PlateShape, Color>> kShapes = {
      {"round", {PlateShape::Round, Color(0.91f, 0.93f, 0.97f, 1)}},
      {"square", {PlateShape::Square, Color(0.36f, 0.45f, 0.62f, 1)}},
      {"glow", {PlateShape::Glow, Color(1, 0.84f, 0.29f, 1)}},
  };
  // A column of several blanks cannot get here through Parse, which trims it first, but the empty
  // list is still handled before parts[0] is read.
  auto shape = parts.empty() ? kShapes.end() : kShapes.find(parts[0]);
  if (shape == kShapes.end() || parts.size() > 2) {
    error = "plate \"" + std::string(text) + "\" is not round, square, glow or q1..q5";
    return false;
  }
  p.plate = shape->second.first;
  p.plateColor = shape->second.second;
  // A colour of its own replaces the shape's default: "round" alone is a pale disc, "round
  // #FF0000" a red one. Blank parts were left out above, so parts[1][0] exists.
  if (parts.size() == 2) {
    std::optional<Color> c = parts[1][0] == '#' ? Color::FromHex(parts[1]) : std::nullopt;
    if (!c) {
      error = "plate colour \"" + std::string(parts[1]) + "\" is not #RRGGBB";
      return false;
    }
    p.plateColor = *c;
  }
  return true;
}

bool ParseFilter(std::string_view text, EmojiPicture& p, std::string& error) {
  if (Empty(text)) return true;
  if (text == "gray") {
    p.gray = true;
    return true;
  }
  std::optional<Color> c = text[0] == '#' ? Color::FromHex(text) : std::nullopt;
  if (!c) {
    error = "filter \"" + std::string(text) + "\" is not gray or #RRGGBB";
    return false;
  }
  p.multiply = *c;
  return true;
}

}  // namespace

// The plate colour counts when there is a plate; without one it is not drawn, so two entries
// differing just there look the same.
bool EmojiPicture::SameLook(const EmojiPicture& o) const {
  return glyphs == o.glyphs && badge == o.badge && plate == o.plate &&
         (plate == PlateShape::None || plateColor == o.plateColor) && gray == o.gray && multiply == o.multiply;
}

// ---- the table ------------------------------------------------------------------------------

EmojiTable EmojiTable::Parse(std::string_view text, std::vector<std::string>* errors) {
  EmojiTable table;
  struct Alias {
    std::string name, target;
    int line;
  };
  std::vector<Alias> aliases;
  // Without an `errors` list the message is dropped, but the line is skipped all the same.
  auto fail = [&](int line, const std::string& what) {
    if (errors) errors->push_back("line " + std::to_string(line) + ": " + what);
  };
  // A UTF-8 byte order mark would otherwise become part of the first line, hiding a leading '#' or
  // spoiling the first name.
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
      static_cast<unsigned char>(text[2]) == 0xBF)
    text.remove_prefix(3);
  int lineNo = 0;
  for (std::string_view line : Split(text, '\n')) {
    ++lineNo;
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string_view> cols = Split(line, '\t');
    for (std::string_view& c : cols) c = Trim(c);
    std::string name(cols[0]);
    if (!IsSafeAssetName(name)) {
      fail(lineNo, "\"" + name + "\" is not a sprite name");
      continue;
    }
    // The first accepted line for a name wins, and names waiting in `aliases` count too. A line
    // rejected for a fault does not reserve its name, so a later correct line can still define it.
    if (table.entries_.count(name) || std::any_of(aliases.begin(), aliases.end(), [&](const Alias& a) { return a.name == name; })) {
      fail(lineNo, "\"" + name + "\" is listed twice");
      continue;
    }
    // Also guarantees that cols[1][0] below exists.
    if (cols.size() < 2 || cols[1].empty()) {
      fail(lineNo, "\"" + name + "\" has no picture");
      continue;
    }
    if (cols.size() > 5) {
      fail(lineNo, "\"" + name + "\" has more than five columns");
      continue;
    }
    if (cols[1][0] == '@') {
      bool rest = std::any_of(cols.begin() + 2, cols.end(), [](std::string_view c) { return !Empty(c); });
      if (rest || cols[1].size() < 2) fail(lineNo, "\"" + name + "\": a reused picture takes no other column");
      else aliases.push_back({name, std::string(cols[1].substr(1)), lineNo});
      continue;
    }
    EmojiPicture p;
    p.name = name;
    std::string error;
    // "-" passes with no glyphs here; the check below then demands a plate. A badge alone is not
    // enough to make a picture.
    bool ok = Empty(cols[1]) || ParseCodePoints(cols[1], p.glyphs, error);
    if (ok && cols.size() > 2 && !Empty(cols[2])) ok = ParseCodePoints(cols[2], p.badge, error);
    if (ok && cols.size() > 3) ok = ParsePlate(cols[3], p, error);
    if (ok && cols.size() > 4) ok = ParseFilter(cols[4], p, error);
    if (ok && p.glyphs.empty() && p.plate == PlateShape::None) {
      ok = false;
      error = "neither a picture nor a plate";
    }
    if (!ok) {
      fail(lineNo, "\"" + name + "\": " + error);
      continue;
    }
    table.entries_.emplace(name, std::move(p));
  }
  // Reused pictures name an entry with its own picture (no chains), so the order of lines does
  // not matter and no loop can form.
  std::vector<EmojiPicture> reused;
  // The copies are collected first and added after the loop. Added at once, an earlier alias could
  // be found as the target of a later one, and the result would depend on line order.
  for (const Alias& a : aliases) {
    auto it = table.entries_.find(a.target);
    if (it == table.entries_.end()) {
      fail(a.line, "\"" + a.name + "\" reuses \"" + a.target + "\", which has no picture of its own");
      continue;
    }
    reused.push_back(it->second);
    reused.back().name = a.name;
  }
  for (EmojiPicture& p : reused) {
    // The key is a separate copy because `p`, with its name field, is moved into the map in the
    // same call.
    std::string name = p.name;
    table.entries_.emplace(std::move(name), std::move(p));
  }
  return table;
}

const EmojiPicture* EmojiTable::Find(std::string_view name) const {
  auto it = entries_.find(std::string(name));
  return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> EmojiTable::Names() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const auto& [name, p] : entries_) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// No text gives an empty table without warnings, so a missing file is not reported as an error.
std::shared_ptr<const EmojiTable> ReadTable(const std::optional<std::string>& text) {
  std::vector<std::string> errors;
  auto table = std::make_shared<EmojiTable>(text ? EmojiTable::Parse(*text, &errors) : EmojiTable());
  for (const std::string& e : errors) Log::Warning(std::string("sprites: ") + kTablePath + ".tsv " + e);
  return table;
}

}  // namespace

std::shared_ptr<const EmojiTable> SpritePictureTable() {
  static RootTextTable<EmojiTable> table(kTablePath, &ReadTable);
  return table.Get();
}

// Copies the entry out instead of returning the pointer from Find, which points into the table and
// is sure to be valid only while `table` is held here. `out` may be null to ask just whether the
// name exists, and is left untouched when it does not.
bool FindSpritePicture(std::string_view name, EmojiPicture* out) {
  std::shared_ptr<const EmojiTable> table = SpritePictureTable();
  const EmojiPicture* p = table->Find(name);
  if (p && out) *out = *p;
  return p != nullptr;
}

// Values outside 1..5 take the nearest end: 0 gives the first colour, 9 the fifth.
Color QualityPlateColor(int q) {
  static const Color kColors[5] = {
      *Color::FromHex("#B8C2CC"), *Color::FromHex("#5CC85A"), *Color::FromHex("#3D8BFF"),
      *Color::FromHex("#B05CFF"), *Color::FromHex("#FFB22E"),
  };
  return kColors[std::clamp(q, 1, 5) - 1];
}

int PictureRasterSize(float drawnPixels) {
  // Written as a negated comparison so that NaN also ends here and does not reach the cast to int.
  if (!(drawnPixels > kMinRaster)) return kMinRaster;
  if (drawnPixels >= kMaxRaster) return kMaxRaster;
  // The small subtraction keeps rounding noise from jumping a step: 64.0005 stays 64, where a
  // plain ceil would make it 65 and the step rounding 72.
  int px = static_cast<int>(std::ceil(drawnPixels - 1e-3f));
  int step = 1;
  while (step * 16 <= px) step *= 2;  // the largest power of two at most px / 8
  // For 100 pixels the loop stops at step 8 (8 * 16 > 100), and 100 rounds up to 104. For 500 the
  // step is 32 and the result 512.
  return std::min(kMaxRaster, (px + step - 1) / step * step);
}

// ---- the font and the rasteriser ------------------------------------------------------------

namespace {

// A glyph render in premultiplied RGBA bytes, with the box of its visible pixels.
struct Master {
  // Premultiplied so that averaging pixels in DrawGlyph weighs each colour by its alpha; with
  // straight colours, transparent pixels would tint the edges.
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // visible pixels: [x0, x1) x [y0, y1)
};

struct FontState {
  // The text library is started (and ended) by the interface's font library, which must
  // therefore outlive this font.
  FontState() { FontLibrary::Instance().FaceFiles(); }
  ~FontState() {
    if (font) TTF_CloseFont(font);
  }
  // Guards all the fields below. OpenFont and GetMaster do not lock it themselves; their callers
  // hold it.
  std::mutex mu;
  bool searched = false;
  bool disabled = false;
  bool told = false;
  TTF_Font* font = nullptr;
  std::map<std::u32string, std::shared_ptr<const Master>> masters;
};
FontState& Fonts() {
  static FontState s;
  return s;
}

// Atomic because RasterizedPictureCount reads it without taking the font lock.
std::atomic<int> g_rasterized{0};

// Opens the font on first use; false (and one warning) when it is missing.
bool OpenFont(FontState& f) {
  // The search is made once and a failure is not retried. While the font is disabled `searched`
  // stays false, so the search can still happen after it is enabled again.
  if (!f.searched && !f.disabled) {
    f.searched = true;
    std::string file;
    if (TTF_WasInit() != 0 && FcInit()) {
      file = FindFontFile(kFontFamily);
      FcFini();
    }
    if (!file.empty()) {
      f.font = TTF_OpenFont(file.c_str(), kFontPixelSize);
      if (!f.font) Log::Warning("sprites: cannot open " + file + ": " + TTF_GetError());
    }
  }
  bool ok = !f.disabled && f.font;
  if (!ok && !f.told) {
    f.told = true;
    Log::Warning(std::string("sprites: colour emoji font \"") + kFontFamily + "\" not found (Debian package " +
                 kFontPackage + "); sprites are drawn as placeholders");
  }
  return ok;
}

// The render of one emoji sequence, or null when the font lacks it. Shared, so that a render in
// use stays valid when the cache is emptied.
std::shared_ptr<const Master> GetMaster(FontState& f, const std::u32string& glyphs) {
  // `glyphs` must not be empty, since its first element is read below; RasterizePicture checks
  // that. Failures are not cached, so a sequence that cannot be drawn is tried again on each
  // request.
  auto it = f.masters.find(glyphs);
  if (it != f.masters.end()) return it->second;
  // Checks just the first code point. The later ones may be joiners or variation selectors, which
  // shape the sequence and need no picture of their own.
  if (!TTF_GlyphIsProvided32(f.font, static_cast<Uint32>(glyphs[0]))) return nullptr;
  std::string utf8;
  for (char32_t cp : glyphs) AppendUtf8(utf8, cp);
  SDL_Surface* s = TTF_RenderUTF8_Blended(f.font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!rgba) return nullptr;
  auto made = std::make_shared<Master>();
  Master& m = *made;
  m.w = rgba->w;
  m.h = rgba->h;
  m.px.resize(static_cast<size_t>(m.w) * static_cast<size_t>(m.h) * 4);
  // The box starts inside out (x0 = w, x1 = 0) so the first visible pixel sets all four sides. If
  // none is found it stays that way, which the test after the loop detects.
  m.x0 = m.w;
  m.y0 = m.h;
  SDL_LockSurface(rgba);
  for (int y = 0; y < m.h; ++y) {
    // Rows are stepped by pitch, as SDL may pad them beyond w * 4 bytes.
    const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < m.w; ++x) {
      const Uint8* p = row + x * 4;
      uint8_t* q = &m.px[(static_cast<size_t>(y) * static_cast<size_t>(m.w) + static_cast<size_t>(x)) * 4];
      int a = p[3];
      // Adding 127 rounds to nearest: colour 200 at alpha 128 gives 25727 / 255 = 100.
      for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>((p[c] * a + 127) / 255);
      q[3] = static_cast<uint8_t>(a);
      // Nearly transparent fringe pixels do not widen the box, which would make the emoji smaller
      // and shift it off centre.
      if (a > 8) {
        m.x0 = std::min(m.x0, x);
        m.y0 = std::min(m.y0, y);
        m.x1 = std::max(m.x1, x + 1);
        m.y1 = std::max(m.y1, y + 1);
      }
    }
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  if (m.x1 <= m.x0 || m.y1 <= m.y0) return nullptr;  // nothing visible: not a picture
  // The whole cache is dropped at the limit, with no order of use to keep. This can happen while
  // the badge is fetched and the main glyph is already in hand.
  if (f.masters.size() >= kMasterCacheLimit) f.masters.clear();
  f.masters.emplace(glyphs, made);
  return made;
}

// A picture being built: premultiplied RGBA floats.
struct Canvas {
  int w, h;
  std::vector<float> px;
  Canvas(int w_, int h_) : w(w_), h(h_), px(static_cast<size_t>(w_) * static_cast<size_t>(h_) * 4, 0.0f) {}
  // No bounds check: x and y must lie inside the buffer. The drawing functions clip their loops to
  // it.
  float* at(int x, int y) { return &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4]; }
  // Lays a premultiplied colour over a pixel.
  void Over(int x, int y, float r, float g, float b, float a) {
    // Source-over for premultiplied colours: white at half cover (0.5, alpha 0.5) over opaque
    // black gives 0.5 with alpha 1.
    float* d = at(x, y);
    float k = 1 - a;
    d[0] = r + d[0] * k;
    d[1] = g + d[1] * k;
    d[2] = b + d[2] * k;
    d[3] = a + d[3] * k;
  }
};

Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, t); }
Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

void DrawPlate(Canvas& cv, const EmojiPicture& p) {
  float w = static_cast<float>(cv.w), h = static_cast<float>(cv.h);
  float side = std::min(w, h);
  float cx = w / 2, cy = h / 2;
  Color base = p.plateColor;
  // The rim is 5% of the shorter side, but at least 1.5 pixels so that it still shows on small
  // rasters.
  float rim = std::max(1.5f, side * 0.05f);
  for (int y = 0; y < cv.h; ++y) {
    float py = static_cast<float>(y) + 0.5f;
    for (int x = 0; x < cv.w; ++x) {
      float px = static_cast<float>(x) + 0.5f;
      Color c;
      float cover;
      if (p.plate == PlateShape::Square) {
        // A rounded rectangle over the whole surface, lighter at the top, with a darker rim.
        float rad = side * 0.18f;
        // Distance to the rounded outline, negative inside, with the outline half a pixel within
        // the surface. On a 100 x 100 plate the radius is 18; in the middle row, x = 99 gives qx =
        // 18 and d = 0, so cover is 0.5, and x = 98 gives d = -1 and full cover.
        float qx = std::max(std::fabs(px - cx) - (w / 2 - 0.5f - rad), 0.0f);
        float qy = std::max(std::fabs(py - cy) - (h / 2 - 0.5f - rad), 0.0f);
        float d = std::sqrt(qx * qx + qy * qy) - rad;
        cover = Mathf::Clamp01(0.5f - d);
        // 0 in the rim and 1 in the fill, with a one-pixel blend where the depth equals the rim:
        // for a rim of 5, d = -5 gives 0.5.
        float inner = Mathf::Clamp01(-(d + rim) + 0.5f);
        Color fill = Mix(Mix(base, Color::white(), 0.3f), Shade(base, 0.82f), py / h);
        c = Mix(Shade(base, 0.6f), fill, inner);
      } else if (p.plate == PlateShape::Round) {
        float rad = side * 0.48f;
        float dist = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
        float d = dist - rad;
        cover = Mathf::Clamp01(0.5f - d);
        float inner = Mathf::Clamp01(-(d + rim) + 0.5f);
        Color fill = Mix(Mix(base, Color::white(), 0.25f), Shade(base, 0.9f), dist / rad);
        c = Mix(Shade(base, 0.68f), fill, inner);
      } else {
        // A light, white in the middle, fading out to the edge of the middle square.
        float t = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy)) / (side * 0.5f);
        cover = t < 1 ? std::pow(1 - t, 1.3f) : 0.0f;
        c = Mix(Color::white(), base, Mathf::Clamp01(t * 1.8f));
      }
      // The plate colour's alpha enters here; the alpha of the mixed colour `c` is not used.
      // Multiplying r, g and b by `a` gives the premultiplied form Over expects.
      float a = cover * base.a;
      if (a <= 0) continue;
      cv.Over(x, y, c.r * a, c.g * a, c.b * a, a);
    }
  }
}

// Draws the visible part of `m` fitted into the square box (bx, by, size), centred.
void DrawGlyph(Canvas& cv, const Master& m, float bx, float by, float size, const EmojiPicture& p) {
  float sw = static_cast<float>(m.x1 - m.x0), sh = static_cast<float>(m.y1 - m.y0);
  // The smaller ratio keeps the proportions: a 120 x 100 glyph in a box of 60 gets k = 0.5, is
  // drawn 60 x 50, and starts 5 pixels down. GetMaster returns no render with an empty box, so sw
  // and sh are above zero.
  float k = std::min(size / sw, size / sh);  // destination pixels per source pixel
  float dw = sw * k, dh = sh * k;
  float ox = bx + (size - dw) / 2, oy = by + (size - dh) / 2;
  float inv = 1 / k;  // source pixels per destination pixel
  auto src = [&](int x, int y, int c) {
    return static_cast<float>(m.px[(static_cast<size_t>(y) * static_cast<size_t>(m.w) + static_cast<size_t>(x)) * 4 +
                                   static_cast<size_t>(c)]) / 255.0f;
  };
  int xa = std::max(0, static_cast<int>(std::floor(ox))), xb = std::min(cv.w, static_cast<int>(std::ceil(ox + dw)));
  int ya = std::max(0, static_cast<int>(std::floor(oy))), yb = std::min(cv.h, static_cast<int>(std::ceil(oy + dh)));
  for (int y = ya; y < yb; ++y) {
    for (int x = xa; x < xb; ++x) {
      float acc[4] = {0, 0, 0, 0};
      if (inv >= 1) {
        // Shrinking: the mean over the source area the pixel covers.
        float u0 = static_cast<float>(m.x0) + (static_cast<float>(x) - ox) * inv, u1 = u0 + inv;
        float v0 = static_cast<float>(m.y0) + (static_cast<float>(y) - oy) * inv, v1 = v0 + inv;
        int i0 = std::max(m.x0, static_cast<int>(std::floor(u0))), i1 = std::min(m.x1, static_cast<int>(std::ceil(u1)));
        int j0 = std::max(m.y0, static_cast<int>(std::floor(v0))), j1 = std::min(m.y1, static_cast<int>(std::ceil(v1)));
        for (int j = j0; j < j1; ++j) {
          // Source pixels count by how much of them is covered. With inv = 2.5, a span from 12.5
          // to 15 weighs columns 12, 13 and 14 by 0.5, 1 and 1.
          float wy = std::min(v1, static_cast<float>(j + 1)) - std::max(v0, static_cast<float>(j));
          for (int i = i0; i < i1; ++i) {
            float wgt = wy * (std::min(u1, static_cast<float>(i + 1)) - std::max(u0, static_cast<float>(i)));
            for (int c = 0; c < 4; ++c) acc[c] += wgt * src(i, j, c);
          }
        }
        // Divides by the full area, not by the sum of weights, so what lies outside the glyph's
        // box counts as transparent and the edges come out soft.
        for (float& a : acc) a /= inv * inv;
      } else {
        // Growing: bilinear between the four nearest source pixels.
        float u = static_cast<float>(m.x0) + (static_cast<float>(x) + 0.5f - ox) * inv - 0.5f;
        float v = static_cast<float>(m.y0) + (static_cast<float>(y) + 0.5f - oy) * inv - 0.5f;
        int i = static_cast<int>(std::floor(u)), j = static_cast<int>(std::floor(v));
        float fu = u - static_cast<float>(i), fv = v - static_cast<float>(j);
        for (int dj = 0; dj < 2; ++dj)
          for (int di = 0; di < 2; ++di) {
            int si = i + di, sj = j + dj;
            if (si < m.x0 || sj < m.y0 || si >= m.x1 || sj >= m.y1) continue;
            float wgt = (di ? fu : 1 - fu) * (dj ? fv : 1 - fv);
            for (int c = 0; c < 4; ++c) acc[c] += wgt * src(si, sj, c);
          }
      }
      float a = Mathf::Clamp01(acc[3]);
      if (a <= 0) continue;
      float r = acc[0], g = acc[1], b = acc[2];
      if (p.gray) {
        // Silver: brightness, lifted a little and cooled.
        float l = 0.3f * r + 0.59f * g + 0.11f * b;
        r = l * 0.86f + 0.1f * a;
        g = l * 0.88f + 0.1f * a;
        b = l * 0.9f + 0.13f * a;
      }
      r *= p.multiply.r;
      g *= p.multiply.g;
      b *= p.multiply.b;
      // A premultiplied colour may not exceed its alpha; the min restores that after the gray
      // lift, the filter and rounding.
      cv.Over(x, y, std::min(r, a), std::min(g, a), std::min(b, a), a);
    }
  }
}

}  // namespace

bool EmojiFont::Available() {
  FontState& f = Fonts();
  std::lock_guard lock(f.mu);
  return OpenFont(f);
}

// An open font and the cached renders are kept, so enabling again costs nothing. Clearing `told`
// in both directions lets a font that really is missing be reported once more.
void EmojiFont::SetDisabledForTesting(bool disabled) {
  FontState& f = Fonts();
  std::lock_guard lock(f.mu);
  f.disabled = disabled;
  f.told = false;
}

// Holds the font lock for the whole drawing, so calls from several threads run one after another.
// A plate without an emoji also needs the font and gives null without it.
SDL_Surface* RasterizePicture(const EmojiPicture& picture, int width, int height) {
  FontState& f = Fonts();
  std::lock_guard lock(f.mu);
  if (!OpenFont(f)) return nullptr;
  // Sides are limited to 1..512, so the surface can differ from the requested size; take its real
  // size from the surface.
  width = std::clamp(width, 1, kMaxRaster);
  height = std::clamp(height, 1, kMaxRaster);
  std::shared_ptr<const Master> glyph = picture.glyphs.empty() ? nullptr : GetMaster(f, picture.glyphs);
  // A glyph that cannot be drawn fails the whole picture, and so does a badge; no bare plate is
  // returned in its place.
  if (!picture.glyphs.empty() && !glyph) return nullptr;
  std::shared_ptr<const Master> badge = picture.badge.empty() ? nullptr : GetMaster(f, picture.badge);
  if (!picture.badge.empty() && !badge) return nullptr;

  // This is the local float buffer, not the interface component of the same name; including
  // platform/ui/Canvas.h here would make the name ambiguous.
  Canvas cv(width, height);
  if (picture.plate != PlateShape::None) DrawPlate(cv, picture);
  float side = static_cast<float>(std::min(width, height));
  float sx = (static_cast<float>(width) - side) / 2, sy = (static_cast<float>(height) - side) / 2;
  if (glyph) {
    // Indexed by the PlateShape value, so a new shape needs an entry here. On a 200 x 100 surface
    // with a round plate, side is 100 and size 62, so the emoji's box starts at x = 50 + 19 = 69.
    static const float kFill[] = {0.92f, 0.62f, 0.72f, 0.7f};  // by plate shape
    float size = side * kFill[static_cast<int>(picture.plate)];
    DrawGlyph(cv, *glyph, sx + (side - size) / 2, sy + (side - size) / 2, size, picture);
  }
  if (badge) {
    EmojiPicture plain;  // the corner emoji keeps its own colours
    float size = side * 0.46f;
    // Drawn last to lie over the emoji, in the top-right corner of the middle square: for side 100
    // its box is 46 wide and starts at x = 54.
    DrawGlyph(cv, *badge, sx + side - size, sy, size, plain);
  }

  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) return nullptr;
  SDL_LockSurface(out);
  for (int y = 0; y < height; ++y) {
    Uint8* row = static_cast<Uint8*>(out->pixels) + y * out->pitch;
    for (int x = 0; x < width; ++x) {
      const float* p = cv.at(x, y);
      // Dividing by alpha undoes the premultiplication, and zero alpha is left out to avoid 0 / 0.
      // Colour 0.25 at alpha 0.5 becomes 0.5, stored as 128.
      float a = Mathf::Clamp01(p[3]);
      Uint8* q = row + x * 4;
      for (int c = 0; c < 3; ++c)
        q[c] = a > 0 ? static_cast<Uint8>(Mathf::Clamp01(p[c] / a) * 255.0f + 0.5f) : 0;
      q[3] = static_cast<Uint8>(a * 255.0f + 0.5f);
    }
  }
  SDL_UnlockSurface(out);
  // Counted just on success; the null returns above do not reach it.
  ++g_rasterized;
  return out;
}

int RasterizedPictureCount() { return g_rasterized.load(); }

}  // namespace eng
