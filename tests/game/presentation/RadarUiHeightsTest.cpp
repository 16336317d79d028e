// The radar picture slides between where its layout puts it and a place above the top
// edge; the two heights follow the canvas the window gives, not the slide under way.
#include <gtest/gtest.h>

#include "../../engine/ui/UiTestSupport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/presentation/RadarUI.h"
#include "game/presentation/RadarUiHeights.h"

namespace {

TEST(RadarUiHeights, ShownAtTheLayoutPlaceAndHiddenAboveItWhateverTheSlideOrTheCanvas) {
  engine::Scene scene;
  engine::GameObject& canvasObject = engine::test::MakeCanvas(scene);
  auto& canvas = *canvasObject.GetComponent<engine::Canvas>();
  canvas.matchWidthOrHeight = 0;  // scaled by the width: a taller screen is a taller canvas
  // 400 units tall, held to the canvas's top edge with its top 20 units under it.
  engine::GameObject& frame = engine::test::MakeBox(scene, canvasObject, "imgTopDown", {100, -420, 300, 400});
  auto& rect = *frame.GetComponent<engine::RectTransform>();
  rect.anchorMin = rect.anchorMax = {0, 1};
  auto& radar = frame.AddComponent<game::RadarUI>();
  auto& heights = frame.AddComponent<game::RadarUiHeights>(radar, rect);
  heights.hideLift = 420;

  struct Step {
    const char* what;
    float slidUp;      // how far a slide has moved the picture from its layout place
    int canvasHeight;  // the screen's height at 1080 wide: the canvas grows upward
    int top, bottom;
  };
  const Step steps[] = {
      {"at rest", 0, 1920, 1500, 1920},
      {"half way up a slide", 210, 1920, 1500, 1920},
      {"hidden", 420, 1920, 1500, 1920},
      {"a taller window", 0, 2400, 1980, 2400},
      {"a taller window, the picture hidden", 420, 2400, 1980, 2400},
  };
  for (const Step& s : steps) {
    canvas.SetScreenSize(1080, s.canvasHeight);
    rect.anchoredPosition = {100, -420 + s.slidUp};
    heights.LateUpdate();
    EXPECT_EQ(radar.MoveTopY, s.top) << s.what;
    EXPECT_EQ(radar.MoveBottomY, s.bottom) << s.what;
  }
}

}  // namespace
