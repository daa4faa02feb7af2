/*
 * Fills numbered placeholders in one left-to-right pass and builds the minutes:seconds text from
 * that. Arguments go straight to the output and are not scanned again, so braces inside an
 * argument stay literal.
 */
#include "ui/TextFormat.h"

#include <cstdint>

namespace Kelvane {

std::string FormatIndexed(std::string_view format, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(format.size() + 16);
  size_t i = 0;
  while (i < format.size()) {
    if (format[i] != '{') {
      out += format[i++];
      continue;
    }
    const size_t close = format.find('}', i + 1);
    if (close == std::string_view::npos) {
      out.append(format.substr(i));
      break;
    }
    const std::string_view inner = format.substr(i + 1, close - i - 1);
    const size_t colon = inner.find(':');
    const std::string_view index = inner.substr(0, colon);
    const std::string_view pattern = colon == std::string_view::npos ? std::string_view{} : inner.substr(colon + 1);
    // At most two digits, so accepted indices run from 0 to 99; a longer one is copied out
    // unchanged.
    bool digits = !index.empty() && index.size() <= 2;
    size_t n = 0;
    for (char c : index) {
      if (c < '0' || c > '9') digits = false;
      else n = n * 10 + static_cast<size_t>(c - '0');
    }
    // An empty pattern counts as all zeroes, so "{0}" passes with width 0 and gets no padding.
    bool zeroes = true;
    for (char c : pattern) zeroes = zeroes && c == '0';
    if (!digits || n >= args.size() || !zeroes) {
      out.append(format.substr(i, close - i + 1));
      i = close + 1;
      continue;
    }
    std::string value = args[n];
    // "{0:00}": zero-padded to the pattern's width (a sign stays in front).
    const bool negative = !value.empty() && value[0] == '-';
    const size_t width = pattern.size();
    const size_t digitsNow = value.size() - (negative ? 1 : 0);
    // With pattern "00", "-5" has one digit, so one zero goes in at position 1 and gives "-05".
    if (digitsNow < width) value.insert(negative ? 1 : 0, width - digitsNow, '0');
    out += value;
    i = close + 1;
  }
  return out;
}

std::string MinutesSeconds(int64_t totalSeconds) {
  if (totalSeconds < 0) totalSeconds = 0;
  return FormatIndexed("{0:00}:{1:00}", {std::to_string(totalSeconds / 60), std::to_string(totalSeconds % 60)});
}

}  // namespace Kelvane
