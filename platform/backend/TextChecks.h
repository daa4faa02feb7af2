#pragma once
// Checks of texts that come from outside (keys, display names).
#include <string_view>

namespace eng {

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF) without control
// characters (U+0000 to U+001F, U+007F to U+009F).
bool IsCleanText(std::string_view text);

}  // namespace eng
