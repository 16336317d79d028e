// The OpenGL renderer drawing real pictures: colours where the camera says objects are,
// render targets, one draw call per mesh kind, fog, particles and blending, flashes.
// Skipped without a display.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>

#include "../render/RenderTestSupport.h"
#include "GlTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render_gl/GlRenderTexture.h"
#include "engine/runtime/Scene.h"

namespace engine {
namespace {

// A small scene: a camera up and behind, looking down at a red cube, a green one and a
// blue one, lit by a sun from above and behind the camera.
class SmallScene : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    if (IsSkipped()) return;
    meshes.Add("cube", MeshData::Cube());
    GameObject& cameraObject = scene.CreateObject("camera");
    cameraObject.GetTransform().SetPosition({0, 4, -8});
    cameraObject.GetTransform().SetEulerAngles({25, 0, 0});
    camera = &cameraObject.AddComponent<Camera>();
    camera->backdrop = &sky;
    GameObject& sunObject = scene.CreateObject("sun");
    sunObject.GetTransform().SetEulerAngles({50, 30, 0});
    sun = &sunObject.AddComponent<Light>();
    sun->intensity = 0.5f;  // so that lit faces stay below white and can be told apart
    red = &AddCube({-1.5f, 0, 0}, &redMaterial);
    AddCube({1.5f, 0, 0}, &greenMaterial);
    AddCube({0, 0, 3}, &blueMaterial);
  }
  GameObject& AddCube(Vec3 position, const Material* material, const char* mesh = "cube") {
    GameObject& o = scene.CreateObject(mesh);
    o.GetTransform().SetPosition(position);
    o.AddComponent<MeshRenderer>(mesh, material);
    return o;
  }
  // The pixel where the camera says a world point lands.
  [[nodiscard]] Color ColorOf(const Bitmap& image, Vec3 world) const {
    const Vec3 p = camera->WorldToScreenPoint(world);
    return test::PixelAt(image, static_cast<int>(p.x), static_cast<int>(p.y));
  }

  const Material sky{"sky", {0.5f, 0.7f, 0.9f, 1}};
  const Material redMaterial{"red", {1, 0, 0, 1}};
  const Material greenMaterial{"green", {0, 1, 0, 1}};
  const Material blueMaterial{"blue", {0, 0, 1, 1}};
  Scene scene;
  Camera* camera = nullptr;
  Light* sun = nullptr;
  GameObject* red = nullptr;
};

bool IsMostly(Color c, float Color::*channel) {
  const float others = (c.r + c.g + c.b) - c.*channel;
  return c.*channel > 0.35f && c.*channel > others;
}

TEST_F(SmallScene, CubesShowInTheirColoursWhereTheCameraProjectsThem) {
  renderer->Render(scene, window->DrawableWidth(), window->DrawableHeight());
  const Bitmap image = renderer->CaptureToImage();
  const auto path = Save(image, "small-scene-window");
  window->Present();
  ASSERT_EQ(image.width, window->DrawableWidth());
  ASSERT_EQ(image.height, window->DrawableHeight());

  const Color r = ColorOf(image, {-1.5f, 0, 0}), g = ColorOf(image, {1.5f, 0, 0}),
              b = ColorOf(image, {0, 0, 3});
  EXPECT_TRUE(IsMostly(r, &Color::r)) << r.r << " " << r.g << " " << r.b << " in " << path;
  EXPECT_TRUE(IsMostly(g, &Color::g)) << g.r << " " << g.g << " " << g.b << " in " << path;
  EXPECT_TRUE(IsMostly(b, &Color::b)) << b.r << " " << b.g << " " << b.b << " in " << path;
  // The top corners show the backdrop's colour exactly.
  const Color corner = test::PixelAt(image, 0, image.height - 1);
  EXPECT_NEAR(corner.r, sky.color.r, 0.01f);
  EXPECT_NEAR(corner.g, sky.color.g, 0.01f);
  EXPECT_NEAR(corner.b, sky.color.b, 0.01f);
  // Not blank: the cubes' lit and shaded faces give many colours.
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i < image.rgba.size(); i += 4)
    colours.insert(image.rgba[i] | image.rgba[i + 1] << 8 | image.rgba[i + 2] << 16);
  EXPECT_GE(colours.size(), 4u);
  // The sun lights faces by how squarely they turn to it: the red cube's top faces it
  // more than its front does, so the two faces differ.
  const Color top = ColorOf(image, {-1.5f, 0.5f, 0.1f});
  const Color front = ColorOf(image, {-1.5f, 0, -0.5f});
  EXPECT_NE(top.r, front.r);
}

// As a launch opens the game's window: made on a thread of its own, its context let go
// there and made current on the thread that draws.
TEST_F(SmallScene, AWindowOpenedOnAnotherThreadDrawsOnTheThreadThatTakesIt) {
  renderer.reset();
  window.reset();
  std::unique_ptr<Window> opened;
  std::string problem;
  std::thread([&] {
    try {
      opened = std::make_unique<Window>(WindowOptions{.title = "render test",
                                                      .width = 270,
                                                      .height = 480,
                                                      .vsync = false,
                                                      .hidden = true,
                                                      .gl = TestedApi()});
      opened->ReleaseContext();
    } catch (const std::exception& e) {
      problem = e.what();
    }
    Window::ForgetThisThread();
  }).join();
  ASSERT_TRUE(opened) << problem;
  window = std::move(opened);
  window->MakeContextCurrent();
  ASSERT_TRUE(GlRenderer::HasUsableContext());
  renderer = std::make_unique<GlRenderer>(meshes);

  renderer->Render(scene, window->DrawableWidth(), window->DrawableHeight());
  const Bitmap image = renderer->CaptureToImage();
  Save(image, "small-scene-window-opened-on-a-thread");
  EXPECT_TRUE(IsMostly(ColorOf(image, {-1.5f, 0, 0}), &Color::r));
  EXPECT_TRUE(IsMostly(ColorOf(image, {1.5f, 0, 0}), &Color::g));
  EXPECT_TRUE(IsMostly(ColorOf(image, {0, 0, 3}), &Color::b));
}

TEST_F(SmallScene, RunsInTheRenderPhaseOfTheFrame) {
  scene.AddPhaseHook(FramePhase::Render,
                     [&] { renderer->Render(scene, window->DrawableWidth(), window->DrawableHeight()); });
  Input input;
  window->PumpEvents(input);
  scene.RunFrame(1.0f / 60);
  EXPECT_EQ(renderer->Stats().cameras, 1);
  EXPECT_EQ(renderer->Stats().instances, 3);
  EXPECT_EQ(input.Screen().width, window->DrawableWidth());
  window->Present();
}

TEST_F(SmallScene, DrawsIntoARenderTargetOfItsOwnSize) {
  RenderTexture target(160, 120);
  camera->targetTexture = &target;
  renderer->Render(scene, window->DrawableWidth(), window->DrawableHeight());
  const GlRenderTexture* drawn = GlRenderTexture::Find(target);
  ASSERT_NE(drawn, nullptr);
  EXPECT_NE(drawn->ColorTexture(), 0u);
  EXPECT_EQ(camera->PixelWidth(), 160);
  EXPECT_EQ(camera->PixelHeight(), 120);
  const Bitmap image = renderer->CaptureToImage(target);
  const auto path = Save(image, "small-scene-target");
  ASSERT_EQ(image.width, 160);
  ASSERT_EQ(image.height, 120);
  const Color r = ColorOf(image, {-1.5f, 0, 0});
  EXPECT_TRUE(IsMostly(r, &Color::r)) << r.r << " " << r.g << " " << r.b << " in " << path;
  // A new size is taken at the next frame drawn.
  target.SetSize(64, 64);
  renderer->Render(scene, window->DrawableWidth(), window->DrawableHeight());
  EXPECT_EQ(renderer->CaptureToImage(target).width, 64);
  camera->targetTexture = nullptr;  // the target goes before the camera does
}

// A picture put into a render target reads back the same way up, rows of an odd count too.
TEST_F(SmallScene, AnUploadedPictureReadsBackTheSameWayUp) {
  Bitmap picture{.width = 2, .height = 3, .rgba = {}};
  for (std::uint8_t row = 0; row < 3; ++row)
    for (int column = 0; column < 2; ++column)
      picture.rgba.insert(picture.rgba.end(), {static_cast<std::uint8_t>(80 * row), 0, 0, 255});
  RenderTexture target(1, 1, std::make_unique<GlRenderTexture>());
  ASSERT_TRUE(target.Upload(picture));
  const Bitmap back = renderer->CaptureToImage(target);
  ASSERT_EQ(back.width, 2);
  ASSERT_EQ(back.height, 3);
  EXPECT_EQ(back.rgba, picture.rgba);
}

TEST_F(SmallScene, OneDrawCallPerMeshKind) {
  meshes.Add("tree", MeshData::Cube({0.2f, 0.6f, 0.2f, 1}));
  for (int i = 0; i < 40; ++i)
    AddCube({static_cast<float>(i % 8) - 4, -1, static_cast<float>(i / 8)}, nullptr);
  for (int i = 0; i < 6; ++i) AddCube({static_cast<float>(i) - 3, 1, 4}, nullptr, "tree");
  AddCube({0, 2, 2}, nullptr, "no such model");
  AddCube({1, 2, 2}, nullptr, "no such model");
  camera->GetTransform().SetPosition({0, 8, -16});  // far enough back to see them all
  renderer->Render(scene, window->DrawableWidth(), window->DrawableHeight());
  // The cubes (43), the trees (6) and the two fallback cubes: three kinds.
  EXPECT_EQ(renderer->Stats().drawCalls, 3);
  EXPECT_EQ(renderer->Stats().instances, 51);
  EXPECT_EQ(renderer->Stats().fallbackInstances, 2);
  Save(renderer->CaptureToImage(), "many-cubes");
}

TEST_F(SmallScene, UnknownMeshesStillShowAsCubes) {
  red->GetComponent<MeshRenderer>()->SetMesh("carrot");
  renderer->Render(scene, window->DrawableWidth(), window->DrawableHeight());
  EXPECT_TRUE(IsMostly(ColorOf(renderer->CaptureToImage(), {-1.5f, 0, 0}), &Color::r));
}

TEST_F(SmallScene, FogTurnsFarThingsTowardItsColour) {
  RenderSettings settings;
  scene.Provide(settings);
  settings.fogColor = {0.9f, 0.9f, 0.9f, 1};
  renderer->Render(scene, window->DrawableWidth(), window->DrawableHeight());
  const Color clear = ColorOf(renderer->CaptureToImage(), {0, 0, 3});
  struct FogCase {
    FogMode mode;
    float density;
  };
  for (const FogCase c : {FogCase{FogMode::Linear, 0}, FogCase{FogMode::Exponential, 0.12f},
                          FogCase{FogMode::ExponentialSquared, 0.1f}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    settings.fog = true;
    settings.fogMode = c.mode;
    settings.fogDensity = c.density;
    settings.fogStart = 2;
    settings.fogEnd = 20;
    renderer->Render(scene, window->DrawableWidth(), window->DrawableHeight());
    const Bitmap image = renderer->CaptureToImage();
    const Color fogged = ColorOf(image, {0, 0, 3});
    // The blue cube 12 units away takes on the grey: more red and green than without fog.
    EXPECT_GT(fogged.r, clear.r + 0.2f);
    EXPECT_GT(fogged.g, clear.g + 0.2f);
    if (c.mode == FogMode::Exponential) Save(image, "fog");
  }
}

TEST_F(SmallScene, CameraLeavesOutLayersNotInItsMask) {
  red->SetLayer(8);
  camera->cullingMask = ~(1u << 8);
  renderer->Render(scene, window->DrawableWidth(), window->DrawableHeight());
  const Color where = ColorOf(renderer->CaptureToImage(), {-1.5f, 0, 0});
  EXPECT_NEAR(where.b, sky.color.b, 0.01f);
  EXPECT_EQ(renderer->Stats().instances, 2);
}

TEST_F(SmallScene, ReplacedMeshIsUploadedAgain) {
  renderer->Render(scene, window->DrawableWidth(), window->DrawableHeight());
  MeshData flat;
  flat.AddBox({0, -0.45f, 0}, {1, 0.1f, 1}, Color::White());  // a thin slab at the bottom
  meshes.Add("cube", std::move(flat));
  renderer->Render(scene, window->DrawableWidth(), window->DrawableHeight());
  // The red cube's centre is now empty: the backdrop or the floor behind shows, not red.
  const Color centre = ColorOf(renderer->CaptureToImage(), {-1.5f, 0.2f, 0});
  EXPECT_FALSE(IsMostly(centre, &Color::r));
}

TEST_F(SmallScene, ParticlesShowOverTheSkyAndBlendByTheirAlpha) {
  // An orange square above the cubes, where the camera sees sky behind it.
  GameObject& cloud = scene.CreateObject("cloud");
  cloud.GetTransform().SetPosition({0, 3, 0});
  auto& system = cloud.AddComponent<ParticleSystem>();
  system.emissionRate = 0;
  system.burstCount = 1;
  system.speedMin = system.speedMax = 0;
  system.sizeMin = system.sizeMax = 0.8f;
  system.lifetimeMin = system.lifetimeMax = 10;
  struct Case {
    float alpha;
    Color expected;  // over the sky (0.5, 0.7, 0.9)
  };
  for (const Case c : {Case{1, {1, 0.5f, 0, 1}}, Case{0.5f, {0.75f, 0.6f, 0.45f, 1}}}) {
    SCOPED_TRACE(c.alpha);
    system.startColor = system.startColorVariant = {1, 0.5f, 0, c.alpha};
    system.Stop(true);
    system.Play();
    system.Simulate(0.01f);
    renderer->Render(scene, window->DrawableWidth(), window->DrawableHeight());
    const Bitmap image = renderer->CaptureToImage();
    const auto path = Save(image, c.alpha < 1 ? "particles-half" : "particles");
    const Color at = ColorOf(image, {0, 3, 0});
    EXPECT_NEAR(at.r, c.expected.r, 0.03f) << path;
    EXPECT_NEAR(at.g, c.expected.g, 0.03f) << path;
    EXPECT_NEAR(at.b, c.expected.b, 0.03f) << path;
    EXPECT_NEAR(at.a, 1, 0.01f) << "the picture stays opaque";
    // The opaque cubes, then the particle in one more draw call.
    EXPECT_EQ(renderer->Stats().drawCalls, 2);
    EXPECT_EQ(renderer->Stats().instances, 4);
  }
}

TEST_F(SmallScene, SeeThroughMaterialsShowWhatIsBehindThem) {
  const Material glass{"glass", {1, 1, 1, 0.5f}};
  GameObject& pane = AddCube({0, 0, 3}, &glass);
  pane.GetTransform().SetLocalScale({6, 3, 0.2f});
  pane.GetTransform().SetPosition({0, 0, -1});  // in front of the red and green cubes
  renderer->Render(scene, window->DrawableWidth(), window->DrawableHeight());
  const Bitmap image = renderer->CaptureToImage();
  const auto path = Save(image, "see-through");
  const Color r = ColorOf(image, {-1.5f, 0, 0});
  // Red still shows through, lightened by the white pane.
  EXPECT_GT(r.r, std::max(r.g, r.b) + 0.1f) << r.r << " " << r.g << " " << r.b << " in " << path;
  EXPECT_GT(r.g, 0.15f) << path;
}

TEST_F(SmallScene, AFlashBrightensEverySurface) {
  renderer->Render(scene, window->DrawableWidth(), window->DrawableHeight());
  const Color before = ColorOf(renderer->CaptureToImage(), {0, 0, 3});
  Light& flash = scene.CreateObject("thunder").AddComponent<Light>();
  flash.type = LightType::Flash;
  flash.intensity = 0.4f;
  renderer->Render(scene, window->DrawableWidth(), window->DrawableHeight());
  const Color after = ColorOf(renderer->CaptureToImage(), {0, 0, 3});
  EXPECT_GT(after.b, before.b + 0.1f);
  flash.GetGameObject().SetActive(false);
  renderer->Render(scene, window->DrawableWidth(), window->DrawableHeight());
  EXPECT_NEAR(ColorOf(renderer->CaptureToImage(), {0, 0, 3}).b, before.b, 0.01f);
}

}  // namespace
}  // namespace engine
