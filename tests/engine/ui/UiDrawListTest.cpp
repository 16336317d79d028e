// The draw list without any graphics API: what a backend would be handed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "UiTestSupport.h"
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

}  // namespace
}  // namespace engine
