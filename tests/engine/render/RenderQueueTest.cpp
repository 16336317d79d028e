// What a frame draws, worked out on the CPU: one batch per mesh kind, the camera's layers,
// and the fallback cube for unknown meshes.

#include <gtest/gtest.h>

#include <cmath>

#include "RenderTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/VoxelModel.h"
#include "engine/runtime/Scene.h"

namespace engine {
namespace {

// A library with a block, a tree and an invisible marker, and a scene to fill.
struct QueueFixture : ::testing::Test {
  // The ids of the block and tree are kept for comparing with batches. The marker's isn't, because
  // a mesh without vertices should never reach one.
  QueueFixture() {
    block = meshes.Add("block", MeshData::Cube());
    tree = meshes.Add("tree", MeshData::Cube({0, 1, 0, 1}));
    meshes.Add("marker", MeshData{});
  }
  // A null material is allowed and draws plain white. The object is returned so a test can go on
  // to disable, scale or deactivate it.
  GameObject& Add(const char* mesh, Vec3 position, const Material* material = nullptr, int layer = 0) {
    GameObject& o = scene.CreateObject(mesh);
    o.SetLayer(layer);
    o.GetTransform().SetPosition(position);
    o.AddComponent<MeshRenderer>(mesh, material);
    return o;
  }
  // Well behind the origin, looking along +z, so everything the tests place is in view.
  Camera& AddCamera(float depth = 0) {
    GameObject& o = scene.CreateObject("camera");
    o.GetTransform().SetPosition({0, 0, -40});
    Camera& c = o.AddComponent<Camera>();
    c.depth = depth;
    return c;
  }

  MeshLibrary meshes;
  MeshId block = 0, tree = 0;
  Scene scene;
  // Used in two steps: Gather collects the scene's cameras, lights and drawable things, then Build
  // turns them into batches and instances for one camera. The same queue serves several frames in
  // some tests, so neither step may leave old entries behind.
  RenderQueue queue;
};

// All instances lie in one array and a batch is a range of it, from first for count entries. The
// blocks at x 0, 2 and 4 fill places 0 to 2 and the trees at 1 and 3 follow from place 3. Colour
// belongs to the instance, so the red block doesn't split the batch.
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
  // Matrices are stored column by column, so the fourth column starts at element 12, which holds
  // the x translation.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(queue.Instances()[i].model[12], expectedX[i]) << i;
  EXPECT_EQ(queue.Instances()[1].color, red.color);
  EXPECT_EQ(queue.Instances()[0].color, Color::White());  // no material: plain white
}

// Each object but the first fails for a single reason, and each block has its own x, so the x of a
// surviving instance tells which one it was.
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
  // The exact opposite of the first camera's mask, leaving just the block at x = 1.
  layerFive.cullingMask = 1u << 5;
  queue.Gather(scene, &meshes);
  queue.Build(layerFive);
  ASSERT_EQ(queue.Instances().size(), 1u);
  EXPECT_EQ(queue.Instances()[0].model[12], 1);
}

// Two carrots and a mushroom are unknown, which makes three fallback instances in one batch. Three
// frames run to show that the count starts afresh with each Gather, while the log keeps to one
// line per missing name.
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
  // Only the mushroom is still unknown. Build isn't needed first, as Gather is the step that looks
  // meshes up and counts the fallbacks.
  EXPECT_EQ(queue.FallbackCount(), 1);
}

// The cameras are created with depths 5, -1 and 2, so creation order can't pass for depth order.
// The lowest depth comes first. Cameras and sun are both known after Gather, without a Build.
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

// The null renderer draws nothing and captures an empty image, but it still gives each camera its
// pixel size: the target's if it has one, otherwise the screen size passed to Render.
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

// An emitter holding `count` particles at its object, moving with `velocity`.
ParticleSystem& AddParticles(Scene& scene, const char* mesh, Vec3 position, int count, Vec3 velocity = {},
                             int layer = 0) {
  GameObject& o = scene.CreateObject("particles");
  o.SetLayer(layer);
  o.GetTransform().SetPosition(position);
  auto& system = o.AddComponent<ParticleSystem>();
  system.mesh = mesh;
  system.emissionRate = 0;
  system.burstCount = count;
  system.shape = EmitterShape::Box;
  // An empty box puts every particle exactly at the object's position, so tests can compare
  // coordinates without a tolerance when the velocity is zero.
  system.boxSize = {0, 0, 0};
  system.speedMin = system.speedMax = velocity.Length();
  system.sizeMin = system.sizeMax = 0.5f;
  system.lifetimeMin = system.lifetimeMax = 10;
  // A zero velocity has no direction to turn to, so the object then keeps its rotation.
  if (velocity.Length() > 0) {
    // The box emits along the object's forward axis.
    const Vec3 d = velocity.Normalized();
    // Positive pitch looks down, hence the minus sign. A velocity of (0, -10, 0) has the direction
    // (0, -1, 0), giving a pitch of 90 degrees and a yaw of 0, so forward points straight down.
    o.GetTransform().SetRotation(
        Quat::Euler(-std::asin(d.y) * kRadToDeg, std::atan2(d.x, d.z) * kRadToDeg, 0));
  }
  system.Play();
  // Play alone emits nothing until time passes. The step is long enough for the burst yet so short
  // that a particle moving at 10 units a second travels only 0.00001.
  system.Simulate(1e-6f);
  return system;
}

// The opaque block comes first although two transparent things are nearer to or farther from the
// camera on either side of it. The rest are sorted by distance alone, whatever their kind:
// additive and alpha particles and the glass block take turns. The two alpha quad batches can't
// merge, because the glass at z = 20 must be drawn between those at 30 and 5.
TEST_F(QueueFixture, TransparentThingsFollowTheOpaqueOnesFarthestFirst) {
  const Material glass{"glass", {0.5f, 0.8f, 1, 0.5f}};
  const Material solid{"solid", {1, 1, 1, 1}};
  Camera& camera = AddCamera();  // behind the origin, looking along +z
  AddParticles(scene, "quad", {0, 0, 5}, 3);
  Add("block", {0, 0, 20}, &glass);
  Add("block", {0, 0, 10}, &solid);
  AddParticles(scene, "quad", {0, 0, 30}, 2);
  AddParticles(scene, "quad", {0, 0, 40}, 4, {}, 5).blend = ParticleBlend::Additive;
  AddParticles(scene, "quad", {0, 0, 50}, 4, {}, 6);  // a layer the camera leaves out
  camera.cullingMask = ~(1u << 6);
  queue.Gather(scene, &meshes);
  queue.Build(camera);

  struct Expected {
    MeshId mesh;
    BlendMode blend;
    std::uint32_t count;
    float z;  // of the batch's first instance
  };
  const Expected expected[] = {{block, BlendMode::Opaque, 1, 10},
                               {RenderQueue::kQuadMesh, BlendMode::Additive, 4, 40},
                               {RenderQueue::kQuadMesh, BlendMode::Alpha, 2, 30},
                               {block, BlendMode::Alpha, 1, 20},
                               {RenderQueue::kQuadMesh, BlendMode::Alpha, 3, 5}};
  ASSERT_EQ(queue.Batches().size(), std::size(expected));
  // Counts the instances of the batches so far. Each batch has to start where the previous one
  // ended, and the final total has to equal the array's size, so no instance is skipped or drawn
  // twice.
  std::uint32_t first = 0;
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const RenderBatch& b = queue.Batches()[i];
    EXPECT_EQ(b.mesh, expected[i].mesh);
    EXPECT_EQ(b.blend, expected[i].blend);
    EXPECT_EQ(b.count, expected[i].count);
    EXPECT_EQ(b.first, first);
    // Element 14 is the z translation.
    EXPECT_EQ(queue.Instances()[b.first].model[14], expected[i].z);
    first += b.count;
  }
  EXPECT_EQ(queue.Instances().size(), first);
}

// Culling must go by an object's extent and not its middle. At 40 units and 60 degrees the view
// reaches 40 x tan 30, about 23.1, to each side. The block at 23.4 begins at 22.9 and the large
// one at 30 begins at 20, so both are partly in view.
TEST_F(QueueFixture, LeavesOutWhatLiesOutsideTheCamerasView) {
  Camera& camera = AddCamera();  // at z = -40 looking along +z, 60 degrees high
  // A square picture makes the view as wide as it is high, which the distances to the side below
  // depend on.
  camera.SetPixelSize(100, 100);
  Add("block", {0, 0, 0});      // straight ahead
  Add("block", {0, 0, -60});    // behind the camera
  Add("block", {200, 0, 0});    // far to the side
  Add("block", {0, 0, 2000});   // past the far plane
  Add("block", {23.4f, 0, 0});  // its middle just outside the edge, a corner inside
  GameObject& big = Add("block", {30, 0, 0});
  big.GetTransform().SetLocalScale({20, 20, 20});  // outside by its middle, but large
  queue.Gather(scene, &meshes);
  queue.Build(camera);
  // The survivors are all blocks in one batch, so they keep the order in which they were added.
  std::vector<float> drawnX;
  for (const RenderInstance& i : queue.Instances()) drawnX.push_back(i.model[12]);
  EXPECT_EQ(drawnX, (std::vector<float>{0, 23.4f, 30}));
}

TEST_F(QueueFixture, ModelsWithSeeThroughVoxelsBlendWhateverTheirMaterial) {
  std::string error;
  // The water's colour has a fourth byte, an alpha of hex 66 or 0.4; the stone's has none and is
  // opaque. Both objects get a null material, so the blending can come only from the colours in
  // the mesh.
  const auto water = VoxelModel::Parse("voxel 1\npalette w #4fc3f766 water\nlayer\nww\n", "water", error);
  const auto stone = VoxelModel::Parse("voxel 1\npalette s #808080 stone\nlayer\nss\n", "stone", error);
  ASSERT_TRUE(water && stone) << error;
  const MeshId waterMesh = meshes.Add("water", water->BuildMesh());
  meshes.Add("stone", stone->BuildMesh());
  Camera& camera = AddCamera();
  Add("water", {0, 0, 10});
  Add("stone", {0, 0, 20});
  queue.Gather(scene, &meshes);
  queue.Build(camera);
  ASSERT_EQ(queue.Batches().size(), 2u);
  // The stone is drawn first even though it was added later and lies farther away, because opaque
  // things precede blended ones.
  EXPECT_EQ(queue.Batches()[0].blend, BlendMode::Opaque);
  EXPECT_EQ(queue.Batches()[1].mesh, waterMesh);
  EXPECT_EQ(queue.Batches()[1].blend, BlendMode::Alpha);
}

// After sorting by distance, things next to each other join one batch if they are drawn the same
// way. The six emitters at z 10 to 15 hold 5 particles each, making 30. The one at z = 3 differs
// in softness, and being nearest it comes last, so it can't break up their run.
TEST_F(QueueFixture, NeighboursThatLookAlikeShareOneBatch) {
  Camera& camera = AddCamera();
  for (int i = 0; i < 6; ++i) AddParticles(scene, "quad", {static_cast<float>(i), 0, 10.0f + i}, 5);
  AddParticles(scene, "quad", {0, 0, 3}, 5).softness = 1;  // the nearest: drawn another way
  queue.Gather(scene, &meshes);
  queue.Build(camera);
  ASSERT_EQ(queue.Batches().size(), 2u);
  EXPECT_EQ(queue.Batches()[0].count, 30u);
  EXPECT_EQ(queue.Batches()[1].softness, 1.0f);
  EXPECT_EQ(queue.Batches()[1].count, 5u);
}

TEST_F(QueueFixture, QuadParticlesFaceTheCameraOrStretchAlongTheirMotion) {
  GameObject& eye = scene.CreateObject("eye");
  eye.GetTransform().SetPosition({0, 10, -10});
  // Turned on two axes, so a quad that merely lined up with the world's axes would fail the checks
  // below.
  eye.GetTransform().SetEulerAngles({45, 20, 0});
  Camera& camera = eye.AddComponent<Camera>();
  const Vec3 forward = eye.GetTransform().Forward();
  AddParticles(scene, "quad", {0, 0, 0}, 1);
  ParticleSystem& rain = AddParticles(scene, "quad", {0, 5, 20}, 1, {0, -10, 0});
  rain.velocityStretch = 0.1f;
  queue.Gather(scene, &meshes);
  queue.Build(camera);
  ASSERT_EQ(queue.Instances().size(), 2u);
  // Returns one axis of the instance: columns are four floats apart and the fourth float isn't
  // part of the vector. Column 0 is the quad's width and column 1 its height, their lengths being
  // its size.
  const auto column = [](const RenderInstance& i, int c) {
    return Vec3{i.model[c * 4], i.model[c * 4 + 1], i.model[c * 4 + 2]};
  };
  // The farther one (the streak) comes first.
  const RenderInstance& streak = queue.Instances()[0];
  const RenderInstance& square = queue.Instances()[1];
  EXPECT_NEAR(column(square, 0).Length(), 0.5f, 1e-5f);
  EXPECT_NEAR(column(square, 1).Length(), 0.5f, 1e-5f);
  // Both axes at right angles to the view direction means the quad squarely faces the camera.
  EXPECT_NEAR(column(square, 0).Dot(forward), 0, 1e-5f);
  EXPECT_NEAR(column(square, 1).Dot(forward), 0, 1e-5f);
  // Length 0.5 + 10 x 0.1 along the fall, width 0.5 across the view.
  EXPECT_NEAR(column(streak, 1).y, -1.5f, 1e-4f);
  EXPECT_NEAR(column(streak, 0).Length(), 0.5f, 1e-5f);
  EXPECT_NEAR(column(streak, 0).Dot(forward), 0, 1e-5f);
}

TEST_F(QueueFixture, FlashesAddUpAndTheSunStaysTheFirstDirectionalLight) {
  Light& sun = scene.CreateObject("sun").AddComponent<Light>();
  for (float intensity : {0.5f, 0.25f}) {
    Light& flash = scene.CreateObject("flash").AddComponent<Light>();
    flash.type = LightType::Flash;
    flash.color = {1, 0.8f, 0.4f, 1};
    flash.intensity = intensity;
  }
  Light& off = scene.CreateObject("off").AddComponent<Light>();
  off.type = LightType::Flash;
  off.GetGameObject().SetActive(false);
  queue.Gather(scene, &meshes);
  EXPECT_EQ(queue.Sun(), &sun);
  EXPECT_NEAR(queue.Flash().r, 0.75f, 1e-6f);
  EXPECT_NEAR(queue.Flash().g, 0.6f, 1e-6f);
  EXPECT_NEAR(queue.Flash().b, 0.3f, 1e-6f);
}

TEST(MeshData, BoxFacesPointOutAndWindCounterClockwiseSeenFromOutside) {
  MeshData box;
  // A centre away from the origin and three different side lengths would expose a box built around
  // the origin or with its axes swapped.
  const Vec3 center{1, 2, 3};
  box.AddBox(center, {2, 1, 4}, {0.5f, 0.5f, 0.5f, 1});
  ASSERT_TRUE(box.IsConsistent());
  // Four vertices for each of the six faces, as corners can't be shared between faces with
  // different normals. Two triangles a face make 36 indices.
  EXPECT_EQ(box.VertexCount(), 24u);
  ASSERT_EQ(box.indices.size(), 36u);
  for (std::size_t t = 0; t < box.indices.size(); t += 3) {
    const Vec3 a = box.positions[box.indices[t]], b = box.positions[box.indices[t + 1]],
               c = box.positions[box.indices[t + 2]];
    const Vec3 n = box.normals[box.indices[t]];
    // The vector from the centre to a corner and the face's normal must point to the same side, or
    // the normal faces inward.
    EXPECT_GT((a - center).Dot(n), 0) << "triangle " << t / 3;
    // Counter-clockwise seen from outside in a left-handed frame: the right-handed
    // cross product of the edges points inward.
    EXPECT_LT((b - a).Cross(c - a).Dot(n), 0) << "triangle " << t / 3;
  }
}

TEST(MeshData, ConsistencyCatchesMismatchedArrays) {
  MeshData m = MeshData::Cube();
  EXPECT_TRUE(m.IsConsistent());
  // 99 lies beyond the vertices of a box, and one extra index also leaves an incomplete triangle.
  m.indices.push_back(99);
  EXPECT_FALSE(m.IsConsistent());
  // Starts from a good cube again, so that the missing colour is the only thing wrong.
  m = MeshData::Cube();
  m.colors.pop_back();
  EXPECT_FALSE(m.IsConsistent());
}

}  // namespace
}  // namespace engine
