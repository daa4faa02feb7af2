#pragma once
// Small shared helpers: shuffles, digit-grouped numbers, number lists, ground-plane distances.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Time.h"
#include "platform/math/Vector.h"

namespace Kelvane {

class Utils {
 public:
  // Utils' own generator (seeded from the clock on first use); only Shuffle draws from it.
  static eng::Rng& rng();

  template <typename List>
  static void Shuffle(List& list) {
    size_t n = list.size();
    while (n > 1) {
      int k = rng().Range(0, static_cast<int>(n));
      --n;
      using std::swap;
      swap(list[static_cast<size_t>(k)], list[n]);
    }
  }

  // "1 234 567": digits in groups of three from 1000 up to 10^15 - 1; plain text otherwise.
  static std::string NumberWithSpacec(int64_t number);
  // Each text parsed as a number; a text that is not one throws std::invalid_argument.
  static std::vector<int> StringsToInts(const std::vector<std::string>& strings);
  static std::vector<int16_t> StringsToShorts(const std::vector<std::string>& strings);
  static std::string IntsToString(const std::vector<int>& ints);
  static std::string IntsToString(const std::vector<int16_t>& ints);

  // a + b and a - b held within the 64-bit range instead of overflowing (amounts, ticks).
  static int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT64_MAX : INT64_MIN;
  }
  static int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t diff;
    if (!__builtin_sub_overflow(a, b, &diff)) return diff;
    return b < 0 ? INT64_MAX : INT64_MIN;
  }

  // Strictly closer than `distance` on the ground plane.
  static bool CheckPlanarDistance(float x1, float y1, float x2, float y2, float distance) {
    float dx = x1 - x2, dy = y1 - y2;
    return dy * dy + dx * dx < distance * distance;
  }
  static bool CheckPlanarDistance(eng::Vector3 p1, eng::Vector3 p2, float distance) {
    return CheckPlanarDistance(p1.x, p1.z, p2.x, p2.z, distance);
  }
  static float GetPlanarDistance(float x1, float y1, float x2, float y2);
  static float GetPlanarDistance(eng::Vector3 p1, eng::Vector3 p2) { return GetPlanarDistance(p1.x, p1.z, p2.x, p2.z); }
  // A key for a grid cell (b below 1000).
  static int Pairing(int a, int b) { return a * 1000 + b; }
};

// Ready-made decimal texts for the numbers the screens show every frame. The texts are returned
// by value, so two of them can be joined in one expression ("12" + ":" + "34"); a text of up to
// 15 characters (every int) stays inside the string and costs no allocation.
class StringsCache {
 public:
  static std::string GetNumber(int i);          // cached for 0..1499
  static std::string GetNumber(int64_t i);      // any 64-bit number
  static std::string GetNumberWithZero(int i);  // cached "00".."09", at least two digits otherwise
 private:
  static const std::vector<std::string>& numbers();
  static const std::vector<std::string>& numbersWithZeroes();
};

// The one weighted random choice of the game.
class IWeighted {
 public:
  virtual ~IWeighted() = default;
  virtual int GetWeight() const = 0;
};

class WeightedRandomization {
 public:
  // One item with chances proportional to the weights; items of weight 0 or less are never
  // chosen; all weights 0 or less gives the first item; an empty list gives null.
  template <typename T>
  static T* Choose(std::vector<T>& list) {
    if (list.empty()) return nullptr;
    return &list[pick(list.size(), [&](size_t i) { return list[i].GetWeight(); })];
  }
  template <typename T>
  static T* Choose(std::vector<T*>& list) {
    if (list.empty()) return nullptr;
    return list[pick(list.size(), [&](size_t i) { return list[i] ? list[i]->GetWeight() : 0; })];
  }

 private:
  // The chosen index among n > 0 items with weights w(i).
  template <typename W>
  static size_t pick(size_t n, W&& w) {
    int64_t total = 0;
    for (size_t i = 0; i < n; ++i) total += std::max(0, w(i));
    int64_t r = total > 0 ? drawBelow(total) : 0;
    int64_t s = 0;
    for (size_t i = 0; i < n; ++i) {
      int wi = w(i);
      if (wi > 0) {
        if (s <= r && r < s + wi) return i;
        s += wi;
      }
    }
    return 0;
  }
  static int64_t drawBelow(int64_t total);
};

}  // namespace Kelvane
