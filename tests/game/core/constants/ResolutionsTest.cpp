/*
 * Checks, for four display sizes, the list of resolutions offered and the index chosen by default.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/core/constants/Resolutions.h"

namespace {

using game::ResolutionData;

TEST(Resolutions, OfferedListAndDefaultFollowTheDisplayWidth) {
  struct Case {
    int w, h;
    std::vector<ResolutionData> offered;
    int defaultIndex;
  };
  const Case cases[] = {
      {1080, 2340, {{756, 1638}, {918, 1989}, {1080, 2340}}, 0},
      {1440, 3200, {{864, 1920}, {1080, 2400}, {1224, 2720}, {1440, 3200}}, 1},
      {720, 1600, {{612, 1360}, {720, 1600}}, 0},
      // A desktop window of the default size is "any other" width.
      {540, 960, {{324, 576}, {405, 720}, {459, 816}, {540, 960}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // The size goes in as width then height, but the two ints that follow are height then width.
    const auto offered =
        game::Constants::GetResolutions({static_cast<float>(c.w), static_cast<float>(c.h)}, c.h, c.w);
    EXPECT_EQ(offered, c.offered);
    // The default depends on the list's length alone: two or three entries give 0, four give 1.
    EXPECT_EQ(game::Constants::DefaultResolutionIndex(static_cast<int>(offered.size())), c.defaultIndex);
  }
}

}  // namespace
