/*
 * Keeps four 32-bit words of state and turns them into numbers. Seed fills the words, NextU32
 * steps them, and both Range overloads and Value map its output. They share one state, so
 * repeating a sequence takes the same calls in the same order as well as the same seed.
 */
#include "engine/runtime/Random.h"

namespace engine {

namespace {
constexpr std::uint32_t Rotl(std::uint32_t x, int k) noexcept { return (x << k) | (x >> (32 - k)); }

std::uint64_t SplitMix64(std::uint64_t& s) noexcept {
  std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::Seed(std::uint64_t seed) noexcept {
  // SplitMix spreads any seed, 0 included, over the whole state.
  const std::uint64_t a = SplitMix64(seed);
  const std::uint64_t b = SplitMix64(seed);
  state[0] = static_cast<std::uint32_t>(a);
  state[1] = static_cast<std::uint32_t>(a >> 32);
  state[2] = static_cast<std::uint32_t>(b);
  state[3] = static_cast<std::uint32_t>(b >> 32);
}

std::uint32_t Random::NextU32() noexcept {
  const std::uint32_t result = Rotl(state[1] * 5, 7) * 9;
  const std::uint32_t t = state[1] << 9;
  state[2] ^= state[0];
  state[3] ^= state[1];
  state[1] ^= state[2];
  state[0] ^= state[3];
  state[2] ^= t;
  state[3] = Rotl(state[3], 11);
  return result;
}

int Random::Range(int lo, int hi) noexcept {
  // An empty range costs no draw, so the stream stays where it was.
  if (hi <= lo) return lo;
  // Widening before the subtraction keeps a range from far below zero to far above it from
  // overflowing int.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
  // Lemire's multiply-and-reject: unbiased without a division in the common case.
  std::uint64_t m = static_cast<std::uint64_t>(NextU32()) * span;
  auto low = static_cast<std::uint32_t>(m);
  if (low < span) {
    // This equals 2^32 mod span: for span 6 it is 4, so products whose low word is 0 to 3 are
    // redrawn and each result keeps exactly 715827882 inputs.
    const auto threshold = static_cast<std::uint32_t>((0x100000000ull - span) % span);
    while (low < threshold) {
      m = static_cast<std::uint64_t>(NextU32()) * span;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<int>(lo + static_cast<std::int64_t>(m >> 32));
}

float Random::Value() noexcept {
  // 24 bits spread over [0, 1] with both ends reachable.
  return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float lo, float hi) noexcept { return lo + (hi - lo) * Value(); }

}  // namespace engine
