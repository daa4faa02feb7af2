#pragma once
// Pictures for sprite names, drawn from a colour emoji font.
//
// The table "Sprites/emoji.tsv" under the assets root names, for each sprite, the emoji that
// stands for it, an optional small second emoji in its top-right corner, a background plate and
// a colour filter. A sprite without a PNG file but with a table entry is drawn as its picture,
// rasterised at the size it is drawn (the renderer keeps one texture per raster size); a name
// the table lacks stays a generated placeholder (Sprites.h). Without the font every sprite is a
// placeholder, and the log says so once.
//
// Table format: lines starting with '#' and empty lines are skipped; every other line is
//   name <TAB> picture [<TAB> badge [<TAB> plate [<TAB> filter]]]
// - picture: code points in hex separated by spaces, forming one emoji sequence ("1FA99",
//   "1F3F4 200D 2620 FE0F"); "@other" for the same picture as the entry "other" (the rest of the
//   line must then be empty); "-" for a plate alone.
// - badge: code points of the corner emoji, or "-".
// - plate: "-"; "round", "square" or "glow", each with an optional "#RRGGBB[AA]" colour; or
//   "q1".."q5" (a rounded square in that item quality's colour).
// - filter: "-"; "gray" (a silver look: colours to their brightness); or "#RRGGBB" (the picture's
//   colours multiplied by it).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math/Color.h"

struct SDL_Surface;

namespace eng {

enum class PlateShape { None = 0, Round = 1, Square = 2, Glow = 3 };

struct EmojiPicture {
  std::string name;
  std::u32string glyphs;  // one emoji sequence; empty for a plate alone
  std::u32string badge;   // empty: none
  PlateShape plate = PlateShape::None;
  Color plateColor = Color::white();
  bool gray = false;
  Color multiply = Color::white();

  // Same look (the name aside).
  bool SameLook(const EmojiPicture& o) const;
};

class EmojiTable {
 public:
  // Reads table text. A malformed line is skipped and described in `errors` ("line N: ...").
  static EmojiTable Parse(std::string_view text, std::vector<std::string>* errors = nullptr);

  const EmojiPicture* Find(std::string_view name) const;
  // Every name, sorted.
  std::vector<std::string> Names() const;
  size_t size() const { return entries_.size(); }

 private:
  std::unordered_map<std::string, EmojiPicture> entries_;
};

// The table of the current assets root, read on first use and again after the root changed.
// A missing table is an empty one; malformed lines are logged as warnings when it is read.
std::shared_ptr<const EmojiTable> SpritePictureTable();
// The entry for `name` in that table (false when there is none).
bool FindSpritePicture(std::string_view name, EmojiPicture* out = nullptr);

// The colour emoji font (fontconfig family "Noto Color Emoji").
class EmojiFont {
 public:
  // True when the font is installed and opens. The first call that finds it missing logs one
  // warning naming the font package.
  static bool Available();
  // Tests: behave as if the font were missing (and say so again), or back to normal.
  static void SetDisabledForTesting(bool disabled);
};

// Colour of a quality plate, q = 1..5 (the item quality colours of the game's data).
Color QualityPlateColor(int q);

// The raster size for a drawn size in pixels: the drawn size rounded up to a step of at most
// an eighth of it (16 at least, 512 at most), so a picture is drawn a little smaller than its
// texture and a zooming widget needs only a few rasterisations.
int PictureRasterSize(float drawnPixels);

// A new RGBA32 surface of width x height (straight alpha) with the picture on its plate: the
// emoji fitted into the middle square of the surface, the plate filling it (square, glow) or
// as a disc in the middle square (round). Null when the font is missing or a glyph cannot be
// drawn. The caller frees it.
SDL_Surface* RasterizePicture(const EmojiPicture& picture, int width, int height);
// Pictures rasterised since start (tests of the caches).
int RasterizedPictureCount();

}  // namespace eng
