/*
 * Checks that text converts to an int, uint64_t, double or float only when the whole of it is a
 * finite number the type can hold, and that a refused int or double keeps its earlier value.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/runtime/ParseNumber.h"

TEST(ParseNumber, TakesOnlyAWholeTextAndLeavesTheTargetAloneOtherwise) {
  int i = 7;
  EXPECT_TRUE(engine::ParseNumber("-12", i));
  EXPECT_EQ(i, -12);
  for (const char* bad : {"", "12x", " 12", "1.5", "99999999999"}) {
    i = 7;
    EXPECT_FALSE(engine::ParseNumber(bad, i)) << bad;
    EXPECT_EQ(i, 7) << bad;
  }
  // The text below is 2^64 - 1, the largest value this type holds.
  std::uint64_t big = 0;
  EXPECT_TRUE(engine::ParseNumber("18446744073709551615", big));
  EXPECT_EQ(big, UINT64_MAX);
}

TEST(ParseNumber, RefusesNumbersThatAreNotFinite) {
  double d = 1;
  EXPECT_TRUE(engine::ParseNumber("2.5e3", d));
  EXPECT_EQ(d, 2500);
  for (const char* bad : {"inf", "-inf", "nan", "1e999", "2.5,"}) {
    d = 1;
    EXPECT_FALSE(engine::ParseNumber(bad, d)) << bad;
    EXPECT_EQ(d, 1) << bad;
  }
  float f = 0;
  EXPECT_FALSE(engine::ParseNumber("1e39", f));  // beyond a float
}
