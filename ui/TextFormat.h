#pragma once
// Indexed text formats of the localized texts: "{0}", "{1}", ... are replaced by the arguments
// with those indices, and "{0:00}" by the argument's number written with at least two digits.
// A placeholder without an argument, or that is not closed, stays as it is.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvane {

std::string FormatIndexed(std::string_view format, const std::vector<std::string>& args);

// "{0:00}:{1:00}" of a duration: whole minutes and the seconds left over ("07:05", "125:00").
std::string MinutesSeconds(int64_t totalSeconds);

}  // namespace Kelvane
