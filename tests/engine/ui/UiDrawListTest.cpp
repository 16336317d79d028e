// The draw list without any graphics API: what a backend would be handed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "UiTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiDrawList.h"

namespace engine {
namespace {

const std::filesystem::path kPictures = std::filesystem::path(FH_SOURCE_DIR) / "data/ui/pictures.toml";

// A half fill lands in window pixels (the canvas drawn at twice its reference size), an
// invisible image adds nothing, and each Build replaces the last frame's stream.
TEST(UiDrawList, ImagesBecomeTrianglesInWindowPixelsAndEachBuildStartsOver) {
  Scene scene;
  GameObject& canvas = test::MakeCanvas(scene, 100, 200);
  canvas.GetComponent<Canvas>()->SetScreenSize(200, 400);
  auto& half = test::MakeBox(scene, canvas, "Half", {10, 20, 40, 30}).AddComponent<Image>();
  half.fillMethod = FillMethod::Horizontal;
  half.fillAmount = 0.5f;
  test::MakeBox(scene, canvas, "Invisible", {0, 0, 50, 50}).AddComponent<Image>().SetAlpha(0);

  UiDrawList list(kPictures, UiFonts::kDefaultFolder, [](const RenderTexture&) { return 0u; });
  for (int frame = 0; frame < 2; ++frame) {
    list.Build(scene);
    const auto& vertices = list.Vertices();
    ASSERT_EQ(vertices.size(), 6u);
    ASSERT_EQ(list.Batches().size(), 1u);
    EXPECT_EQ(list.Batches()[0].texture, 0u);
    EXPECT_EQ(list.Batches()[0].count, 6);
    const auto [left, right] =
        std::minmax_element(vertices.begin(), vertices.end(), [](auto& a, auto& b) { return a.x < b.x; });
    const auto [bottom, top] =
        std::minmax_element(vertices.begin(), vertices.end(), [](auto& a, auto& b) { return a.y < b.y; });
    EXPECT_FLOAT_EQ(left->x, 20);
    EXPECT_FLOAT_EQ(right->x, 60);
    EXPECT_FLOAT_EQ(bottom->y, 40);
    EXPECT_FLOAT_EQ(top->y, 100);
  }
}

// The focused button gets a rim just outside its rectangle, drawn right after its own
// image; a button without the focus, or one that has shrunk away, gets none.
TEST(UiDrawList, TheFocusedButtonAloneIsRingedOutsideItsRectangle) {
  Scene scene;
  GameObject& canvas = test::MakeCanvas(scene, 400, 400);
  GameObject& playObject = test::MakeBox(scene, canvas, "btnPlay", {100, 100, 200, 100});
  playObject.AddComponent<Image>().cornerRadius = 20;
  auto& play = playObject.AddComponent<Button>();
  GameObject& quitObject = test::MakeBox(scene, canvas, "btnQuit", {100, 250, 200, 100});
  quitObject.AddComponent<Image>();
  quitObject.AddComponent<Button>();
  UiDrawList list(kPictures, UiFonts::kDefaultFolder, [](const RenderTexture&) { return 0u; });

  list.Build(scene);
  EXPECT_EQ(list.Vertices().size(), 12u) << "no focus, no ring";

  play.focused = true;
  list.Build(scene);
  const auto& vertices = list.Vertices();
  ASSERT_EQ(vertices.size(), 18u);
  const std::vector<UiVertex> ring(vertices.begin() + 6, vertices.begin() + 12);
  for (const UiVertex& v : ring) {
    EXPECT_EQ(v.kind, 3);
    EXPECT_GT(v.u, 0) << "the rim's width";
    EXPECT_GT(v.radius, 20) << "rounder than the button, at its distance";
  }
  const auto [left, right] =
      std::minmax_element(ring.begin(), ring.end(), [](auto& a, auto& b) { return a.x < b.x; });
  const auto [bottom, top] =
      std::minmax_element(ring.begin(), ring.end(), [](auto& a, auto& b) { return a.y < b.y; });
  EXPECT_LT(left->x, 100);
  EXPECT_GT(right->x, 300);
  EXPECT_LT(bottom->y, 100);
  EXPECT_GT(top->y, 200);
  EXPECT_LT(top->y, 250) << "the ring stays clear of the next button";

  playObject.GetTransform().SetLocalScale({0, 0, 0});
  list.Build(scene);
  EXPECT_EQ(list.Vertices().size(), 6u) << "a shrunk-away button shows neither itself nor its ring";
}

}  // namespace
}  // namespace engine
