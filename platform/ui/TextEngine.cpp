/*
 * Turns marked-up UTF-8 text into positioned lines of glyph runs, measured the way they are drawn.
 * LayoutText parses the markup into coloured spans, picks a face for each code point, has HarfBuzz
 * measure the runs through FontLibrary, and breaks hard lines that are too wide at ICU's
 * opportunities or, failing these, inside words. Fonts are searched for once, on first use; the
 * FontLibrary singleton caches faces and measurements without a lock, so one thread at a time may
 * use it. The break language is shared under a mutex, and each thread rebuilds its own iterators
 * when it changes.
 */
#include "platform/ui/TextEngine.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <mutex>
#include <strings.h>
#include <unordered_map>

#include "platform/engine/Log.h"

namespace eng {

// ---------------------------------------------------------------------------------------------
// UTF-8

std::u32string DecodeUtf8(std::string_view s) {
  // Malformed input does not fail: a byte that starts no valid sequence becomes U+FFFD and
  // decoding resumes at the next byte. A three-byte character cut after two bytes thus gives two
  // replacements.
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
    // The lead byte gives the length and top bits, and minCp is the smallest value that needs that
    // length. For D0 96: 0x10 shifted by 6, plus 0x16, is 0x416.
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; minCp = 0x80; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; minCp = 0x800; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; minCp = 0x10000; }
    bool ok = len > 0 && i + len <= n;
    for (int k = 1; ok && k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (cc & 0x3F);
    }
    // Refuses overlong forms (C0 80 would decode to 0, below minCp), values past the Unicode range
    // and surrogates.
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

// Does not check cp, so the caller must pass a valid code point, as DecodeUtf8 yields. 0x20AC
// becomes E2 82 AC.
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
  // The base colour stays at the bottom: a closing tag pops only above it, so back() is valid
  // throughout. A surplus closing tag, or an opening one whose colour does not parse, is kept as
  // plain text.
  std::vector<Color> stack{base};
  auto emit = [&](char32_t cp) {
    // Spans follow colour changes, not tags: a tag that repeats the current colour continues the
    // span, and a tag pair with nothing inside leaves none.
    if (spans.empty() || spans.back().color != stack.back()) spans.push_back({{}, stack.back()});
    spans.back().text.push_back(cp);
  };
  auto startsWith = [&](size_t i, std::u32string_view lit) {
    if (i + lit.size() > cps.size()) return false;
    for (size_t k = 0; k < lit.size(); ++k) {
      char32_t c = cps[i + k];
      // Only the text is lowered, so `lit` must be given in lower case.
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
              // A tag's alpha is relative to the base, so fading the whole text fades its coloured
              // parts as well: 1 under a base of 0.5 gives 0.5. An enclosing tag's alpha does not
              // count.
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

// The families are alternatives in order of preference; the first one installed supplies the face.
struct FaceWanted {
  std::vector<const char*> families;
};

// Latin and Cyrillic, then CJK, then Thai.
const FaceWanted kWanted[] = {
    {{"DejaVu Sans"}},
    {{"WenQuanYi Micro Hei", "WenQuanYi Zen Hei"}},
    {{"Loma", "Garuda", "Kinnari", "Norasi", "Tlwg Typo"}},
};

// Marks that attach to the character before them: diacritics, Thai vowel and tone signs, the
// zero-width joiner and variation selectors. Layout tries to keep them in their base's face, and
// the fixed metric gives them no width.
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
    // Fontconfig answers with its nearest font even when the family is not installed, so the match
    // counts only if one of its family names is the one asked for.
    bool sameFamily = false;
    FcChar8* fam = nullptr;
    for (int k = 0; FcPatternGetString(match, FC_FAMILY, k, &fam) == FcResultMatch; ++k) {
      if (strcasecmp(reinterpret_cast<const char*>(fam), family) == 0) sameFamily = true;
    }
    FcChar8* file = nullptr;
    if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      // The string belongs to the match, so it is copied before the pattern is destroyed.
      found = reinterpret_cast<const char*>(file);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return found;
}

// A face opened a second time for shaping: FreeType at the pixel size and hinting the text
// library renders with, and HarfBuzz on it, so shaped advances are the drawn ones.
struct ShapeFace {
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
};

struct FontLibrary::Impl {
  bool loaded = false;
  bool ttfOk = false;
  bool disabled = false;
  // The position in this list is the face number used throughout, and its order is the priority in
  // FaceFor.
  std::vector<std::string> files;
  // Keyed by face and pixel size. A font that failed to open is kept as null, so it is neither
  // retried nor reported again.
  std::map<std::pair<int, int>, TTF_Font*> fonts;
  std::unordered_map<char32_t, int> faceOf;
  std::unordered_map<uint64_t, int> advances;  // (face, size, cp) -> pixels
  FT_Library ft = nullptr;
  bool ftTried = false;
  std::map<std::pair<int, int>, ShapeFace> shapers;  // (face, pixel size)
  hb_buffer_t* buffer = nullptr;
  // Shaped runs: "face|px|" + the code points -> advance of each code point in pixels. Texts
  // are measured again every layout pass; cleared when it grows past kMaxShaped.
  std::unordered_map<std::string, std::vector<float>> shaped;
  static constexpr size_t kMaxShaped = 8192;

  ShapeFace* Shaper(int face, int px);
};

ShapeFace* FontLibrary::Impl::Shaper(int face, int px) {
  auto key = std::make_pair(face, px);
  auto it = shapers.find(key);
  // The entry is made before the face is opened, so a failed one remains with a null `hb` and
  // later calls give up at once. The returned pointer stays good as the map grows, because
  // std::map does not move its elements.
  if (it != shapers.end()) return it->second.hb ? &it->second : nullptr;
  ShapeFace& sf = shapers[key];
  if (!ftTried) {
    ftTried = true;
    if (FT_Init_FreeType(&ft) != 0) {
      ft = nullptr;
      Log::Warning("fonts: FreeType failed; measuring glyph by glyph");
    }
  }
  if (!ft) return nullptr;
  if (FT_New_Face(ft, files[static_cast<size_t>(face)].c_str(), 0, &sf.ft) != 0) {
    sf.ft = nullptr;
    return nullptr;
  }
  // The text library's size: px points at 72 dots per inch; its hinting: the normal target.
  if (FT_IS_SCALABLE(sf.ft)) FT_Set_Char_Size(sf.ft, 0, static_cast<FT_F26Dot6>(px) * 64, 0, 0);
  // HarfBuzz reads the scale from the face here, so the size must be set before. It takes no
  // ownership of the face, which has to outlive the HarfBuzz font.
  sf.hb = hb_ft_font_create(sf.ft, nullptr);
  if (sf.hb) hb_ft_font_set_load_flags(sf.hb, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL);
  return sf.hb ? &sf : nullptr;
}

FontLibrary& FontLibrary::Instance() {
  static FontLibrary lib;
  return lib;
}

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {}

FontLibrary::~FontLibrary() {
  // The order matters: each HarfBuzz font goes before its face, the faces before the FreeType
  // library, and the fonts before TTF_Quit.
  for (auto& [key, f] : impl_->fonts) TTF_CloseFont(f);
  impl_->fonts.clear();
  for (auto& [key, sf] : impl_->shapers) {
    if (sf.hb) hb_font_destroy(sf.hb);
    if (sf.ft) FT_Done_Face(sf.ft);
  }
  impl_->shapers.clear();
  if (impl_->buffer) hb_buffer_destroy(impl_->buffer);
  if (impl_->ft) FT_Done_FreeType(impl_->ft);
  if (impl_->ttfOk) TTF_Quit();
}

void FontLibrary::EnsureLoaded() {
  if (impl_->loaded) return;
  // Set before the work, so a failed load is not tried again and warns once.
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
        // One face per group. A group with nothing installed adds no entry, so later groups move
        // up: without a CJK font, the Thai one becomes face 1.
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

// Leaves loaded fonts and caches in place, so clearing the flag brings them back into use.
void FontLibrary::SetDisabledForTesting(bool disabled) { impl_->disabled = disabled; }

// The font stays owned by the library, so callers must not close it. Null means no fonts, a face
// out of range or a file that would not open.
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
    // Runs are measured by shaping without kerning (see Shape), so drawing must not kern either.
    TTF_SetFontKerning(f, 0);
  }
  impl_->fonts[key] = f;
  return f;
}

int FontLibrary::FaceFor(char32_t cp) {
  if (!Available()) return -1;
  auto it = impl_->faceOf.find(cp);
  if (it != impl_->faceOf.end()) return it->second;
  // The first face in priority order that has the glyph wins. When none has it, face 0 is kept and
  // draws its missing-glyph shape.
  int chosen = 0;
  for (int i = 0; i < static_cast<int>(impl_->files.size()); ++i) {
    // One size is enough for the test, as the set of glyphs does not depend on it.
    TTF_Font* f = Font(i, 16);
    if (f && TTF_GlyphIsProvided32(f, static_cast<Uint32>(cp))) {
      chosen = i;
      break;
    }
  }
  impl_->faceOf[cp] = chosen;
  return chosen;
}

// Fonts are opened at whole pixel sizes of at least 1, and callers scale the result back: at size
// 13.4 the font is opened at 13 and an advance of 7 becomes 7 * 13.4 / 13, about 7.2.
static int IntSize(float size) { return std::max(1, static_cast<int>(std::lround(size))); }

float FontLibrary::Advance(int face, char32_t cp, float size) {
  if (size <= 0) return 0;
  // The fixed metric without fonts: half the size per character, nothing for combining marks and
  // the zero-width space.
  if (face < 0 || !Available()) return cp == 0x200B || IsCombining(cp) ? 0.0f : 0.5f * size;
  int isz = IntSize(size);
  // Packs the face into the top 8 bits, the size into the next 24 and the code point into the low
  // 32.
  uint64_t key = (static_cast<uint64_t>(face) << 56) | (static_cast<uint64_t>(isz) << 32) | cp;
  auto it = impl_->advances.find(key);
  int adv = 0;
  if (it != impl_->advances.end()) {
    adv = it->second;
  } else {
    TTF_Font* f = Font(face, isz);
    int minx, maxx, miny, maxy;
    // A glyph without metrics is cached as width 0 too.
    if (!f || TTF_GlyphMetrics32(f, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy, &adv) != 0) adv = 0;
    impl_->advances[key] = adv;
  }
  return static_cast<float>(adv) * size / static_cast<float>(isz);
}

uint32_t FontLibrary::ScriptOf(std::u32string_view text) {
  hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
  // Spaces, digits and punctuation are shared between scripts, so the first character with a
  // script of its own decides: "12 Жук" is Cyrillic.
  for (char32_t cp : text) {
    hb_script_t sc = hb_unicode_script(uf, static_cast<hb_codepoint_t>(cp));
    if (sc != HB_SCRIPT_COMMON && sc != HB_SCRIPT_INHERITED && sc != HB_SCRIPT_UNKNOWN) return sc;
  }
  return HB_SCRIPT_UNKNOWN;
}

// Writes one advance per code point, so `out` needs room for text.size() floats. False means the
// run could not be shaped, and the caller measures glyph by glyph with Advance instead. A zero or
// negative size succeeds with zeros.
bool FontLibrary::Shape(int face, std::u32string_view text, float size, float* out) {
  if (face < 0 || !Available() || face >= static_cast<int>(impl_->files.size())) return false;
  std::fill(out, out + text.size(), 0.0f);
  if (size <= 0 || text.empty()) return true;
  const int isz = IntSize(size);
  const float scale = size / static_cast<float>(isz);
  std::string key = std::to_string(face) + "|" + std::to_string(isz) + "|";
  // The raw bytes of the code points make the key exact; it is binary, not printable text.
  key.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char32_t));
  auto hit = impl_->shaped.find(key);
  if (hit == impl_->shaped.end()) {
    ShapeFace* sf = impl_->Shaper(face, isz);
    if (!sf) return false;
    if (!impl_->buffer) impl_->buffer = hb_buffer_create();
    hb_buffer_t* buf = impl_->buffer;
    hb_buffer_reset(buf);
    // As the text library shapes a run: left to right, the script it is told, the language of
    // the process.
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    // Set before the guess below, which only fills in properties still unset, here the language.
    hb_buffer_set_script(buf, static_cast<hb_script_t>(ScriptOf(text)));
    hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()), 0,
                        static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buf);
    // Drawing turns kerning off (see Font), so shaping does too.
    hb_feature_t noKerning{HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    hb_shape(sf->hb, buf, &noKerning, 1);
    unsigned int count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    std::vector<float> adv(text.size(), 0.0f);
    for (unsigned int g = 0; g < count; ++g) {
      // The cluster is the index of the code point a glyph came from, and advances come in 64ths
      // of a pixel, so 448 is 7. A ligature's whole width lands on its first code point and the
      // others keep 0; several glyphs of one cluster add up.
      if (info[g].cluster < adv.size()) adv[info[g].cluster] += static_cast<float>(pos[g].x_advance) / 64.0f;
    }
    // Emptied before the insertion, so `hit` refers to an entry that survives.
    if (impl_->shaped.size() >= Impl::kMaxShaped) impl_->shaped.clear();
    hit = impl_->shaped.emplace(std::move(key), std::move(adv)).first;
  }
  // The cache holds advances at the whole pixel size, so sizes that round alike share an entry and
  // differ only in this factor.
  for (size_t k = 0; k < text.size(); ++k) out[k] = hit->second[k] * scale;
  return true;
}

float FontLibrary::Ascent(int face, float size) {
  TTF_Font* f = face >= 0 ? Font(face, IntSize(size)) : nullptr;
  // Without a font the ascent is the size itself and the line skip 1.2 times it, the same values
  // LayoutText takes when no font is available.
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

// Spaces that may hang past the end of a line and are dropped at the start of a wrapped one; the
// ideographic and no-break spaces are included.
bool IsSpace(char32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000 || cp == 0xA0; }

// One code point of the text. `face` is -1 for a newline or without fonts; `adv` and `script` stay
// 0 until MeasureItems fills them.
struct Item {
  char32_t cp;
  int face;
  float adv;
  Color color;
  uint32_t script = 0;
};

// The language of the line breaking rules; `generation` tells the break iterators of every
// thread to rebuild.
struct TextLanguage {
  std::mutex mu;
  std::string locale;
  int generation = 0;
};

TextLanguage& Language() {
  static TextLanguage lang;
  return lang;
}

bool IsHangul(char32_t cp) {
  // Precomposed syllables and the single jamo are told apart from other text by their Unicode line
  // break class.
  int lb = u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_LINE_BREAK);
  return lb == U_LB_H2 || lb == U_LB_H3 || lb == U_LB_JL || lb == U_LB_JV || lb == U_LB_JT;
}

// The break iterators of this thread for the current language.
struct Breakers {
  // Starts below the shared counter's 0, so the first Refresh builds the iterators.
  int generation = -1;
  bool keepHangulWords = false;
  std::unique_ptr<icu::BreakIterator> line;
  // Inside a phrase too long for a line (Japanese): its words, and the strict line rules.
  std::unique_ptr<icu::BreakIterator> words;
  std::unique_ptr<icu::BreakIterator> within;
  std::unique_ptr<icu::BreakIterator> chars;

  void Refresh() {
    std::string locale;
    int gen = 0;
    {
      // Takes a copy under the lock, so other threads do not wait while the iterators are built.
      TextLanguage& l = Language();
      std::lock_guard<std::mutex> lock(l.mu);
      locale = l.locale;
      gen = l.generation;
    }
    if (gen == generation) return;  // (missing rules are told once a language)
    generation = gen;
    // Only the language part counts: "ja-JP" gives "ja". Without a separator the whole string is
    // kept.
    std::string lang = locale.substr(0, locale.find_first_of("-_"));
    // Japanese keeps its phrases on one line; Korean, written with spaces, keeps its words.
    std::string icuLocale = lang == "ja" ? "ja@lw=phrase" : lang;
    keepHangulWords = lang == "ko";
    UErrorCode st = U_ZERO_ERROR;
    line.reset(icu::BreakIterator::createLineInstance(icu::Locale(icuLocale.c_str()), st));
    if (U_FAILURE(st)) line.reset();
    // These two exist for Japanese only. For other languages they stay null, and InsideWords goes
    // straight to characters.
    within.reset();
    words.reset();
    if (lang == "ja") {
      st = U_ZERO_ERROR;
      within.reset(icu::BreakIterator::createLineInstance(icu::Locale("ja@lb=strict"), st));
      if (U_FAILURE(st)) within.reset();
      st = U_ZERO_ERROR;
      words.reset(icu::BreakIterator::createWordInstance(icu::Locale("ja"), st));
      if (U_FAILURE(st)) words.reset();
    }
    st = U_ZERO_ERROR;
    chars.reset(icu::BreakIterator::createCharacterInstance(icu::Locale(icuLocale.c_str()), st));
    if (U_FAILURE(st)) chars.reset();
    if (!line || !chars) Log::Warning("text: the line break rules are missing; breaking at spaces only");
  }
};

// Use the result at once: a later call on the same thread may replace the iterators after a
// language change.
Breakers& ThreadBreakers() {
  thread_local Breakers b;
  b.Refresh();
  return b;
}

// Boundaries of `it` over `text` as code point indexes, strictly inside the text.
std::vector<size_t> Boundaries(icu::BreakIterator& it, std::u32string_view text) {
  icu::UnicodeString u;
  // ICU counts UTF-16 units, and a code point above 0xFFFF takes two. For "a", an emoji and "b"
  // the table is 0, 1, 1, 2, 3, so a boundary at unit 3 is code point 2.
  std::vector<size_t> cpAt;  // UTF-16 offset -> code point index
  cpAt.reserve(text.size() + 1);
  for (size_t k = 0; k < text.size(); ++k) {
    cpAt.push_back(k);
    if (text[k] > 0xFFFF) cpAt.push_back(k);
    u.append(static_cast<UChar32>(text[k]));
  }
  cpAt.push_back(text.size());
  // The iterator refers to the local string, so all iteration must end before this function
  // returns; the next user sets a text of its own.
  it.setText(u);
  std::vector<size_t> out;
  for (int32_t p = it.first(); p != icu::BreakIterator::DONE; p = it.next()) {
    if (p <= 0 || static_cast<size_t>(p) >= cpAt.size()) continue;
    size_t cp = cpAt[static_cast<size_t>(p)];
    // Keeps the result strictly ascending, which LastIn and the set intersection rely on.
    if (cp > 0 && cp < text.size() && (out.empty() || out.back() < cp)) out.push_back(cp);
  }
  return out;
}

// The largest value of the ascending `v` in (lo, hi]; 0 when none.
size_t LastIn(const std::vector<size_t>& v, size_t lo, size_t hi) {
  // With v = {3, 7, 12}, the range (3, 10] gives 7 and (7, 10] gives 0. Zero can mean "none"
  // because a usable break lies after the line's start and so is at least 1.
  auto it = std::upper_bound(v.begin(), v.end(), hi);
  if (it == v.begin()) return 0;
  --it;
  return *it > lo ? *it : 0;
}

// Where a line may start inside a word too long for a line. Where the language keeps phrases
// whole (Japanese): between the words of the phrase (its dictionary's, "ブロンズ|リーグ") where
// the strict line rules allow a line to start, else where those rules allow (no small kana nor
// prolonged sound mark starting a line); then between any two characters (never between a
// character and its marks).
struct InsideWords {
  std::vector<size_t> words, within, chars;
  bool ready = false;

  // `text` is the hard line and `base` its first index in the items; `lo`, `hi` and the result are
  // item indexes. The lists are built on the first call and kept, so each hard line needs its own
  // object.
  size_t Last(std::u32string_view text, size_t base, size_t lo, size_t hi) {
    if (!ready) {
      ready = true;
      Breakers& b = ThreadBreakers();
      if (b.within) within = Boundaries(*b.within, text);
      if (b.words && b.within) {
        std::vector<size_t> all = Boundaries(*b.words, text);
        // Keeps the word boundaries at which the strict rules also allow a line to start; both
        // inputs must be ascending.
        std::set_intersection(all.begin(), all.end(), within.begin(), within.end(), std::back_inserter(words));
      }
      if (b.chars) chars = Boundaries(*b.chars, text);
      else
        for (size_t k = 1; k < text.size(); ++k) chars.push_back(k);
      for (auto* v : {&words, &within, &chars})
        for (size_t& k : *v) k += base;
    }
    // The kinds are tried in order of preference, so a break between words wins even when a later
    // one between characters would fit more on the line.
    for (const auto* v : {&words, &within, &chars})
      if (size_t k = LastIn(*v, lo, hi)) return k;
    return 0;
  }
};

}  // namespace

void SetTextLanguage(std::string_view locale) {
  TextLanguage& l = Language();
  std::lock_guard<std::mutex> lock(l.mu);
  // Setting the same locale again is free; a real change makes each thread rebuild its iterators
  // on next use.
  if (l.locale == locale) return;
  l.locale = std::string(locale);
  ++l.generation;
}

std::vector<size_t> LineBreakOpportunities(std::u32string_view text) {
  Breakers& b = ThreadBreakers();
  // An index k means that a line may start at code point k, so the character before it ends the
  // previous line. Neither 0 nor the end of the text is reported.
  std::vector<size_t> out;
  if (!b.line) {
    for (size_t k = 1; k < text.size(); ++k)
      if (IsSpace(text[k - 1]) && !IsSpace(text[k])) out.push_back(k);
    return out;
  }
  out = Boundaries(*b.line, text);
  if (b.keepHangulWords) {
    // Drops breaks between two Hangul characters, so Korean words stay whole and lines break at
    // their spaces. Reading k - 1 and k is in range because boundaries lie strictly inside the
    // text.
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](size_t k) { return IsHangul(text[k - 1]) && IsHangul(text[k]); }),
              out.end());
  }
  return out;
}

Vector2 TextLayout::LineOrigin(size_t i, const Rect& rect, TextAnchor alignment) const {
  if (i >= lines.size()) return {rect.x, rect.y};
  // The alignment is read as row * 3 + column, each giving a factor of 0, 0.5 or 1: value 5 is
  // column 2, row 1, so the line ends at the right edge and the block is centred vertically. An
  // index past the last line gives the rectangle's corner.
  int a = static_cast<int>(alignment);
  float hx = (a % 3) * 0.5f;
  float vy = (a / 3) * 0.5f;
  return {rect.x + (rect.width - lines[i].width) * hx, rect.y + (rect.height - height) * vy + lines[i].y};
}

namespace {

// Advances of the items [a, b) of one hard line: each run of one face and colour shaped as it
// is drawn; the fixed metric without fonts.
void MeasureItems(std::vector<Item>& items, size_t a, size_t b, float size) {
  FontLibrary& lib = FontLibrary::Instance();
  std::u32string run;
  std::vector<float> adv;
  for (size_t k = a; k < b;) {
    size_t e = k + 1;
    while (e < b && items[e].face == items[k].face && items[e].color == items[k].color) ++e;
    run.clear();
    // A tab is shaped as a space and then widened to four of them, wherever it stands in the line.
    for (size_t j = k; j < e; ++j) run.push_back(items[j].cp == '\t' ? U' ' : items[j].cp);
    adv.assign(run.size(), 0.0f);
    bool shaped = lib.Shape(items[k].face, run, size, adv.data());
    // The whole run gets one script, the same one Shape uses. It travels on to the GlyphRun, so
    // the drawn run can be shaped alike.
    const uint32_t script = FontLibrary::ScriptOf(run);
    for (size_t j = k; j < e; ++j) {
      Item& it = items[j];
      it.script = script;
      // When shaping is not possible each character is measured alone; a face of -1 takes the
      // fixed metric there.
      float w = shaped ? adv[j - k] : lib.Advance(it.face, it.cp == '\t' ? U' ' : it.cp, size);
      it.adv = it.cp == '\t' ? w * 4 : w;
    }
    k = e;
  }
}

}  // namespace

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
      // Dropped, so "\r\n" counts as a single line break.
      if (cp == '\r') continue;
      int face = -1;
      if (fonts && cp != '\n') {
        face = lib.FaceFor(cp);
        // The base's face is taken only when it has the mark's glyph; otherwise the mark keeps the
        // face chosen for it alone. A mark after a newline has no base.
        if (IsCombining(cp) && !items.empty() && items.back().face >= 0 && items.back().cp != '\n') {
          TTF_Font* prev = lib.Font(items.back().face, 16);
          if (prev && TTF_GlyphIsProvided32(prev, static_cast<Uint32>(cp))) face = items.back().face;
        }
        if (face >= static_cast<int>(usedFaces.size())) usedFaces.resize(face + 1, false);
        if (face >= 0) usedFaces[face] = true;
      }
      items.push_back({cp, face, 0.0f, span.color, 0});
    }
  }

  // Shared line metrics: the tallest face used sets the line height and the baseline.
  float lineSkip = 0, ascent = 0;
  if (fonts) {
    // An empty text, or one of newlines only, has used no face; face 0 then supplies the line
    // metrics.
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
  // Adds the items [a, b) as a line. `prefix` holds running widths of the hard line that starts at
  // `base`, so the x of item k is the difference of two entries.
  auto emitLine = [&](size_t a, size_t b, const std::vector<float>& prefix, size_t base) {
    TextLine line;
    line.y = static_cast<float>(out.lines.size()) * out.lineHeight;
    size_t lastKept = b;  // trailing spaces hang past the line's width
    while (lastKept > a && IsSpace(items[lastKept - 1].cp)) --lastKept;
    line.width = prefix[lastKept - base] - prefix[a - base];
    for (size_t k = a; k < b; ++k) {
      const Item& it = items[k];
      float x = prefix[k - base] - prefix[a - base];
      // A run must be drawable in one go, so a change of face, colour or script starts a new one.
      if (line.runs.empty() || line.runs.back().face != it.face || line.runs.back().color != it.color ||
          line.runs.back().script != it.script) {
        GlyphRun run;
        run.face = it.face;
        run.x = x;
        run.color = it.color;
        run.script = it.script;
        // Lowers faces with a smaller ascent to the shared baseline: with 20 for the tallest and
        // 15 for this one, the run moves by 5.
        run.yOffset = it.face >= 0 ? ascent - lib.Ascent(it.face, size) : 0.0f;
        line.runs.push_back(std::move(run));
      }
      GlyphRun& run = line.runs.back();
      // The tab is written as a plain space; its extra width shows only in the positions of what
      // follows and in the run's width.
      AppendUtf8(run.utf8, it.cp == '\t' ? U' ' : it.cp);
      run.width = x + it.adv - run.x;
    }
    out.width = std::max(out.width, line.width);
    out.lines.push_back(std::move(line));
  };

  // An empty text has no lines and zero width and height, but lineHeight is already set.
  if (items.empty()) return out;
  size_t start = 0;
  std::u32string hard;
  // Equality is let through so that a final newline yields an empty last line: "a\n" gives two
  // lines.
  while (start <= items.size()) {
    size_t stop = start;
    while (stop < items.size() && items[stop].cp != '\n') ++stop;
    // Hard line [start, stop).
    MeasureItems(items, start, stop, size);
    std::vector<float> prefix(stop - start + 1, 0.0f);
    // Running sums: advances 5, 7 and 4 give 0, 5, 12, 16, and the width of the last two items is
    // 16 - 5 = 11.
    for (size_t k = start; k < stop; ++k) prefix[k - start + 1] = prefix[k - start] + items[k].adv;
    auto width = [&](size_t a, size_t b) { return prefix[b - start] - prefix[a - start]; };
    size_t lineStart = start;
    // Break rules are looked up only for a hard line that does not fit, which spares the ICU work
    // for short texts.
    if (wrap && width(start, stop) > maxWidth) {
      hard.clear();
      for (size_t k = start; k < stop; ++k) hard.push_back(items[k].cp);
      // Opportunities and character starts as indexes into `items`.
      std::vector<size_t> opps = LineBreakOpportunities(hard);
      for (size_t& o : opps) o += start;
      InsideWords inside;
      for (size_t i = start; i < stop; ++i) {
        // Spaces hang past the edge, and items of no width, such as marks, cannot overflow, so
        // neither starts a break.
        if (IsSpace(items[i].cp) || items[i].adv == 0) continue;
        // Repeats because the rest may still be too wide after one break. Requiring i > lineStart
        // keeps at least one item on each line. With advances of 10 and a limit of 30, "aaa bbb"
        // overflows at index 4 and breaks there, leaving a first line of width 30.
        while (i > lineStart && width(lineStart, i + 1) > maxWidth) {
          size_t b = LastIn(opps, lineStart, i);
          if (b == 0) {
            // One word wider than the line: break between characters.
            b = inside.Last(hard, start, lineStart, i);
            // No permitted place, as between a character and its marks: the line stays too wide
            // instead of looping.
            if (b == 0) break;
          }
          emitLine(lineStart, b, prefix, start);
          // Spaces right after the break are skipped, so a wrapped line does not begin with a gap.
          lineStart = b;
          while (lineStart < i && IsSpace(items[lineStart].cp)) ++lineStart;
        }
      }
    }
    emitLine(lineStart, stop, prefix, start);
    if (stop >= items.size()) break;
    // Steps over the newline, which belongs to no line.
    start = stop + 1;
  }
  // Line spacing counts between lines only, so the last one adds its plain skip: three lines with
  // skip 20 and spacing 1.5 are 2 * 30 + 20 = 80 high.
  out.height = out.lines.empty() ? 0.0f
                                  : (static_cast<float>(out.lines.size() - 1) * out.lineHeight + lineSkip);
  return out;
}

Vector2 PreferredTextSize(std::string_view text, const TextStyle& style) {
  TextStyle s = style;
  // Newlines in the text still break lines; only wrapping is off, so the width is that of the
  // longest hard line.
  s.wrap = false;
  TextLayout l = LayoutText(text, s);
  return {l.width, l.height};
}

float PreferredTextHeight(std::string_view text, const TextStyle& style, float width) {
  // A width of zero or less turns wrapping off, as in LayoutText, and so does a style with wrap
  // unset.
  return LayoutText(text, style, width).height;
}

}  // namespace eng
