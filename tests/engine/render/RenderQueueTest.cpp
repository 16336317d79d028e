// What a frame draws, worked out on the CPU: one batch per mesh kind, the camera's layers,
// and the fallback cube for unknown meshes.

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/RenderTexture.h"
#include "engine/runtime/Scene.h"

namespace engine {
namespace {

// A library with a block, a tree and an invisible marker, and a scene to fill.
struct QueueFixture : ::testing::Test {
  QueueFixture() {
    block = meshes.Add("block", MeshData::Cube());
    tree = meshes.Add("tree", MeshData::Cube({0, 1, 0, 1}));
    meshes.Add("marker", MeshData{});
  }
  GameObject& Add(const char* mesh, Vec3 position, const Material* material = nullptr, int layer = 0) {
    GameObject& o = scene.CreateObject(mesh);
    o.SetLayer(layer);
    o.GetTransform().SetPosition(position);
    o.AddComponent<MeshRenderer>(mesh, material);
    return o;
  }
  Camera& AddCamera(float depth = 0) {
    Camera& c = scene.CreateObject("camera").AddComponent<Camera>();
    c.depth = depth;
    return c;
  }

  MeshLibrary meshes;
  MeshId block = 0, tree = 0;
  Scene scene;
  RenderQueue queue;
};

TEST_F(QueueFixture, GroupsInstancesByMeshKeepingSceneOrderWithinEach) {
  const Material red{"red", {1, 0, 0, 1}};
  Add("block", {0, 0, 0});
  Add("tree", {1, 0, 0});
  Add("block", {2, 0, 0}, &red);
  Add("tree", {3, 0, 0});
  Add("block", {4, 0, 0});
  Camera& camera = AddCamera();
  queue.Gather(scene, &meshes);
  queue.Build(camera);

  ASSERT_EQ(queue.Batches().size(), 2u);
  EXPECT_EQ(queue.Batches()[0].mesh, block);
  EXPECT_EQ(queue.Batches()[0].count, 3u);
  EXPECT_EQ(queue.Batches()[1].mesh, tree);
  EXPECT_EQ(queue.Batches()[1].first, 3u);
  EXPECT_EQ(queue.Batches()[1].count, 2u);
  // Translation is the last column of the model matrix.
  const float expectedX[] = {0, 2, 4, 1, 3};
  ASSERT_EQ(queue.Instances().size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(queue.Instances()[i].model[12], expectedX[i]) << i;
  EXPECT_EQ(queue.Instances()[1].color, red.color);
  EXPECT_EQ(queue.Instances()[0].color, Color::White());  // no material: plain white
}

TEST_F(QueueFixture, DrawsOnlyWhatIsActiveEnabledVisibleAndOnTheCamerasLayers) {
  Add("block", {0, 0, 0});
  Add("block", {1, 0, 0}, nullptr, 5);       // a layer the camera leaves out
  Add("block", {2, 0, 0}).SetActive(false);  // inactive
  Add("block", {3, 0, 0}).GetComponent<MeshRenderer>()->SetEnabled(false);
  GameObject& parent = scene.CreateObject("parent");
  scene.CreateObject("child", &parent).AddComponent<MeshRenderer>("tree", nullptr);
  parent.SetActive(false);   // inactive through its parent
  Add("marker", {4, 0, 0});  // an empty mesh draws nothing
  scene.CreateTemplate("template").AddComponent<MeshRenderer>("block", nullptr);
  Camera& camera = AddCamera();
  camera.cullingMask = ~(1u << 5);
  queue.Gather(scene, &meshes);
  queue.Build(camera);
  ASSERT_EQ(queue.Instances().size(), 1u);
  EXPECT_EQ(queue.Instances()[0].model[12], 0);
  // Another camera sees another set from the same gathering.
  Camera& layerFive = AddCamera();
  layerFive.cullingMask = 1u << 5;
  queue.Gather(scene, &meshes);
  queue.Build(layerFive);
  ASSERT_EQ(queue.Instances().size(), 1u);
  EXPECT_EQ(queue.Instances()[0].model[12], 1);
}

TEST_F(QueueFixture, UnknownMeshesDrawAsTheFallbackCubeAndAreLoggedOnce) {
  test::LogCapture log;
  Add("carrot", {0, 0, 0});
  Add("carrot", {1, 0, 0});
  Add("block", {2, 0, 0});
  Add("mushroom", {3, 0, 0});
  Camera& camera = AddCamera();
  for (int frame = 0; frame < 3; ++frame) {
    queue.Gather(scene, &meshes);
    queue.Build(camera);
  }
  EXPECT_EQ(queue.FallbackCount(), 3);
  ASSERT_EQ(queue.Batches().size(), 2u);
  EXPECT_EQ(queue.Batches()[0].mesh, MeshLibrary::kFallbackCube);
  EXPECT_EQ(queue.Batches()[0].count, 3u);
  EXPECT_EQ(log.Count("No mesh named 'carrot'"), 1) << log.Text();
  EXPECT_EQ(log.Count("No mesh named 'mushroom'"), 1) << log.Text();
  // Registering the model later replaces the cube at once.
  meshes.Add("carrot", MeshData::Cube({1, 0.5f, 0, 1}));
  queue.Gather(scene, &meshes);
  EXPECT_EQ(queue.FallbackCount(), 1);
}

TEST_F(QueueFixture, CamerasComeInDepthOrderAndTheFirstSunLights) {
  Camera& overlay = AddCamera(5);
  Camera& main = AddCamera(-1);
  Camera& middle = AddCamera(2);
  Light& sun = scene.CreateObject("sun").AddComponent<Light>();
  scene.CreateObject("second sun").AddComponent<Light>();
  queue.Gather(scene, &meshes);
  ASSERT_EQ(queue.Cameras().size(), 3u);
  EXPECT_EQ(queue.Cameras()[0], &main);
  EXPECT_EQ(queue.Cameras()[1], &middle);
  EXPECT_EQ(queue.Cameras()[2], &overlay);
  EXPECT_EQ(queue.Sun(), &sun);
}

TEST_F(QueueFixture, NullRendererTellsCamerasTheScreenOrTheirTargetsSize) {
  Camera& screen = AddCamera();
  Camera& preview = AddCamera(1);
  RenderTexture target(256, 128);
  preview.targetTexture = &target;
  NullRenderer renderer;
  renderer.Render(scene, 720, 1280);
  EXPECT_EQ(screen.PixelWidth(), 720);
  EXPECT_EQ(screen.PixelHeight(), 1280);
  EXPECT_EQ(preview.PixelWidth(), 256);
  EXPECT_EQ(preview.PixelHeight(), 128);
  EXPECT_EQ(renderer.Stats().cameras, 2);
  EXPECT_EQ(renderer.Stats().drawCalls, 0);
  EXPECT_TRUE(renderer.CaptureToImage().Empty());
}

TEST(MeshData, BoxFacesPointOutAndWindCounterClockwiseSeenFromOutside) {
  MeshData box;
  const Vec3 center{1, 2, 3};
  box.AddBox(center, {2, 1, 4}, {0.5f, 0.5f, 0.5f, 1});
  ASSERT_TRUE(box.IsConsistent());
  EXPECT_EQ(box.VertexCount(), 24u);
  ASSERT_EQ(box.indices.size(), 36u);
  for (std::size_t t = 0; t < box.indices.size(); t += 3) {
    const Vec3 a = box.positions[box.indices[t]], b = box.positions[box.indices[t + 1]],
               c = box.positions[box.indices[t + 2]];
    const Vec3 n = box.normals[box.indices[t]];
    EXPECT_GT((a - center).Dot(n), 0) << "triangle " << t / 3;
    // Counter-clockwise seen from outside in a left-handed frame: the right-handed
    // cross product of the edges points inward.
    EXPECT_LT((b - a).Cross(c - a).Dot(n), 0) << "triangle " << t / 3;
  }
}

TEST(MeshData, ConsistencyCatchesMismatchedArrays) {
  MeshData m = MeshData::Cube();
  EXPECT_TRUE(m.IsConsistent());
  m.indices.push_back(99);
  EXPECT_FALSE(m.IsConsistent());
  m = MeshData::Cube();
  m.colors.pop_back();
  EXPECT_FALSE(m.IsConsistent());
}

}  // namespace
}  // namespace engine
