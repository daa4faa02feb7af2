#include "platform/engine/Json.h"

namespace eng {

std::optional<Json> JsonParse(std::string_view text, std::string* error) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

}  // namespace eng
