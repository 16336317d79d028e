// A steady frame must not touch the heap: this program counts every operator new. The GL
// driver's own allocations (malloc) are not counted; the renderer's are.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "../../support/AllocationCounter.h"
#include "GlTestSupport.h"
#include "RenderTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/runtime/Scene.h"

namespace engine {
namespace {

// A width-20 world as the game builds it: 240 ground blocks, 40 trees, 20 actors (some of
// whose models do not exist yet), a camera over it and the sun.
struct WidthTwentyWorld {
  explicit WidthTwentyWorld(MeshLibrary& meshes) {
    meshes.Add("block", MeshData::Cube({0.4f, 0.7f, 0.3f, 1}));
    MeshData tree;
    tree.AddBox({0, 0.5f, 0}, {0.3f, 1, 0.3f}, {0.5f, 0.3f, 0.1f, 1});
    tree.AddBox({0, 1.4f, 0}, {0.9f, 0.9f, 0.9f}, {0.1f, 0.6f, 0.2f, 1});
    meshes.Add("tree", std::move(tree));
    for (int i = 0; i < 240; ++i)
      Add("block", {static_cast<float>(i % 20), 0, static_cast<float>(i / 20)}, &ground);
    for (int i = 0; i < 40; ++i)
      Add("tree", {static_cast<float>((i * 7) % 20), 0.5f, static_cast<float>((i * 3) % 12)}, &leaves);
    for (int i = 0; i < 20; ++i)
      Add(i % 2 ? "enemy" : "carrot", {static_cast<float>(i), 1, static_cast<float>(i % 12)}, nullptr);
    GameObject& c = scene.CreateObject("camera");
    c.GetTransform().SetPosition({9.5f, 14, -9});
    c.GetTransform().SetEulerAngles({45, 0, 0});
    camera = &c.AddComponent<Camera>();
    camera->backdrop = &sky;
    scene.CreateObject("sun").GetTransform().SetEulerAngles({50, -30, 0});
    scene.Root(scene.RootCount() - 1).AddComponent<Light>();
    settings.fog = true;
    scene.Provide(settings);
  }
  void Add(const char* mesh, Vec3 p, const Material* material) {
    GameObject& o = scene.CreateObject(mesh);
    o.GetTransform().SetPosition(p);
    o.AddComponent<MeshRenderer>(mesh, material);
  }
  // Moves a few objects, as actors do every frame.
  void Step(int frame) {
    for (int k = 0; k < 20; ++k)
      scene.Root(static_cast<std::size_t>(280 + k))
          .GetTransform()
          .Translate({0.01f * ((frame + k) % 3 - 1), 0, 0});
  }

  Material sky{"sky", {0.55f, 0.75f, 0.95f, 1}};
  Material ground{"ground", Color::White()};
  Material leaves{"leaves", {0.9f, 1, 0.9f, 1}};
  RenderSettings settings;
  Scene scene;
  Camera* camera = nullptr;
};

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
