/*
 * Plays punch and shake tweens frame by frame and checks the path of the value. Trace owns the
 * Tweens and the animated value, lets the test's callback start a tween on them, then steps until
 * none is active and hands back the recorded values. The tests judge only that record: its
 * extremes, its last entry and, for seeded shakes, whether the same seed reproduces it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "TweenTestSupport.h"
#include "engine/runtime/Random.h"
#include "engine/tween/Tweens.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Plays a tween made by `make` on a value that starts at `start`; returns every frame's value.
template <class Make>
std::vector<Vec3> Trace(Vec3 start, Make make) {
  Tweens tweens;
  Vec3 value = start;
  make(tweens, value);
  std::vector<Vec3> trace;
  // 120 frames are 2 seconds, four times the length of the 0.5 second tweens here, so the cap
  // stops only a tween that fails to end, which the check below reports.
  for (int i = 0; i < 120 && tweens.ActiveCount() > 0; ++i) {
    tweens.Update(kFrame, kFrame);
    trace.push_back(value);
  }
  EXPECT_EQ(tweens.ActiveCount(), 0);
  return trace;
}

TEST(Punch, SwingsTowardThePunchAndBackAndEndsOnTheStart) {
  const Vec3 start{1, 2, 3};
  for (float elasticity : {0.0f, 1.0f}) {
    SCOPED_TRACE(elasticity);
    const auto trace = Trace(start, [&](Tweens& tweens, Vec3& value) {
      tweens.Punch([&] { return value; }, [&](Vec3 v) { value = v; }, Vec3{0, 2, 0}, 0.5f, 10, elasticity);
    });
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), start);
    float highest = -1e9f, lowest = 1e9f;
    for (const Vec3& v : trace) {
      EXPECT_EQ(v.x, start.x);
      highest = std::max(highest, v.y - start.y);
      lowest = std::min(lowest, v.y - start.y);
    }
    // The peak may fall between two frames, hence the wide tolerance.
    EXPECT_NEAR(highest, 2.0f, 0.2f);
    // With elasticity it swings past the start the other way; without, it never does.
    if (elasticity > 0) {
      EXPECT_LT(lowest, -0.5f);
    } else {
      EXPECT_GE(lowest, -1e-5f);
    }
  }
}

TEST(Shake, StaysWithinItsStrengthEndsOnTheStartAndReplaysFromTheSeed) {
  const Vec3 start{5, 0, -1};
  auto shake = [&](std::uint64_t seed) {
    return Trace(start, [seed](Tweens& tweens, Vec3& value) {
      // Lives only until this callback returns, before the first Update, so Shake must not keep a
      // reference to it.
      Random random(seed);
      // No strength on z: a screen-plane shake.
      tweens.Shake([&value] { return value; }, [&value](Vec3 v) { value = v; }, 0.5f, Vec3{1, 0.5f, 0}, 10,
                   90.0f, random);
    });
  };
  const auto first = shake(7);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.back(), start);
  bool moved = false;
  for (const Vec3& v : first) {
    EXPECT_LE(std::abs(v.x - start.x), 1.0f + 1e-5f);
    EXPECT_LE(std::abs(v.y - start.y), 0.5f + 1e-5f);
    EXPECT_EQ(v.z, start.z);
    moved = moved || v != start;
  }
  // Without this, a shake that stayed on the start would pass the bounds above.
  EXPECT_TRUE(moved);
  EXPECT_EQ(shake(7), first);
  EXPECT_NE(shake(8), first);
}

TEST(Shake, FloatStrengthShakesEveryAxis) {
  Random random(3);
  const auto trace = Trace(Vec3{}, [&](Tweens& tweens, Vec3& value) {
    tweens.Shake([&value] { return value; }, [&value](Vec3 v) { value = v; }, 0.5f, 0.3f, random);
  });
  bool x = false, y = false, z = false;
  for (const Vec3& v : trace) x = x || v.x != 0, y = y || v.y != 0, z = z || v.z != 0;
  EXPECT_TRUE(x && y && z);
  EXPECT_EQ(trace.back(), Vec3{});
}

}  // namespace
}  // namespace engine
