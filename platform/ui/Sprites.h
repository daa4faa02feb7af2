#pragma once
// Sprite lookup for images: a sprite is named ("Icons/coin") and lives as a PNG under the
// sprite folder of the assets. A name without a file is drawn as its picture from the colour
// emoji font when the picture table names it (Emoji.h), else as a generated placeholder (a
// rounded shape in a colour derived from the name, with the name's initials), so every screen
// can be drawn before its art exists.
//
// By default the resources layer finds the file ("<assets root>/Sprites/<name>.png");
// SetSpriteResolver replaces the lookup (art with nine-slice borders, tests).
#include <functional>
#include <string>
#include <string_view>

#include "platform/math/Color.h"
#include "platform/resources/Resources.h"  // IsSafeAssetName, AssetNameHash

namespace eng {

struct SpriteInfo {
  std::string name;
  std::string file;      // empty for a placeholder or a picture
  int width = 0;         // pixels (pictures: the placeholder size, so layout never depends on the font)
  int height = 0;
  bool placeholder = true;
  bool picture = false;  // drawn from the picture table at the size drawn
  // Nine-slice borders in pixels (left, bottom, right, top); all 0 when not sliced.
  float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
};

// Default size of a placeholder sprite, pixels.
inline constexpr int kPlaceholderSpriteSize = 64;

using SpriteResolver = std::function<SpriteInfo(std::string_view name)>;
// Replaces the lookup (null restores the resources lookup).
void SetSpriteResolver(SpriteResolver resolver);

// The sprite of that name: a PNG file when one exists, else its picture when the table names
// it and the emoji font is installed, else a placeholder. Names that would leave the sprite
// folder (absolute, "..", backslashes, NUL) always give a placeholder.
SpriteInfo FindSprite(std::string_view name);
// True when the name has art of its own: a PNG file or an entry of the picture table (whether
// or not the font is installed). The content check reports names without it.
bool SpriteHasPicture(std::string_view name);

// Placeholder look: a colour that depends only on the name, and up to two initials
// (the first letters of the last path part's words, upper case).
Color PlaceholderColor(std::string_view name);
std::string SpriteInitials(std::string_view name);

}  // namespace eng
