/*
 * Text helpers for the match display: they fill numbered placeholders, turn colours into hex, and
 * prepare names for display without breaking markup or UTF-8 characters.
 */
#include "ui/UIGameText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Localization.h"

namespace Kelvane::hudtext {

std::string Tr(const std::string& key) { return Localization::Get(key); }

std::string Format(const std::string& format, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(format.size());
  for (size_t i = 0; i < format.size();) {
    if (format[i] == '{') {
      const size_t close = format.find('}', i + 1);
      // Accepts one or two digits, so "{12}" works. Anything else, or an index without an
      // argument, is copied as it stands. Inserted arguments are not scanned again.
      if (close != std::string::npos && close > i + 1 && close - i <= 3) {
        const std::string digits = format.substr(i + 1, close - i - 1);
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
          const size_t index = static_cast<size_t>(std::stoi(digits));
          if (index < args.size()) {
            out += args[index];
            i = close + 1;
            continue;
          }
        }
      }
    }
    out += format[i++];
  }
  return out;
}

std::string HexRGB(eng::Color c) {
  auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  // Six digits and the terminator need 7 bytes; clamping keeps each channel at two digits. A
  // channel of 0.5 becomes 80.
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", channel(c.r), channel(c.g), channel(c.b));
  return buf;
}

std::string PlainInMarkup(const std::string& name) {
  static const std::string kAngle = "\xE2\x80\xB9";  // U+2039, single left-pointing angle quotation mark
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '<') out += kAngle;
    else out += c;
  }
  return out;
}

std::string FirstCodePoints(const std::string& text, size_t n) {
  size_t i = 0;
  for (size_t count = 0; i < text.size() && count < n; ++count) {
    // Bytes of the form 10xxxxxx continue a character, so the cut never splits one. Shorter text
    // returns whole.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

}  // namespace Kelvane::hudtext
