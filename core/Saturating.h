#pragma once
// Integer arithmetic that stops at the ends of its type instead of overflowing. Values read from
// the record or the preferences can be anything the player wrote there (a stored time of
// INT64_MAX, experience of INT_MAX); sums, differences and products of them hold the type's
// bound rather than wrapping.
#include <concepts>
#include <limits>

namespace Kelvane {

template <std::signed_integral T>
constexpr T SaturatingAdd(T a, T b) {
  T r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

template <std::signed_integral T>
constexpr T SaturatingSub(T a, T b) {
  T r;
  if (!__builtin_sub_overflow(a, b, &r)) return r;
  return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

template <std::signed_integral T>
constexpr T SaturatingMul(T a, T b) {
  T r;
  if (!__builtin_mul_overflow(a, b, &r)) return r;
  return (a < 0) != (b < 0) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

}  // namespace Kelvane
