#include "platform/engine/Json.h"

namespace eng {

namespace jsondetail {

void RethrowInside(const std::string& where, const std::exception& e) { throw JsonError(where + ": " + e.what()); }

std::string NumberText(const Json& v) {
  std::string text = v.dump();
  if (text.size() > 32) text = text.substr(0, 32) + "...";
  return text;
}

}  // namespace jsondetail

int JsonNestingDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;  // the escaped character cannot end the string
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          if (deepest > limit) return deepest;
        }
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return deepest;
}

std::optional<Json> JsonParse(std::string_view text, std::string* error) {
  // The parser itself keeps its own stack, but copying, writing and destroying a value recurse
  // once per level; a value nested too deeply is refused before anything is built.
  if (JsonNestingDepth(text, kJsonMaxDepth) > kJsonMaxDepth) {
    if (error) *error = "the text is nested deeper than " + std::to_string(kJsonMaxDepth) + " levels";
    return std::nullopt;
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

}  // namespace eng
