#pragma once
// Parsing of HTTP date header values into Unix seconds (UTC).
#include <cstdint>
#include <optional>
#include <string_view>

namespace eng {

// Accepts the preferred form "Sun, 06 Nov 1994 08:49:37 GMT" and the obsolete forms
// "Sunday, 06-Nov-94 08:49:37 GMT" (two-digit years 70..99 are 1970..1999, 00..69 are 2000..2069)
// and "Sun Nov  6 08:49:37 1994" (taken as UTC). Besides "GMT" the zone may be "UTC", "UT", "Z"
// or a numeric offset "+hhmm"/"-hhmm". Names of days and months match ignoring case; the day
// name is not checked against the date. Surrounding blanks are ignored. Fields out of range
// (31 Feb, 24:00:00) give nullopt; a leap second (:60) is accepted and counts as the next second.
std::optional<int64_t> ParseHttpDate(std::string_view text);

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
int64_t DaysFromCivil(int64_t year, int month, int day);

}  // namespace eng
