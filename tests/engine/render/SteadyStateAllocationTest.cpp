// A steady frame must not touch the heap: this program counts every operator new.

#include <gtest/gtest.h>

#include "../../support/AllocationCounter.h"
#include "RenderTestSupport.h"
#include "WidthTwentyWorld.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderQueue.h"
#include "engine/runtime/Scene.h"

namespace engine {
namespace {

using test::WidthTwentyWorld;

TEST(RenderQueueAllocation, SteadyFramesDoNotAllocate) {
  MeshLibrary meshes;
  test::LogCapture log;  // the missing meshes' one-time warnings
  WidthTwentyWorld world(meshes);
  RenderQueue queue;
  queue.Gather(world.scene, &meshes);
  queue.Build(*world.camera);
  const long before = heap_test::allocations.load();
  ASSERT_GT(before, 0);  // the counting operator new is the one in use
  for (int frame = 0; frame < 30; ++frame) {
    world.Step(frame);
    queue.Gather(world.scene, &meshes);
    queue.Build(*world.camera);
  }
  EXPECT_EQ(heap_test::allocations.load(), before);
  // The camera sees the near part of the grid; what lies outside its view is culled.
  EXPECT_GT(queue.Instances().size(), 150u);
  EXPECT_LT(queue.Instances().size(), 300u);
  EXPECT_EQ(queue.Batches().size(), 3u);
}

TEST(RenderQueueAllocation, RainOverTheWorldSimulatesAndQueuesWithoutTheHeap) {
  MeshLibrary meshes;
  test::LogCapture log;
  WidthTwentyWorld world(meshes);
  GameObject& cloud = world.scene.CreateObject("rain", nullptr, false);
  cloud.GetTransform().SetPosition({10, 12, 6});
  auto& rain = cloud.AddComponent<ParticleSystem>();
  rain.shape = EmitterShape::Box;
  rain.boxSize = {24, 2, 16};
  rain.emissionRate = 2000;
  rain.maxParticles = 2500;
  rain.lifetimeMin = rain.lifetimeMax = 1;
  rain.gravity = {0, -20, 0};
  rain.velocityStretch = 0.05f;
  rain.swayAmplitude = 0.3f;
  cloud.SetActive(true);
  const Material water{"water", {0.3f, 0.5f, 1, 0.5f}};
  world.Add("block", {5, 1, 5}, &water);
  RenderQueue queue;
  const auto frame = [&] {
    world.scene.RunFrame(1.0f / 60);
    queue.Gather(world.scene, &meshes);
    queue.Build(*world.camera);
  };
  for (int i = 0; i < 90; ++i) frame();  // past one lifetime: as many die as are born
  const long before = heap_test::allocations.load();
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_EQ(heap_test::allocations.load(), before);
  EXPECT_GT(rain.ParticleCount(), 1900);
  // Every particle is queued (emitters are not culled), and the part of the world in view.
  EXPECT_GT(queue.Instances().size(), static_cast<std::size_t>(rain.ParticleCount()) + 150u);
}

}  // namespace
}  // namespace engine
