#pragma once
// A seeded source of randomness. The scene owns two: the game's, from which every draw
// that can change the course of a run comes, so a seed and an input script replay a run
// exactly; and the effects' (shake, weather, particles, windmills), which only changes
// the looks, so a run plays the same with effects drawn or not. The generator and the
// mapping to ranges are our own (xoshiro128**), so the sequence is the same on every
// compiler and standard library.

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) noexcept { Seed(seed); }

  void Seed(std::uint64_t seed) noexcept;

  // Uniform integer in [lo, hi): the upper bound is excluded; returns lo when hi <= lo.
  [[nodiscard]] int Range(int lo, int hi) noexcept;
  // Uniform float in [lo, hi]: both bounds included.
  [[nodiscard]] float Range(float lo, float hi) noexcept;
  // Uniform float in [0, 1].
  [[nodiscard]] float Value() noexcept;
  // The raw 32-bit output.
  [[nodiscard]] std::uint32_t NextU32() noexcept;

  // Two generators are equal when they will draw the same sequence from here on.
  [[nodiscard]] friend bool operator==(const Random&, const Random&) noexcept = default;

 private:
  std::uint32_t state[4] = {};
};

}  // namespace engine
