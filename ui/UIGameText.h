#pragma once
// Text helpers of the match screens: composite formats ("{0}", "{1}", ...) as the localization
// table writes them, colours for colour markup, and names made safe to stand inside markup.
#include <string>
#include <vector>

#include "platform/math/Color.h"

namespace Kelvane::hudtext {

// The text of `key` in the current language.
std::string Tr(const std::string& key);
// `format` with every "{i}" replaced by args[i], in one pass (an argument that holds "{1}" stays
// as it is); a slot without an argument stays too.
std::string Format(const std::string& format, const std::vector<std::string>& args);
// "RRGGBB" of a colour (channels rounded to 0..255).
std::string HexRGB(eng::Color c);
// A name as it may stand inside colour markup: a '<' could open a tag, so it is written as a
// look-alike angle that markup leaves alone.
std::string PlainInMarkup(const std::string& name);
// The first `n` code points of a UTF-8 text.
std::string FirstCodePoints(const std::string& text, size_t n);

}  // namespace Kelvane::hudtext
