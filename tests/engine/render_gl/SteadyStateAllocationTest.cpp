// A steady frame must not touch the heap: this program counts every operator new. The GL
// driver's own allocations (malloc) are not counted; the renderer's are.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "../../support/AllocationCounter.h"
#include "../render/RenderTestSupport.h"
#include "../render/WidthTwentyWorld.h"
#include "GlTestSupport.h"
#include "engine/render/RenderTexture.h"

namespace engine {
namespace {

using test::WidthTwentyWorld;

using GlAllocation = test::GlTest;

// The world at a phone's resolution, drawn into a target of that size: a few draw calls,
// and after the first frames no allocation. The time per frame is printed for the record,
// never checked (machines differ).
TEST_F(GlAllocation, WidthTwentyWorldAtPhoneResolutionTakesAFewDrawCallsAndNoHeap) {
  test::LogCapture log;
  WidthTwentyWorld world(meshes);
  RenderTexture target(1080, 2340);
  world.camera->targetTexture = &target;
  for (int frame = 0; frame < 3; ++frame) renderer->Render(world.scene, 1080, 2340);
  Save(renderer->CaptureToImage(target), "width-20-world");
  EXPECT_EQ(renderer->Stats().drawCalls, 3);    // blocks, trees, the fallback cubes of the actors
  EXPECT_GT(renderer->Stats().instances, 150);  // the part of the grid in view
  EXPECT_LT(renderer->Stats().instances, 300);

  const long before = heap_test::allocations.load();
  constexpr int kFrames = 30;
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < kFrames; ++frame) {
    world.Step(frame);
    renderer->Render(world.scene, 1080, 2340);
  }
  (void)renderer->CaptureToImage(target).width;  // waits for the GPU to finish, for the timing
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const long during = heap_test::allocations.load() - before;
  std::printf("width-20 world at 1080x2340: %.2f ms per frame (%s)\n", ms / kFrames,
              GlRenderer::DescribeContext().c_str());
  // The capture above allocates its image once; the frames themselves nothing.
  EXPECT_LE(during, 1);
  world.camera->targetTexture = nullptr;
}

}  // namespace
}  // namespace engine
