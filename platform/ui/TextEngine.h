#pragma once
// Text for the interface: font discovery, colour markup, measurement and line layout.
//
// Fonts are found through fontconfig: a Latin/Cyrillic face first, then a CJK face, then a
// Thai face. Every code point is drawn with the first face that has a glyph for it (combining
// marks stay with the face of the character they sit on). Runs of one face are measured by
// shaping them with HarfBuzz on the same face, size and hinting the text library draws with, so
// a measured width is the drawn one. Lines break where ICU's line break rules allow (words of
// Thai from its dictionary, Japanese by phrases, no line starting with a closing mark). When no
// font can be found at all, measurement falls back to a fixed metric: every character 0.5 x size
// wide, lines 1.2 x size high, so layout stays deterministic on machines without fonts.
//
// Units: sizes and positions are in the caller's units (interface units when laying out
// widgets, pixels when the renderer lays out for drawing); y grows downwards inside a text.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"

struct _TTF_Font;

namespace eng {

// Where a text sits inside its rectangle.
enum class TextAnchor {
  UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
  MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
  LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};

// UTF-8 to code points; malformed bytes become U+FFFD, one per bad byte.
std::u32string DecodeUtf8(std::string_view s);
void AppendUtf8(std::string& out, char32_t cp);

// A piece of text in one colour after markup parsing.
struct ColoredSpan {
  std::u32string text;
  Color color;
  bool operator==(const ColoredSpan& o) const { return text == o.text && color == o.color; }
};

// Splits `text` into colour spans. With `markup` on, `<color=#RRGGBB>`, `<color=#RRGGBBAA>` and
// `</color>` change the colour (nested, innermost wins); a malformed or unknown tag stays as
// literal text, an unmatched `</color>` too. With `markup` off the whole text is literal.
std::vector<ColoredSpan> ParseColorMarkup(std::string_view text, bool markup, Color base);

// The file of an installed font family found through fontconfig (the caller holds FcInit);
// empty when fontconfig has no face of exactly that family.
std::string FindFontFile(const char* family);

// The faces the interface draws with.
class FontLibrary {
 public:
  static FontLibrary& Instance();

  // True when at least one face was found and the font library initialised.
  bool Available();
  // Face files in fallback order (empty when none).
  std::vector<std::string> FaceFiles();
  // The first face that has a glyph for `cp`; 0 when no face has it. -1 without fonts.
  int FaceFor(char32_t cp);
  // Advance width of `cp` in `face` at `size`, in the same units as `size`.
  float Advance(int face, char32_t cp, float size);
  // Shapes `text` (one face, one line) at `size` and writes the advance of every code point to
  // `out` (same length as `text`, units of `size`): a cluster's whole advance goes to its first
  // code point, the others get 0. False when the face cannot shape (no fonts).
  bool Shape(int face, std::u32string_view text, float size, float* out);
  // The script a run is shaped in, as its four-letter ISO 15924 tag packed big-endian ("Thai",
  // "Latn"; "Zzzz" when no letter tells): its first code point of a real script.
  static uint32_t ScriptOf(std::u32string_view text);
  // Line metrics of a face at `size`.
  float Ascent(int face, float size);
  float LineSkip(int face, float size);
  // An open font at an integer pixel size (cached, owned by the library); null without fonts.
  _TTF_Font* Font(int face, int pixelSize);

  // Tests: behave as if no font was installed (fixed metric), or back to normal.
  void SetDisabledForTesting(bool disabled);

 private:
  FontLibrary();
  ~FontLibrary();
  void EnsureLoaded();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct TextStyle {
  float fontSize = 14;
  Color color = Color(0.196f, 0.196f, 0.196f, 1);
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;      // wrap to the width given to the layout
  bool markup = false;   // parse colour markup
  float lineSpacing = 1; // multiplier of the line height
};

// One run of glyphs of one face and one colour on a line.
struct GlyphRun {
  int face = -1;        // -1: fixed metric, nothing to draw with
  std::string utf8;
  float x = 0;          // from the line's left edge
  float yOffset = 0;    // from the line's top to the top of this face's glyph box
  float width = 0;
  Color color;
  uint32_t script = 0;  // the tag the run was shaped in (see FontLibrary::ScriptOf); draw it so
};

struct TextLine {
  std::vector<GlyphRun> runs;
  float width = 0;  // without trailing spaces
  float y = 0;      // top of the line from the top of the text
};

struct TextLayout {
  std::vector<TextLine> lines;
  float width = 0;       // widest line
  float height = 0;      // all lines
  float lineHeight = 0;
  float fontSize = 0;
  // Top-left of line `i` when the text is placed in `rect` (y down) with `alignment`.
  Vector2 LineOrigin(size_t i, const Rect& rect, TextAnchor alignment) const;
};

// The language whose line breaking rules apply (a locale such as "ja", "ko", "zh-s", "th";
// empty for the common rules): Japanese keeps its phrases together, Korean its words.
void SetTextLanguage(std::string_view locale);

// Where a line may start inside `text` (indexes of code points, ascending, never 0 nor the end),
// under the current language's rules.
std::vector<size_t> LineBreakOpportunities(std::u32string_view text);

// Lays out `text` at `style.fontSize`. With `style.wrap` and `maxWidth` > 0 lines are broken
// to fit at the line break opportunities; a word longer than the width is broken between
// characters (never inside a character and its marks). "\n" always breaks.
TextLayout LayoutText(std::string_view text, const TextStyle& style, float maxWidth = 0);

// Preferred size without wrapping (width of the widest line, height of all lines).
Vector2 PreferredTextSize(std::string_view text, const TextStyle& style);
// Height needed when wrapped to `width`.
float PreferredTextHeight(std::string_view text, const TextStyle& style, float width);

}  // namespace eng
