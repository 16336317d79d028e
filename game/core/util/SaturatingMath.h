#pragma once
// Sums of scores and counts that stop at the int range instead of wrapping: a score
// near 2^31-1 (from a long run, or from a saved file) must not turn negative, and a
// signed overflow is undefined behaviour besides.

#include <limits>

namespace game {

[[nodiscard]] constexpr int SaturatingAdd(int a, int b) noexcept {
  int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

}  // namespace game
