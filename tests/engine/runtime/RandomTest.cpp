#include <gtest/gtest.h>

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
