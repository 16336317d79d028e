// Matrices and the camera's projection to pixels: the game places bars over collectables
// with WorldToScreenPoint, so it must agree with what the renderer draws.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Matrix4x4.h"
#include "engine/runtime/Scene.h"

namespace engine {
namespace {

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Matrix4x4, TrsPlacesPointsAsTheTransformDoes) {
  Scene scene;
  Transform& t = scene.CreateObject("block").GetTransform();
  t.SetLocalPosition({3, -2, 5});
  t.SetLocalEulerAngles({10, 40, -25});
  t.SetLocalScale({2, 0.5f, 1.5f});
  const Matrix4x4 m = Matrix4x4::TRS(t.Position(), t.Rotation(), t.LossyScale());
  for (const Vec3 local : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0.3f, -2, 4}, Vec3{-1, 1, 1}})
    ExpectNear(m.MultiplyPoint(local), t.TransformPoint(local));
}

TEST(Matrix4x4, InverseRigidUndoesThePlacement) {
  const Vec3 position{4, 7, -3};
  const Quat rotation = Quat::Euler(30, 120, 5);
  const Matrix4x4 placement = Matrix4x4::TRS(position, rotation, Vec3::One());
  const Matrix4x4 view = Matrix4x4::InverseRigid(position, rotation);
  const Matrix4x4 product = view * placement;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(product(r, c), r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;
}

TEST(Matrix4x4, PerspectiveMapsNearAndFarToTheDepthRange) {
  const Matrix4x4 p = Matrix4x4::Perspective(60, 0.5f, 0.5f, 100);
  EXPECT_NEAR(p.MultiplyPoint({0, 0, 0.5f}).z, -1, 1e-5f);
  EXPECT_NEAR(p.MultiplyPoint({0, 0, 100}).z, 1, 1e-4f);
  // The top of the view at distance d is d * tan(30 degrees); the right edge half that
  // high again times the aspect.
  const float top = 10 * std::tan(30 * kDegToRad);
  EXPECT_NEAR(p.MultiplyPoint({0, top, 10}).y, 1, 1e-5f);
  EXPECT_NEAR(p.MultiplyPoint({top * 0.5f, 0, 10}).x, 1, 1e-5f);
}

struct ScreenCase {
  const char* what;
  Vec3 cameraPosition;
  Vec3 cameraEuler;
  Vec3 world;
  Vec3 expected;  // pixels from the bottom-left, and the depth
};

TEST(Camera, WorldToScreenPoint) {
  const float edge = 10 * std::tan(30 * kDegToRad);  // half height of the view 10 units away
  const ScreenCase cases[] = {
      {"straight ahead is the centre", {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {480, 960, 10}},
      {"the top edge", {0, 0, 0}, {0, 0, 0}, {0, edge, 10}, {480, 1920, 10}},
      {"right and down go right and down",
       {0, 0, 0},
       {0, 0, 0},
       {edge * 0.5f, -edge * 0.5f, 10},
       {960, 480, 10}},
      {"the camera's own position counts", {5, 2, -4}, {0, 0, 0}, {5, 2, 6}, {480, 960, 10}},
      {"turned right, +x is ahead", {0, 0, 0}, {0, 90, 0}, {10, 0, 0}, {480, 960, 10}},
      {"turned right, +z is to the left", {0, 0, 0}, {0, 90, 0}, {10, 0, edge * 0.5f}, {0, 960, 10}},
      {"looking down, +z is up the screen", {0, 10, 0}, {90, 0, 0}, {0, 0, edge}, {480, 1920, 10}},
      {"behind the camera the depth is negative", {0, 0, 0}, {0, 0, 0}, {0, 0, -5}, {480, 960, -5}},
  };
  Scene scene;
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& object = scene.CreateObject("camera");
    object.GetTransform().SetPosition(c.cameraPosition);
    object.GetTransform().SetEulerAngles(c.cameraEuler);
    Camera& camera = object.AddComponent<Camera>();
    camera.SetPixelSize(960, 1920);  // aspect 1:2, so the right edge is half as far out as the top
    ExpectNear(camera.WorldToScreenPoint(c.world), c.expected, 0.05f);
  }
}

TEST(Camera, KeepsItsLastSizeWhenTheWindowIsMinimised) {
  Scene scene;
  Camera& camera = scene.CreateObject("camera").AddComponent<Camera>();
  camera.SetPixelSize(800, 600);
  camera.SetPixelSize(0, 0);
  EXPECT_EQ(camera.PixelWidth(), 800);
  EXPECT_EQ(camera.PixelHeight(), 600);
  const Vec3 p = camera.WorldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(p.x, 400, 1e-3f);
  EXPECT_NEAR(p.y, 300, 1e-3f);
}

TEST(Camera, BackdropMaterialGivesTheBackground) {
  Scene scene;
  Camera& camera = scene.CreateObject("camera").AddComponent<Camera>();
  camera.clearColor = {0.1f, 0.2f, 0.3f, 1};
  EXPECT_EQ(camera.BackgroundColor(), camera.clearColor);
  Material backdrop{"sky", {0.9f, 0.5f, 0.1f, 1}};
  camera.backdrop = &backdrop;
  backdrop.color = {0.2f, 0.8f, 0.4f, 1};  // a fade changes the material; the camera follows
  EXPECT_EQ(camera.BackgroundColor(), backdrop.color);
}

}  // namespace
}  // namespace engine
