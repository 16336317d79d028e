/*
 * Checks time as ticks counted from the start of year 1, ten million to the second. Parse and
 * Format are run against each other, then NowTicks is read from a clock driven by a variable and
 * from the system clock.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/LocalClock.h"

namespace engine {
namespace {

TEST(LocalClock, TicksCountFromYearOne) {
  const std::pair<std::string, std::int64_t> cases[] = {
      {"0001-01-01T00:00:00", 0},
      {"1970-01-01T00:00:00", LocalClock::kUnixEpochTicks},
      {"2000-03-01 00:00:01", 630'874'656'010'000'000},  // after a leap day of a year divisible by 400
      {"9999-12-31T23:59:59", 3'155'378'975'990'000'000},
  };
  for (const auto& [text, ticks] : cases) {
    EXPECT_EQ(LocalClock::Parse(text), ticks) << text;
    std::string shown = text;
    // Parse takes a T or a space between date and time, but Format writes a space.
    shown[10] = ' ';
    EXPECT_EQ(LocalClock::Format(ticks), shown);
  }
  for (const char* bad :
       {"2026-02-29T00:00:00", "2026-13-01T00:00:00", "2026-01-01T24:00:00", "0000-01-01T00:00:00",
        "2026-1-01T00:00:00", "2026-01-01", "+026-01-01T00:00:00", ""})
    EXPECT_FALSE(LocalClock::Parse(bad)) << bad;
}

TEST(LocalClock, FixedClockMovesOnlyWithTheSecondsItIsTold) {
  double seconds = 0;
  const LocalClock fixed(1000, [&] { return seconds; });
  EXPECT_EQ(fixed.NowTicks(), 1000);
  seconds = 2.5;
  // 2.5 s at 10,000,000 ticks per second is 25,000,000, added to the start value of 1000.
  EXPECT_EQ(fixed.NowTicks(), 1000 + 25'000'000);
  EXPECT_TRUE(fixed.IsFixed());
  // The system clock is somewhere after 2020 and before 2200 on any machine that runs this.
  const std::int64_t now = LocalClock().NowTicks();
  EXPECT_GT(now, *LocalClock::Parse("2020-01-01T00:00:00"));
  EXPECT_LT(now, *LocalClock::Parse("2200-01-01T00:00:00"));
}

}  // namespace
}  // namespace engine
