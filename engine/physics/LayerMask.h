#pragma once
// A set of physics layers (0..31), one bit per layer, as queries take it: a query
// sees a collider only when the layer of the collider's object is in its mask.
// A plain value; build one with Of and |, or start from Everything() and remove
// layers with & ~.

#include <cassert>
#include <cstdint>

namespace engine {

class LayerMask {
 public:
  constexpr LayerMask() noexcept = default;
  constexpr explicit LayerMask(std::uint32_t bits) noexcept : bits(bits) {}

  [[nodiscard]] static constexpr LayerMask Of(int layer) noexcept {
    assert(layer >= 0 && layer < 32 && "layers are 0..31");
    return LayerMask(std::uint32_t{1} << layer);
  }
  [[nodiscard]] static constexpr LayerMask Everything() noexcept { return LayerMask(~std::uint32_t{0}); }
  [[nodiscard]] static constexpr LayerMask None() noexcept { return LayerMask(); }

  [[nodiscard]] constexpr bool Contains(int layer) const noexcept {
    return layer >= 0 && layer < 32 && ((bits >> layer) & 1u) != 0;
  }
  [[nodiscard]] constexpr std::uint32_t Bits() const noexcept { return bits; }

  constexpr LayerMask operator|(LayerMask o) const noexcept { return LayerMask(bits | o.bits); }
  constexpr LayerMask operator&(LayerMask o) const noexcept { return LayerMask(bits & o.bits); }
  constexpr LayerMask operator~() const noexcept { return LayerMask(~bits); }
  constexpr LayerMask& operator|=(LayerMask o) noexcept { return *this = *this | o; }
  constexpr bool operator==(const LayerMask&) const noexcept = default;

 private:
  std::uint32_t bits = 0;
};

}  // namespace engine
