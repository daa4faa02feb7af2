/*
 * Turns date text into Unix seconds with a small hand-written parser. ParseHttpDate moves a Cursor
 * from left to right and picks the format from the punctuation it meets: no comma after a day name
 * means asctime, a hyphen after the day number means RFC 850, otherwise IMF-fixdate. The readers
 * check only the shape of the text; Assemble then checks the ranges and combines the fields using
 * DaysFromCivil.
 */
#include "platform/net/HttpDate.h"

#include <array>
#include <cctype>
#include <string>

namespace eng {
namespace {

// The entries of these tables must stay lower-case, because the input is lower-cased before
// comparison.
constexpr std::array<std::string_view, 7> kShortDays = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
constexpr std::array<std::string_view, 7> kLongDays = {"monday", "tuesday", "wednesday", "thursday",
                                                       "friday", "saturday", "sunday"};
constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                      "jul", "aug", "sep", "oct", "nov", "dec"};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// By this rule 2000 is a leap year and 1900 is not.
bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month indexes the table, so it must be 1..12; Assemble checks that before calling.
int DaysInMonth(int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// A cursor over the text; every reader returns false and leaves the result unset on mismatch.
struct Cursor {
  std::string_view s;
  size_t pos = 0;

  bool AtEnd() const { return pos >= s.size(); }
  // Gives '\0' at the end, which lets the readers test the next character without a bounds check
  // of their own.
  char Peek() const { return AtEnd() ? '\0' : s[pos]; }
  bool Eat(char c) {
    if (Peek() != c) return false;
    ++pos;
    return true;
  }
  // One or more spaces.
  bool Spaces() {
    if (Peek() != ' ') return false;
    while (Peek() == ' ') ++pos;
    return true;
  }
  std::string_view Word() {
    size_t start = pos;
    while (!AtEnd() && std::isalpha(static_cast<unsigned char>(s[pos]))) ++pos;
    return s.substr(start, pos - start);
  }
  // Between minDigits and maxDigits decimal digits.
  bool Number(int minDigits, int maxDigits, int64_t& out) {
    size_t start = pos;
    int64_t v = 0;
    while (!AtEnd() && std::isdigit(static_cast<unsigned char>(s[pos])) &&
           static_cast<int>(pos - start) < maxDigits) {
      v = v * 10 + (s[pos] - '0');
      ++pos;
    }
    const int n = static_cast<int>(pos - start);
    if (n < minDigits || std::isdigit(static_cast<unsigned char>(Peek()))) {
      pos = start;
      return false;
    }
    out = v;
    return true;
  }
  bool Month(int& out) {
    // Word takes the whole run of letters, so "Nov" matches but "November" does not.
    const std::string w = Lower(Word());
    for (size_t i = 0; i < kMonths.size(); ++i) {
      if (w == kMonths[i]) {
        out = static_cast<int>(i) + 1;
        return true;
      }
    }
    return false;
  }
  bool Time(int64_t& h, int64_t& m, int64_t& sec) {
    // Each field needs exactly two digits, so "8:49:37" fails; whether the values make sense is
    // left to Assemble.
    return Number(2, 2, h) && Eat(':') && Number(2, 2, m) && Eat(':') && Number(2, 2, sec);
  }
  // The zone as an offset east of UTC in seconds.
  bool Zone(int64_t& offset) {
    if (Peek() == '+' || Peek() == '-') {
      const bool east = Peek() == '+';
      ++pos;
      int64_t hhmm = 0;
      if (!Number(4, 4, hhmm) || hhmm / 100 > 23 || hhmm % 100 > 59) return false;
      // "+0130" is read as 130, which splits into 1 hour and 30 minutes and gives 5400. Assemble
      // subtracts the offset, as a clock east of UTC runs ahead of it.
      offset = (hhmm / 100 * 3600 + hhmm % 100 * 60) * (east ? 1 : -1);
      return true;
    }
    // A missing zone gives an empty word, which matches none of the names and fails.
    const std::string w = Lower(Word());
    offset = 0;
    return w == "gmt" || w == "utc" || w == "ut" || w == "z";
  }
};

bool IsDayName(std::string_view word, bool allowLong) {
  const std::string w = Lower(word);
  for (auto d : kShortDays)
    if (w == d) return true;
  if (allowLong)
    for (auto d : kLongDays)
      if (w == d) return true;
  return false;
}

std::optional<int64_t> Assemble(int64_t year, int month, int64_t day, int64_t h, int64_t m, int64_t s,
                                int64_t offset) {
  // The month must be checked before DaysInMonth uses it as an index.
  if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
  if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  if (h > 23 || m > 59 || s > 60) return std::nullopt;
  // For 1994-11-06 08:49:37 UTC: 9075 days * 86400 + 31777 seconds = 784111777.
  return DaysFromCivil(year, month, static_cast<int>(day)) * 86400 + h * 3600 + m * 60 + s - offset;
}

}  // namespace

int64_t DaysFromCivil(int64_t year, int month, int day) {
  // Eras of 400 years starting 1 March, so that the leap day ends a year.
  year -= month <= 2 ? 1 : 0;
  // Division truncates toward zero, so negative years are shifted first to round down: -1 becomes
  // -400 / 400 = era -1.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  // Months count from March as 0 to February as 11, and the formula gives the days before each:
  // April is (153 + 2) / 5 = 31.
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 is the day number of 1970-01-01. That date has era 4, yoe
  // 369 and doy 306, so doe is 135080 and the sum is 0.
  return era * 146097 + doe - 719468;
}

std::optional<int64_t> ParseHttpDate(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  Cursor c{text};
  int64_t year = 0, day = 0, h = 0, m = 0, s = 0, offset = 0;
  int month = 0;

  // The day name is optional; without one, parsing goes straight on to the day number.
  const std::string_view dayName = c.Word();
  if (!dayName.empty()) {
    if (!IsDayName(dayName, true)) return std::nullopt;
    // A long day name is accepted only with the comma; the asctime branch insists on the short
    // form.
    if (!c.Eat(',')) {
      // asctime: "Sun Nov  6 08:49:37 1994"
      if (!IsDayName(dayName, false) || !c.Spaces() || !c.Month(month) || !c.Spaces() ||
          !c.Number(1, 2, day) || !c.Spaces() || !c.Time(h, m, s) || !c.Spaces() ||
          !c.Number(4, 4, year) || !c.AtEnd())
        return std::nullopt;
      return Assemble(year, month, day, h, m, s, 0);
    }
    if (!c.Spaces()) return std::nullopt;
  }
  if (!c.Number(1, 2, day)) return std::nullopt;
  if (c.Eat('-')) {
    // RFC 850: "Sunday, 06-Nov-94 08:49:37 GMT"
    if (!c.Month(month) || !c.Eat('-')) return std::nullopt;
    // The digit count has to be measured, since the value alone cannot tell "94" from "0094".
    // Three digits are refused.
    const size_t yearStart = c.pos;
    if (!c.Number(2, 4, year)) return std::nullopt;
    const size_t digits = c.pos - yearStart;
    if (digits == 2) {
      year += year < 70 ? 2000 : 1900;
    } else if (digits != 4) {
      return std::nullopt;
    }
  } else {
    // IMF-fixdate: "Sun, 06 Nov 1994 08:49:37 GMT"
    if (!c.Spaces() || !c.Month(month) || !c.Spaces() || !c.Number(4, 4, year)) return std::nullopt;
  }
  if (!c.Spaces() || !c.Time(h, m, s) || !c.Spaces() || !c.Zone(offset) || !c.AtEnd())
    return std::nullopt;
  return Assemble(year, month, day, h, m, s, offset);
}

}  // namespace eng
