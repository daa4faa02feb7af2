/*
 * Implements number formatting and parsing, cached decimal texts and the random draw behind
 * weighted choices. The tables and the generator are function-local statics, built on first use
 * and kept for the rest of the run. The parsers share one strict template, and the list writers
 * share one comma join.
 */
#include "core/Utils.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Kelvane {

eng::Rng& Utils::rng() {
  // Folds the high half of the tick count into the low half, so both affect the 32-bit seed.
  static eng::Rng r(static_cast<uint32_t>(eng::Clock::UtcNowTicks() ^ (eng::Clock::UtcNowTicks() >> 32)));
  return r;
}

std::string Utils::NumberWithSpacec(int64_t number) {
  if (number == 0) return "0";
  // Negative numbers also leave here, ungrouped.
  if (number <= 999 || number >= 1'000'000'000'000'000LL) return std::to_string(number);
  std::string digits = std::to_string(number);
  std::string out;
  // The first group takes the digits left over from threes: 1234567 has 7 digits, so lead is 1 and
  // the result is "1 234 567". A remainder of 0 means a full first group, as in "123 456".
  int lead = static_cast<int>(digits.size() % 3);
  if (lead == 0) lead = 3;
  out.append(digits, 0, static_cast<size_t>(lead));
  for (size_t i = static_cast<size_t>(lead); i < digits.size(); i += 3) {
    out.push_back(' ');
    out.append(digits, i, 3);
  }
  return out;
}

namespace {
template <typename T>
T parseNumber(const std::string& s) {
  T v{};
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be consumed and the value must fit T: "", "12a" and " 5" throw, and so
  // does "40000" for int16_t.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size())
    throw std::invalid_argument("Input string was not in a correct format: " + s);
  return v;
}
template <typename T>
std::string join(const std::vector<T>& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) out += ",";
    out += std::to_string(v[i]);
  }
  return out;
}
}  // namespace

std::vector<int> Utils::StringsToInts(const std::vector<std::string>& strings) {
  std::vector<int> out;
  for (auto& s : strings) out.push_back(parseNumber<int>(s));
  return out;
}
std::vector<int16_t> Utils::StringsToShorts(const std::vector<std::string>& strings) {
  std::vector<int16_t> out;
  for (auto& s : strings) out.push_back(parseNumber<int16_t>(s));
  return out;
}
std::string Utils::IntsToString(const std::vector<int>& ints) { return join(ints); }
std::string Utils::IntsToString(const std::vector<int16_t>& ints) { return join(ints); }

float Utils::GetPlanarDistance(float x1, float y1, float x2, float y2) {
  float dx = x1 - x2, dy = y1 - y2;
  return std::sqrt(dy * dy + dx * dx);
}

// The size of 1500 must match the bound tested in both GetNumber overloads, which index without a
// further check.
const std::vector<std::string>& StringsCache::numbers() {
  static const std::vector<std::string> n = [] {
    std::vector<std::string> v;
    v.reserve(1500);
    for (int i = 0; i < 1500; ++i) v.push_back(std::to_string(i));
    return v;
  }();
  return n;
}
const std::vector<std::string>& StringsCache::numbersWithZeroes() {
  static const std::vector<std::string> n = [] {
    std::vector<std::string> v;
    for (int i = 0; i < 10; ++i) v.push_back(std::string(1, '0') += std::to_string(i));
    return v;
  }();
  return n;
}

std::string StringsCache::GetNumber(int i) {
  if (i >= 0 && i < 1500) return numbers()[static_cast<size_t>(i)];
  return std::to_string(i);
}

std::string StringsCache::GetNumber(int64_t i) {
  if (i >= 0 && i < 1500) return numbers()[static_cast<size_t>(i)];
  return std::to_string(i);
}

// Negative numbers take the snprintf path, where the sign counts towards the width: -5 gives "-5".
std::string StringsCache::GetNumberWithZero(int i) {
  if (i >= 0 && i < 10) return numbersWithZeroes()[static_cast<size_t>(i)];
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", i);
  return buf;
}

// Expects total above 0 and gives a value from 0 to total - 1, which pick matches against the
// running weight sums. With weights 2 and 3, draws 0 and 1 choose the first item and 2 to 4 the
// second. For totals beyond int, scaling by total - 1 keeps the result below total even if value()
// returns 1.
int64_t WeightedRandomization::drawBelow(int64_t total) {
  if (total <= std::numeric_limits<int>::max()) return eng::Random::Range(0, static_cast<int>(total));
  return static_cast<int64_t>(eng::Random::value() * static_cast<double>(total - 1));
}

}  // namespace Kelvane
