#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiGeometry.h"

namespace engine {
namespace {

TEST(Canvas, ScaleFactorBlendsWidthAndHeightRatiosInLogSpace) {
  struct Case {
    int width, height;
    float match;
    float scale;
  };
  const Case cases[] = {
      {1080, 1920, 0.5f, 1.0f},  // the reference itself
      {540, 960, 0.5f, 0.5f},    // half the reference on both axes
      {2160, 1920, 0.0f, 2.0f},  // width only
      {2160, 1920, 1.0f, 1.0f},  // height only
      {2160, 960, 0.5f, 1.0f},   // twice as wide, half as tall: the logs cancel
      {1080, 3840, 0.5f, 1.41421356f}, {4320, 1920, 0.25f, 2.82842712f},  // 2^(0.75 * 2)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " match " << c.match);
    Canvas canvas;
    canvas.matchWidthOrHeight = c.match;
    canvas.SetScreenSize(c.width, c.height);
    EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-5f);
    EXPECT_NEAR(canvas.Size().x, c.width / c.scale, 1e-2f);
    EXPECT_NEAR(canvas.Size().y, c.height / c.scale, 1e-2f);
    const Vec2 units = canvas.ScreenToCanvas({100, 50});
    EXPECT_NEAR(units.x, 100 / c.scale, 1e-3f);
    const Vec2 back = canvas.CanvasToScreen(units);
    EXPECT_NEAR(back.x, 100, 1e-3f);
    EXPECT_NEAR(back.y, 50, 1e-3f);
  }
}

TEST(Canvas, FittingTheWholeReferenceKeepsItInsideAnyWindow) {
  struct Case {
    int width, height;
    float scale;
  };
  const Case cases[] = {
      {1080, 2340, 1.0f},   // a tall phone: the width decides, the canvas grows in height
      {1280, 720, 0.375f},  // a wide desktop window: the height decides
      {540, 960, 0.5f},     // the reference's own shape
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    Canvas canvas;
    canvas.fitWholeReference = true;
    canvas.SetScreenSize(c.width, c.height);
    EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-5f);
    EXPECT_GE(canvas.Size().x, 1080 - 1e-2f);
    EXPECT_GE(canvas.Size().y, 1920 - 1e-2f);
  }
}

// Canvases draw (and take touches) by sortOrder, those of one order in scene order; an
// inactive one is left out.
TEST(Canvas, CollectedInSortOrderThenSceneOrder) {
  Scene scene;
  std::vector<Canvas*> made;
  for (const int order : {2, 0, 2, 1, -1, 0})
    made.push_back(test::MakeCanvas(scene, 1080, 1920, order).GetComponent<Canvas>());
  test::MakeCanvas(scene, 1080, 1920, 5).SetActive(false);
  std::vector<Canvas*> collected;
  CollectCanvases(scene, collected);
  EXPECT_EQ(collected, (std::vector<Canvas*>{made[4], made[1], made[5], made[3], made[0], made[2]}));
}

}  // namespace
}  // namespace engine
