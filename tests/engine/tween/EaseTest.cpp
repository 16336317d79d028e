/*
 * Checks the easing curves through EaseValue and their lookup by name through EaseNamed. One test
 * runs over a range of enumerators for what the curves share, their ends and the clamping of time;
 * another pins single points of chosen curves, which tells apart curves that agree at both ends.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Ease.h"

namespace engine {
namespace {

static_assert(Ease::Default == Ease::OutQuad);

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Relies on the enumerators from Linear to InOutBounce being consecutive; a curve placed outside
  // that range is not covered.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
    SCOPED_TRACE(e);
    const auto ease = static_cast<Ease>(e);
    // Exact, with no tolerance: an ease must land on its end values, not near them.
    EXPECT_EQ(EaseValue(ease, 0.0f), 0.0f);
    EXPECT_EQ(EaseValue(ease, 1.0f), 1.0f);
    // Out of range time is clamped, not extrapolated.
    EXPECT_EQ(EaseValue(ease, -0.5f), 0.0f);
    EXPECT_EQ(EaseValue(ease, 1.5f), 1.0f);
  }
}

TEST(Ease, KnownValues) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // For example, OutQuad at 0.5 is 1 - 0.5^2 = 0.75, and InExpo is 2^(10 * (0.5 - 1)) = 2^-5 =
  // 0.03125.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InSine, 0.5f, 1.0f - std::cos(0.25f * 3.14159265f)},
      {Ease::OutSine, 0.5f, std::sin(0.25f * 3.14159265f)},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
      // Back dips below the start, Elastic overshoots the end.
      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutElastic, 0.5f, 1.015625f},
      {Ease::OutBounce, 0.5f, 0.765625f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f);
  }
}

TEST(Ease, DataFilesNameEasingsByTheirEnumerators) {
  EXPECT_EQ(EaseNamed("OutBack"), Ease::OutBack);
  EXPECT_EQ(EaseNamed("InOutBounce"), Ease::InOutBounce);
  EXPECT_EQ(EaseNamed("Default"), Ease::Default);
  for (const char* wrong : {"outback", "Out Back", "", "OutBack "})
    EXPECT_EQ(EaseNamed(wrong), std::nullopt) << wrong;
}

}  // namespace
}  // namespace engine
