#include <gtest/gtest.h>

#include "engine/platform/Display.h"
#include "engine/platform/LocalTime.h"

namespace {

TEST(Display, RenderSizeIsTheChosenShareOfTheWindowAsItIsNow) {
  engine::Display display({1080, 2340});
  EXPECT_EQ(display.RenderSize({1080, 2340}), (engine::PixelSize{1080, 2340})) << "nothing chosen yet";
  display.SetResolution(756, 1638, true);
  EXPECT_EQ(display.RenderSize({1080, 2340}), (engine::PixelSize{756, 1638}));
  // The player made the window half as large: the same share of it, same shape.
  EXPECT_EQ(display.RenderSize({540, 1170}), (engine::PixelSize{378, 819}));
  display.SetResolution(1080, 2340, true);
  EXPECT_EQ(display.RenderSize({700, 900}), (engine::PixelSize{700, 900})) << "the whole size renders as is";
}

TEST(LocalTime, TicksCountHundredNanosecondsFromYearOne) {
  EXPECT_EQ(engine::DateTimeTicksFromUnix(0, 0, 0), 621355968000000000);
  // 2 hours east of UTC is two hours more on the local clock.
  EXPECT_EQ(engine::DateTimeTicksFromUnix(0, 5, 7200), 621355968000000000 + 7200LL * 10'000'000 + 5);
  EXPECT_GT(engine::LocalDateTimeTicks(), engine::DateTimeTicksFromUnix(1'700'000'000, 0, -14 * 3600));
}

}  // namespace
