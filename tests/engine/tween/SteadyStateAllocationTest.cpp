// A steady frame must not touch the heap: this program counts every operator new.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "../../support/AllocationCounter.h"
#include "TweenTestSupport.h"
#include "engine/tween/Tweens.h"

namespace engine {
namespace {

using test::Frames;

TEST(TweensAllocation, SteadyFramesAndRecycledSlotsDoNotAllocate) {
  Tweens tweens;
  std::vector<float> fields(3000, 0.0f);
  std::vector<Vec3> positions(200);
  int updates = 0;
  for (Vec3& p : positions) {
    tweens.To([&p] { return p; }, [&p](Vec3 v) { p = v; }, Vec3{1, 2, 3}, 50.0f)
        .SetLoops(-1, LoopType::Yoyo)
        .SetTarget(MakeLiveness())
        .OnUpdate([&updates] { ++updates; });
  }
  float x = 0;
  int beats = 0;
  tweens.Sequence()
      .Append(tweens.To(&x, 1.0f, 0.5f))
      .AppendCallback([&beats] { ++beats; })
      .Append(tweens.To(&x, 0.0f, 0.5f))
      .SetLoops(-1);
  auto makeFieldTweens = [&] {
    for (float& f : fields) tweens.To(&f, 1.0f, 0.5f);
  };
  // Two warm-up rounds of make, play to the end and recycle: every vector has its capacity.
  for (int round = 0; round < 2; ++round) {
    makeFieldTweens();
    Frames(tweens, 4);
  }
  const long before = heap_test::allocations.load();
  ASSERT_GT(before, 0);  // the counting operator new is the one in use
  makeFieldTweens();
  Frames(tweens, 60);
  const long after = heap_test::allocations.load();
  EXPECT_EQ(after, before);
  EXPECT_GT(updates, 0);
  EXPECT_GT(beats, 5);
  EXPECT_EQ(fields.back(), 1.0f);
}

}  // namespace
}  // namespace engine
