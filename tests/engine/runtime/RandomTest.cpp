#include <gtest/gtest.h>

#include <cstdint>

#include "engine/runtime/Random.h"

TEST(Random, IntegerRangeExcludesTheUpperBoundAndFloatRangeIncludesBoth) {
  engine::Random random(7);
  int seen[3] = {};
  for (int i = 0; i < 3000; ++i) {
    const int v = random.Range(8, 11);
    ASSERT_GE(v, 8);
    ASSERT_LT(v, 11);
    ++seen[v - 8];
  }
  for (int count : seen) EXPECT_GT(count, 800);
  EXPECT_EQ(random.Range(5, 5), 5);
  for (int i = 0; i < 1000; ++i) {
    const float f = random.Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
}

TEST(Random, TheSameSeedReplaysTheSameDraws) {
  engine::Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const int x = a.Range(0, 1000);
    EXPECT_EQ(x, b.Range(0, 1000));
    differs |= x != c.Range(0, 1000);
  }
  EXPECT_TRUE(differs);
}

// Replays, traces and saved runs depend on the exact draws, on every compiler and
// machine. These values were worked out apart from this code (the published xoshiro128**
// steps seeded by SplitMix64, then the bounded and unit mappings), so a changed constant,
// shift or mapping shows here even when two of our own generators still agree.
TEST(Random, DrawsAreTheFixedSequenceForAGivenSeed) {
  struct Case {
    std::uint64_t seed;
    std::uint32_t first[4];
  };
  const Case cases[] = {
      {0, {0xdec9045du, 0x9a089d75u, 0xab77d362u, 0xc3e16405u}},
      {1, {0x650941bau, 0x54d30301u, 0x25d2f321u, 0x3fabdca9u}},
      {42, {0x69e85a2au, 0xf843fad0u, 0x0105185fu, 0x8a1f1ea6u}},
      {0xFFFFFFFFFFFFFFFFull, {0x1c78f79cu, 0x94a7662au, 0x211f3ea0u, 0x243a6ba3u}},
  };
  for (const Case& c : cases) {
    engine::Random random(c.seed);
    for (std::uint32_t expected : c.first) EXPECT_EQ(random.NextU32(), expected) << "seed " << c.seed;
  }

  engine::Random ints(7);
  for (int expected : {41, 36, 69, 83, 48, 24, 77, 7}) EXPECT_EQ(ints.Range(0, 100), expected);
  engine::Random signedInts(7);
  for (int expected : {-1, -1, 1, 2, 0, -2, 2, -3}) EXPECT_EQ(signedInts.Range(-3, 4), expected);
  engine::Random floats(2024);
  for (float expected : {0.129489794f, 0.319628268f, 0.784723997f, 0.0315429606f})
    EXPECT_EQ(floats.Value(), expected);
  // Seeding again starts the sequence over.
  floats.Seed(2024);
  EXPECT_EQ(floats.Value(), 0.129489794f);
}
