#include "platform/ui/TextEngine.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <strings.h>
#include <unordered_map>

#include "platform/engine/Log.h"

namespace eng {

// ---------------------------------------------------------------------------------------------
// UTF-8

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    int len = 0;
    char32_t cp = 0;
    char32_t minCp = 0;
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; minCp = 0x80; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; minCp = 0x800; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; minCp = 0x10000; }
    bool ok = len > 0 && i + len <= n;
    for (int k = 1; ok && k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (cc & 0x3F);
    }
    if (ok && (cp < minCp || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// ---------------------------------------------------------------------------------------------
// Markup

std::vector<ColoredSpan> ParseColorMarkup(std::string_view text, bool markup, Color base) {
  std::u32string cps = DecodeUtf8(text);
  std::vector<ColoredSpan> spans;
  std::vector<Color> stack{base};
  auto emit = [&](char32_t cp) {
    if (spans.empty() || spans.back().color != stack.back()) spans.push_back({{}, stack.back()});
    spans.back().text.push_back(cp);
  };
  auto startsWith = [&](size_t i, std::u32string_view lit) {
    if (i + lit.size() > cps.size()) return false;
    for (size_t k = 0; k < lit.size(); ++k) {
      char32_t c = cps[i + k];
      if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
      if (c != lit[k]) return false;
    }
    return true;
  };
  for (size_t i = 0; i < cps.size();) {
    if (markup && cps[i] == '<') {
      if (startsWith(i, U"</color>") && stack.size() > 1) {
        stack.pop_back();
        i += 8;
        continue;
      }
      if (startsWith(i, U"<color=")) {
        size_t close = cps.find(U'>', i + 7);
        if (close != std::u32string::npos && close - (i + 7) <= 10) {
          std::string hex;
          for (size_t k = i + 7; k < close; ++k) {
            char32_t c = cps[k];
            if (c == '"' || c == '\'') continue;
            if (c > 0x7F) { hex.clear(); break; }
            hex.push_back(static_cast<char>(c));
          }
          if (!hex.empty() && hex[0] == '#') {
            if (auto col = Color::FromHex(hex)) {
              Color c = *col;
              c.a *= base.a;
              stack.push_back(c);
              i = close + 1;
              continue;
            }
          }
        }
      }
    }
    emit(cps[i]);
    ++i;
  }
  return spans;
}

// ---------------------------------------------------------------------------------------------
// Fonts

namespace {

struct FaceWanted {
  std::vector<const char*> families;
};

// Latin and Cyrillic, then CJK, then Thai.
const FaceWanted kWanted[] = {
    {{"DejaVu Sans"}},
    {{"WenQuanYi Micro Hei", "WenQuanYi Zen Hei"}},
    {{"Loma", "Garuda", "Kinnari", "Norasi", "Tlwg Typo"}},
};

bool IsCombining(char32_t cp) {
  return (cp >= 0x0300 && cp <= 0x036F) || cp == 0x0E31 || (cp >= 0x0E34 && cp <= 0x0E3A) ||
         (cp >= 0x0E47 && cp <= 0x0E4E) || (cp >= 0x20D0 && cp <= 0x20FF) || cp == 0x200D ||
         (cp >= 0xFE00 && cp <= 0xFE0F);
}

}  // namespace

std::string FindFontFile(const char* family) {
  std::string found;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (!pat) return found;
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* match = FcFontMatch(nullptr, pat, &res);
  if (match) {
    bool sameFamily = false;
    FcChar8* fam = nullptr;
    for (int k = 0; FcPatternGetString(match, FC_FAMILY, k, &fam) == FcResultMatch; ++k) {
      if (strcasecmp(reinterpret_cast<const char*>(fam), family) == 0) sameFamily = true;
    }
    FcChar8* file = nullptr;
    if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      found = reinterpret_cast<const char*>(file);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return found;
}

struct FontLibrary::Impl {
  bool loaded = false;
  bool ttfOk = false;
  bool disabled = false;
  std::vector<std::string> files;
  std::map<std::pair<int, int>, TTF_Font*> fonts;
  std::unordered_map<char32_t, int> faceOf;
  std::unordered_map<uint64_t, int> advances;  // (face, size, cp) -> pixels
};

FontLibrary& FontLibrary::Instance() {
  static FontLibrary lib;
  return lib;
}

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {}

FontLibrary::~FontLibrary() {
  for (auto& [key, f] : impl_->fonts) TTF_CloseFont(f);
  impl_->fonts.clear();
  if (impl_->ttfOk) TTF_Quit();
}

void FontLibrary::EnsureLoaded() {
  if (impl_->loaded) return;
  impl_->loaded = true;
  if (TTF_WasInit() == 0 && TTF_Init() != 0) {
    Log::Warning(std::string("fonts: text library failed: ") + TTF_GetError());
    return;
  }
  impl_->ttfOk = true;
  if (!FcInit()) {
    Log::Warning("fonts: fontconfig failed; using fixed text metrics");
    return;
  }
  for (const FaceWanted& w : kWanted) {
    for (const char* fam : w.families) {
      std::string file = FindFontFile(fam);
      if (!file.empty()) {
        impl_->files.push_back(file);
        break;
      }
    }
  }
  // Fontconfig is only needed for this search: release what it holds.
  FcFini();
  if (impl_->files.empty()) Log::Warning("fonts: no font found; using fixed text metrics");
}

bool FontLibrary::Available() {
  EnsureLoaded();
  return !impl_->disabled && impl_->ttfOk && !impl_->files.empty();
}

std::vector<std::string> FontLibrary::FaceFiles() {
  EnsureLoaded();
  if (impl_->disabled) return {};
  return impl_->files;
}

void FontLibrary::SetDisabledForTesting(bool disabled) { impl_->disabled = disabled; }

_TTF_Font* FontLibrary::Font(int face, int pixelSize) {
  if (!Available() || face < 0 || face >= static_cast<int>(impl_->files.size())) return nullptr;
  pixelSize = std::clamp(pixelSize, 1, 1000);
  auto key = std::make_pair(face, pixelSize);
  auto it = impl_->fonts.find(key);
  if (it != impl_->fonts.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(impl_->files[face].c_str(), pixelSize);
  if (!f) {
    Log::Warning("fonts: cannot open " + impl_->files[face] + ": " + TTF_GetError());
  } else {
    // Glyphs are measured one by one, so drawing must not kern either.
    TTF_SetFontKerning(f, 0);
  }
  impl_->fonts[key] = f;
  return f;
}

int FontLibrary::FaceFor(char32_t cp) {
  if (!Available()) return -1;
  auto it = impl_->faceOf.find(cp);
  if (it != impl_->faceOf.end()) return it->second;
  int chosen = 0;
  for (int i = 0; i < static_cast<int>(impl_->files.size()); ++i) {
    TTF_Font* f = Font(i, 16);
    if (f && TTF_GlyphIsProvided32(f, static_cast<Uint32>(cp))) {
      chosen = i;
      break;
    }
  }
  impl_->faceOf[cp] = chosen;
  return chosen;
}

static int IntSize(float size) { return std::max(1, static_cast<int>(std::lround(size))); }

float FontLibrary::Advance(int face, char32_t cp, float size) {
  if (size <= 0) return 0;
  if (face < 0 || !Available()) return cp == 0x200B || IsCombining(cp) ? 0.0f : 0.5f * size;
  int isz = IntSize(size);
  uint64_t key = (static_cast<uint64_t>(face) << 56) | (static_cast<uint64_t>(isz) << 32) | cp;
  auto it = impl_->advances.find(key);
  int adv = 0;
  if (it != impl_->advances.end()) {
    adv = it->second;
  } else {
    TTF_Font* f = Font(face, isz);
    int minx, maxx, miny, maxy;
    if (!f || TTF_GlyphMetrics32(f, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy, &adv) != 0) adv = 0;
    impl_->advances[key] = adv;
  }
  return static_cast<float>(adv) * size / static_cast<float>(isz);
}

float FontLibrary::Ascent(int face, float size) {
  TTF_Font* f = face >= 0 ? Font(face, IntSize(size)) : nullptr;
  if (!f) return size;
  return static_cast<float>(TTF_FontAscent(f)) * size / static_cast<float>(IntSize(size));
}

float FontLibrary::LineSkip(int face, float size) {
  TTF_Font* f = face >= 0 ? Font(face, IntSize(size)) : nullptr;
  if (!f) return 1.2f * size;
  return static_cast<float>(TTF_FontLineSkip(f)) * size / static_cast<float>(IntSize(size));
}

// ---------------------------------------------------------------------------------------------
// Layout

namespace {

bool IsSpace(char32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000 || cp == 0xA0; }

// Scripts written without spaces between words: a line may break between any two characters.
bool BreaksAnywhere(char32_t cp) {
  return (cp >= 0x0E00 && cp <= 0x0E7F) ||   // Thai
         (cp >= 0x2E80 && cp <= 0x9FFF) ||   // CJK radicals, punctuation, kana, ideographs
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
         (cp >= 0x20000 && cp <= 0x3FFFF) || cp == 0x200B;
}

// Punctuation that must not start a line.
bool NoBreakBefore(char32_t cp) {
  static const std::u32string_view kClosers = U",.!?;:)]}%，。、！？：；）」』】〉》…";
  return kClosers.find(cp) != std::u32string_view::npos;
}

struct Item {
  char32_t cp;
  int face;
  float adv;
  Color color;
};

}  // namespace

Vector2 TextLayout::LineOrigin(size_t i, const Rect& rect, TextAnchor alignment) const {
  if (i >= lines.size()) return {rect.x, rect.y};
  int a = static_cast<int>(alignment);
  float hx = (a % 3) * 0.5f;
  float vy = (a / 3) * 0.5f;
  return {rect.x + (rect.width - lines[i].width) * hx, rect.y + (rect.height - height) * vy + lines[i].y};
}

TextLayout LayoutText(std::string_view text, const TextStyle& style, float maxWidth) {
  FontLibrary& lib = FontLibrary::Instance();
  TextLayout out;
  const float size = std::max(0.0f, style.fontSize);
  out.fontSize = size;
  const bool fonts = lib.Available();

  // Items with faces; combining marks keep the face of their base character.
  std::vector<Item> items;
  std::vector<bool> usedFaces;
  for (const ColoredSpan& span : ParseColorMarkup(text, style.markup, style.color)) {
    for (char32_t cp : span.text) {
      if (cp == '\r') continue;
      int face = -1;
      if (fonts && cp != '\n') {
        face = lib.FaceFor(cp);
        if (IsCombining(cp) && !items.empty() && items.back().face >= 0 && items.back().cp != '\n') {
          TTF_Font* prev = lib.Font(items.back().face, 16);
          if (prev && TTF_GlyphIsProvided32(prev, static_cast<Uint32>(cp))) face = items.back().face;
        }
        if (face >= static_cast<int>(usedFaces.size())) usedFaces.resize(face + 1, false);
        if (face >= 0) usedFaces[face] = true;
      }
      float adv = cp == '\n' ? 0.0f : (cp == '\t' ? lib.Advance(face, ' ', size) * 4 : lib.Advance(face, cp, size));
      items.push_back({cp, face, adv, span.color});
    }
  }

  // Shared line metrics: the tallest face used sets the line height and the baseline.
  float lineSkip = 0, ascent = 0;
  if (fonts) {
    if (usedFaces.empty()) usedFaces.push_back(true);
    for (size_t f = 0; f < usedFaces.size(); ++f) {
      if (!usedFaces[f]) continue;
      lineSkip = std::max(lineSkip, lib.LineSkip(static_cast<int>(f), size));
      ascent = std::max(ascent, lib.Ascent(static_cast<int>(f), size));
    }
  } else {
    lineSkip = 1.2f * size;
    ascent = size;
  }
  out.lineHeight = lineSkip * style.lineSpacing;

  const bool wrap = style.wrap && maxWidth > 0;
  auto emitLine = [&](size_t a, size_t b, const std::vector<float>& prefix, size_t base) {
    TextLine line;
    line.y = static_cast<float>(out.lines.size()) * out.lineHeight;
    size_t lastKept = b;  // trailing spaces hang past the line's width
    while (lastKept > a && IsSpace(items[lastKept - 1].cp)) --lastKept;
    line.width = prefix[lastKept - base] - prefix[a - base];
    for (size_t k = a; k < b; ++k) {
      const Item& it = items[k];
      float x = prefix[k - base] - prefix[a - base];
      if (line.runs.empty() || line.runs.back().face != it.face || line.runs.back().color != it.color) {
        GlyphRun run;
        run.face = it.face;
        run.x = x;
        run.color = it.color;
        run.yOffset = it.face >= 0 ? ascent - lib.Ascent(it.face, size) : 0.0f;
        line.runs.push_back(std::move(run));
      }
      GlyphRun& run = line.runs.back();
      AppendUtf8(run.utf8, it.cp == '\t' ? U' ' : it.cp);
      run.width = x + it.adv - run.x;
    }
    out.width = std::max(out.width, line.width);
    out.lines.push_back(std::move(line));
  };

  if (items.empty()) return out;
  size_t start = 0;
  while (start <= items.size()) {
    size_t stop = start;
    while (stop < items.size() && items[stop].cp != '\n') ++stop;
    // Hard line [start, stop).
    std::vector<float> prefix(stop - start + 1, 0.0f);
    for (size_t k = start; k < stop; ++k) prefix[k - start + 1] = prefix[k - start] + items[k].adv;
    auto width = [&](size_t a, size_t b) { return prefix[b - start] - prefix[a - start]; };
    size_t lineStart = start;
    if (wrap) {
      for (size_t i = start; i < stop; ++i) {
        if (IsSpace(items[i].cp) || items[i].adv == 0) continue;
        while (i > lineStart && width(lineStart, i + 1) > maxWidth) {
          size_t b = 0;
          for (size_t k = i; k > lineStart; --k) {
            const Item& cur = items[k];
            const Item& prev = items[k - 1];
            if (IsSpace(cur.cp) || IsCombining(cur.cp) || NoBreakBefore(cur.cp)) continue;
            if (IsSpace(prev.cp) || BreaksAnywhere(cur.cp) || BreaksAnywhere(prev.cp)) {
              b = k;
              break;
            }
          }
          if (b == 0) {
            // One word wider than the line: break between characters.
            b = i;
            while (b > lineStart + 1 && IsCombining(items[b].cp)) --b;
            if (b <= lineStart) break;
          }
          emitLine(lineStart, b, prefix, start);
          lineStart = b;
          while (lineStart < i && IsSpace(items[lineStart].cp)) ++lineStart;
        }
      }
    }
    emitLine(lineStart, stop, prefix, start);
    if (stop >= items.size()) break;
    start = stop + 1;
  }
  out.height = out.lines.empty() ? 0.0f
                                  : (static_cast<float>(out.lines.size() - 1) * out.lineHeight + lineSkip);
  return out;
}

Vector2 PreferredTextSize(std::string_view text, const TextStyle& style) {
  TextStyle s = style;
  s.wrap = false;
  TextLayout l = LayoutText(text, s);
  return {l.width, l.height};
}

float PreferredTextHeight(std::string_view text, const TextStyle& style, float width) {
  return LayoutText(text, style, width).height;
}

}  // namespace eng
