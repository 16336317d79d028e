/*
 * Checks how the next frame's deadline is worked out from the previous one, the period and the
 * current time, with fixed times and no waiting.
 */
#include <gtest/gtest.h>

#include "app/window/FramePacer.h"

namespace {

using app::FramePacer;
using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

TEST(FramePacer, DeadlinesKeepTheirGridUnlessAFrameRunsAWholePeriodLate) {
  const Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);
  const milliseconds period(16);
  struct Case {
    const char* what;
    Clock::time_point previous, now, expected;
  };
  // With a 16 ms period, a frame at 20 ms is 4 ms late and keeps the deadline at 16. One at 40 ms
  // is 24 ms late, over a period, so the next is 40 + 16 = 56.
  const Case cases[] = {
      {"first frame: one period from now", Clock::time_point{}, t0, t0 + period},
      {"early: the next grid point", t0, t0 + milliseconds(5), t0 + period},
      {"a little late: still the grid", t0, t0 + milliseconds(20), t0 + period},
      {"more than a period late: a new grid from now", t0, t0 + milliseconds(40), t0 + milliseconds(56)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FramePacer::NextDeadline(c.previous, period, c.now), c.expected) << c.what;
}

}  // namespace
