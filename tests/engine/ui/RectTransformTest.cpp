/*
 * Checks where an element lands on the canvas, given its anchors, pivot, offset and size delta
 * inside a parent rectangle. Each test builds a scene around a canvas, sets the fields directly
 * and reads the resulting rectangle, size or pivot point back in canvas units. y grows upward, so
 * an anchor of 1 means the right or top edge. The last test works backwards, from a wanted canvas
 * point to the element's placement.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

void ExpectRect(const UiRect& actual, const UiRect& expected) {
  EXPECT_FLOAT_EQ(actual.x, expected.x);
  EXPECT_FLOAT_EQ(actual.y, expected.y);
  EXPECT_FLOAT_EQ(actual.width, expected.width);
  EXPECT_FLOAT_EQ(actual.height, expected.height);
}

TEST(RectTransform, PlacesItselfInItsParentsRectangle) {
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    UiRect expected;  // inside a parent at (100, 200) of 400 x 600
  };
  // Size is the parent's size times the anchor span, plus sizeDelta; the pivot lies at its own
  // fraction between the anchors, plus the position. In the last row the width is 400 * 0.5 + 0 =
  // 200 and x is 100 + 400 * 0.25 + 10 = 210, while y is 200 + 300 = 500 less half the height of
  // 20, so 490.
  const Case cases[] = {
      {"centred box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {250, 475, 100, 50}},
      {"moved from the centre",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {10, -20},
       {100, 50},
       {260, 455, 100, 50}},
      {"top-right corner, pivot top-right", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {80, 40}, {415, 755, 80, 40}},
      {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {110, 220, 380, 560}},
      {"stretched across the top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}, {100, 700, 400, 100}},
      {"pivot left, stretched across the middle",
       {0.25f, 0.5f},
       {0.75f, 0.5f},
       {0, 0.5f},
       {10, 0},
       {0, 20},
       {210, 490, 200, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    GameObject& canvas = test::MakeCanvas(scene);
    GameObject& parent = test::MakeBox(scene, canvas, "Parent", {100, 200, 400, 600});
    auto& rect = scene.CreateObject("Element", &parent).AddComponent<RectTransform>();
    rect.anchorMin = c.anchorMin;
    rect.anchorMax = c.anchorMax;
    rect.pivot = c.pivot;
    rect.anchoredPosition = c.position;
    rect.sizeDelta = c.sizeDelta;
    ExpectRect(rect.CanvasRect(), c.expected);
    EXPECT_FLOAT_EQ(rect.Size().x, c.expected.width);
    EXPECT_FLOAT_EQ(rect.Size().y, c.expected.height);
    // CanvasPosition is the pivot's point, not the rectangle's corner, so it must agree with the
    // corner plus the pivot's share of the size.
    const Vec2 pivot = rect.CanvasPosition();
    EXPECT_FLOAT_EQ(pivot.x, c.expected.x + c.expected.width * c.pivot.x);
    EXPECT_FLOAT_EQ(pivot.y, c.expected.y + c.expected.height * c.pivot.y);
  }
}

TEST(RectTransform, CanvasObjectAndPlainParentsSpanTheWholeCanvas) {
  Scene scene;
  GameObject& canvas = test::MakeCanvas(scene, 1080, 1920);
  // A window twice the reference size: the canvas stays 1080 x 1920 units.
  canvas.GetComponent<Canvas>()->SetScreenSize(2160, 3840);
  auto& canvasRect = *canvas.GetComponent<RectTransform>();
  canvasRect.sizeDelta = {10, 10};  // ignored: the canvas's object is the canvas
  ExpectRect(canvasRect.CanvasRect(), {0, 0, 1080, 1920});

  GameObject& screenRoot = scene.CreateObject("Screen", &canvas);  // no RectTransform
  // With a plain object as parent the anchors measure against the whole canvas, so the panel's
  // height is 1920 * 0.5 = 960.
  auto& panel = scene.CreateObject("Panel", &screenRoot).AddComponent<RectTransform>();
  panel.anchorMin = {0, 0};
  panel.anchorMax = {1, 0.5f};
  panel.sizeDelta = {0, 0};
  ExpectRect(panel.CanvasRect(), {0, 0, 1080, 960});

  auto& child = scene.CreateObject("Child", &panel.GetGameObject()).AddComponent<RectTransform>();
  child.anchorMin = child.anchorMax = {1, 1};
  child.pivot = {1, 1};
  child.sizeDelta = {100, 100};
  // The child measures against the panel, not the canvas: its top-right corner is (1080, 960),
  // less 100 each way.
  ExpectRect(child.CanvasRect(), {980, 860, 100, 100});
}

TEST(RectTransform, SetCanvasPositionPutsThePivotOnThePoint) {
  Scene scene;
  GameObject& canvas = test::MakeCanvas(scene);
  GameObject& parent = test::MakeBox(scene, canvas, "Parent", {100, 200, 400, 600});
  auto& rect = scene.CreateObject("Element", &parent).AddComponent<RectTransform>();
  rect.anchorMin = {0.2f, 0.1f};
  rect.anchorMax = {0.6f, 0.3f};
  rect.pivot = {0.25f, 0.75f};
  rect.SetCanvasPosition({333, 444});
  EXPECT_FLOAT_EQ(rect.CanvasPosition().x, 333);
  EXPECT_FLOAT_EQ(rect.CanvasPosition().y, 444);
  // The anchors span 400 * (0.6 - 0.2) = 160, and the sizeDelta this test leaves at its default
  // supplies the other 100.
  EXPECT_FLOAT_EQ(rect.Size().x, 260);  // the size is untouched
}

}  // namespace
}  // namespace engine
