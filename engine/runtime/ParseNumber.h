#pragma once
// A whole text read as one number, the same in every locale: nothing may come before or
// after it, and a floating-point number must be finite. `out` is left as it was when the
// text is not such a number.

#include <charconv>
#include <cmath>
#include <string_view>
#include <type_traits>

namespace engine {

template <class T>
[[nodiscard]] bool ParseNumber(std::string_view text, T& out) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(value)) return false;
  }
  out = value;
  return true;
}

}  // namespace engine
