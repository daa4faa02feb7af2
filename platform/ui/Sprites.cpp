/*
 * Resolves a sprite name to a PNG file, an emoji picture or a placeholder, and derives the
 * placeholder's colour and initials from the name. A resolver installed behind the mutex replaces
 * the whole FindSprite lookup, while SpriteHasPicture does not consult it.
 */
#include "platform/ui/Sprites.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <mutex>

#include "platform/resources/Resources.h"
#include "platform/ui/Emoji.h"

namespace eng {
namespace {

std::mutex& Mu() {
  static std::mutex m;
  return m;
}
SpriteResolver& Resolver() {
  static SpriteResolver r;
  return r;
}

// A PNG file for the name, looked for without the resources layer's "not found" warning (a
// name with a picture is not missing).
bool HasPngFile(std::string_view name) {
  std::string file(name);
  if (file.size() < 4 || file.compare(file.size() - 4, 4, ".png") != 0) file += ".png";
  // With an error code the check does not throw on a file system error; it counts as no file.
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(Resources::Root()) / "Sprites" / file, ec);
}
}  // namespace

void SetSpriteResolver(SpriteResolver resolver) {
  std::lock_guard lock(Mu());
  Resolver() = std::move(resolver);
}

SpriteInfo FindSprite(std::string_view name) {
  SpriteResolver resolver;
  {
    // Copied under the lock and called outside it, so a resolver may call back into these
    // functions without a deadlock.
    std::lock_guard lock(Mu());
    resolver = Resolver();
  }
  if (resolver) return resolver(name);
  SpriteInfo info;
  info.name = std::string(name);
  info.width = info.height = kPlaceholderSpriteSize;
  if (!IsSafeAssetName(name)) return info;
  // A file wins over the picture. With a picture but no emoji font, the lookup goes on to the
  // resources layer and may end as a placeholder.
  bool hasPicture = FindSpritePicture(name) && !HasPngFile(name);
  if (hasPicture && EmojiFont::Available()) {
    info.picture = true;
    info.placeholder = false;
    return info;
  }
  const Sprite& s = Resources::GetSprite(name);
  if (!s.placeholder && !s.file.empty()) {
    info.file = s.file;
    info.width = s.width;
    info.height = s.height;
    info.placeholder = false;
  }
  return info;
}

bool SpriteHasPicture(std::string_view name) {
  if (!IsSafeAssetName(name)) return false;
  if (FindSpritePicture(name)) return true;
  const Sprite& s = Resources::GetSprite(name);
  return !s.placeholder && !s.file.empty();
}

Color PlaceholderColor(std::string_view name) {
  uint32_t h = AssetNameHash(name);
  // A hue from the hash, fixed saturation and value: distinct, never too dark.
  float hue = static_cast<float>(h % 360u) / 60.0f;
  // HSV to RGB, with the hue in sixths of the circle: a remainder of 90 gives hue 1.5, case 1, and
  // roughly (0.62, 0.85, 0.38).
  float s = 0.55f, v = 0.85f;
  float c = v * s;
  float x = c * (1 - std::fabs(std::fmod(hue, 2.0f) - 1));
  float r = 0, g = 0, b = 0;
  switch (static_cast<int>(hue)) {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    default: r = c; b = x; break;
  }
  float m = v - c;
  return {r + m, g + m, b + m, 1};
}

std::string SpriteInitials(std::string_view name) {
  // "Icons/goldCoin" is cut to "goldCoin" and gives "GC". Digits count as word starts too; a name
  // without letters or digits gives "?".
  size_t slash = name.rfind('/');
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  std::string out;
  bool wordStart = true;
  char prev = 0;
  for (char c : name) {
    unsigned char uc = static_cast<unsigned char>(c);
    bool alnum = std::isalnum(uc) != 0;
    // A new word starts after a separator or at a lower-to-upper case change.
    bool camel = alnum && std::isupper(uc) && prev && std::islower(static_cast<unsigned char>(prev));
    if (alnum && (wordStart || camel)) {
      out.push_back(static_cast<char>(std::toupper(uc)));
      if (out.size() == 2) break;
    }
    wordStart = !alnum;
    prev = c;
  }
  if (out.empty()) out.push_back('?');
  return out;
}

}  // namespace eng
