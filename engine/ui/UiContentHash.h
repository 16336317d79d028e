#pragma once
// A 64-bit FNV-1a hash of what a baked UI asset is made from (font bytes, picture shapes,
// baking parameters), so a cache of it is reused only while all of that is unchanged.
// Not for security: it only tells a stale cache from a fresh one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace engine {

class UiContentHash {
 public:
  void Bytes(const void* data, std::size_t size) noexcept {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 1099511628211ull;
  }
  template <typename T>
  void Value(const T& v) noexcept {
    static_assert(std::is_trivially_copyable_v<T>);
    Bytes(&v, sizeof v);
  }
  void Text(const std::string& text) noexcept {
    Value(text.size());
    Bytes(text.data(), text.size());
  }
  std::uint64_t value = 14695981039346656037ull;
};

}  // namespace engine
