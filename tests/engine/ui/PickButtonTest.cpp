/*
 * Checks which button, if any, a touch in the window lands on. The point is given in window
 * pixels, while the rectangles are in canvas units and carry the scales and turns of the button
 * and its parents. Where several things overlap, the one drawn on top decides, within a canvas and
 * between canvases. The two tables apply one change per case to a fresh fixture and pick a single
 * point.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiButtons.h"

namespace engine {
namespace {

// A canvas in a window half the reference size (half a pixel per canvas unit), a
// panel, and a button at canvas (200..400, 300..400) inside it, both pivoted at their
// centres.
struct PickFixture {
  Scene scene;
  GameObject& canvas = test::MakeCanvas(scene);
  GameObject& panel = test::MakeBox(scene, canvas, "Panel", {100, 100, 800, 800});
  GameObject& object = test::MakeBox(scene, panel, "btnPlay", {100, 200, 200, 100});
  Button& button = object.AddComponent<Button>();

  PickFixture() {
    // The reference is 1080 x 1920, so this window gives a scale factor of 0.5: canvas point (210,
    // 310) is pixel (105, 155).
    canvas.GetComponent<Canvas>()->SetScreenSize(540, 960);
    object.AddComponent<Image>();
    // Scales and turns work about the pivot, so the coordinates in the cases depend on these
    // calls. The button's centre is (300, 350).
    test::CentrePivot(panel);
    test::CentrePivot(object);
  }
  // Picks at a canvas point (the window is half the canvas).
  Button* Pick(Vec2 canvasPoint) const { return PickButton(scene, canvasPoint * 0.5f); }
};

TEST(PickButton, HitsTheButtonRectangleWithItsScalesAndTurn) {
  struct Case {
    const char* what;
    std::function<void(PickFixture&)> change;
    Vec2 point;  // canvas units
    bool hit;
  };
  const Case cases[] = {
      {"inside", [](PickFixture&) {}, {210, 310}, true},
      {"outside", [](PickFixture&) {}, {190, 310}, false},
      {"inside a doubled button, outside its rectangle",
       [](PickFixture& f) {
         // Doubled about (300, 350), the button covers 100..500 by 250..450, which takes in (150,
         // 310).
         f.object.GetTransform().SetLocalScale({2, 2, 1});
       },
       {150, 310},
       true},
      {"outside a halved button, inside its rectangle",
       [](PickFixture& f) {
         // Halved, it covers 250..350 by 325..375, so (210, 310) now misses.
         f.object.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
       },
       {210, 310},
       false},
      {"centre of a halved button",
       [](PickFixture& f) {
         f.object.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
       },
       {300, 350},
       true},
      // The panel (100..900) shrinks about its centre (500, 500): the button moves to
      // (350..450, 400..450).
      {"shrunk with its panel, at its new place",
       [](PickFixture& f) {
         // The point (440, 440) lies outside the unscaled button, so it hits only if the panel's
         // scale is applied as well.
         f.panel.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
       },
       {440, 440},
       true},
      {"shrunk with its panel, at its old place",
       [](PickFixture& f) {
         f.panel.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
       },
       {210, 310},
       false},
      {"turned a quarter about its centre: now 100 wide and 200 tall",
       [](PickFixture& f) {
         // Now 250..350 by 250..450. Before the turn the button ended at y = 400, so 440 would
         // have missed.
         f.object.GetTransform().SetLocalEulerAngles({0, 0, 90});
       },
       {300, 440},
       true},
      {"turned a quarter: its old corner is empty",
       [](PickFixture& f) {
         f.object.GetTransform().SetLocalEulerAngles({0, 0, 90});
       },
       {210, 310},
       false},
      {"scaled to nothing",
       [](PickFixture& f) {
         // A zero scale cannot be inverted to map the point back, and even the centre must miss.
         f.object.GetTransform().SetLocalScale({0, 1, 1});
       },
       {300, 350},
       false},
      {"not interactable", [](PickFixture& f) { f.button.interactable = false; }, {210, 310}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PickFixture f;
    c.change(f);
    EXPECT_EQ(f.Pick(c.point), c.hit ? &f.button : nullptr);
  }
}

TEST(PickButton, TheTopmostThingUnderTheTouchDecides) {
  struct Case {
    const char* what;
    std::function<void(PickFixture&)> change;
    bool hit;
  };
  const Case cases[] = {
      {"an image drawn later covers it",
       [](PickFixture& f) {
         // The cover joins the canvas after the panel and so is drawn over it. It has no button,
         // and the touch stops there instead of falling through.
         test::MakeBox(f.scene, f.canvas, "Cover", {0, 0, 1080, 1920}).AddComponent<Image>();
       },
       false},
      {"a cover that lets touches through",
       [](PickFixture& f) {
         test::MakeBox(f.scene, f.canvas, "Cover", {0, 0, 1080, 1920}).AddComponent<Image>().raycastTarget =
             false;
       },
       true},
      {"an inactive cover",
       [](PickFixture& f) {
         test::MakeBox(f.scene, f.canvas, "Cover", {0, 0, 1080, 1920}).AddComponent<Image>();
         // The panel is child 0 of the canvas, the cover child 1.
         f.canvas.Child(1).SetActive(false);
       },
       true},
      {"a cover under a label only",
       [](PickFixture& f) {
         test::MakeBox(f.scene, f.canvas, "Text", {0, 0, 1080, 1920}).AddComponent<Label>();
       },
       true},
      {"the panel's own image lies behind", [](PickFixture& f) { f.panel.AddComponent<Image>(); }, true},
      {"its icon, a child image, is part of it",
       [](PickFixture& f) {
         // The icon covers 200..250 by 300..350, so it is the topmost image at (210, 310); the
         // touch still goes to the button that is its parent.
         test::MakeBox(f.scene, f.object, "Icon", {0, 0, 50, 50}).AddComponent<Image>();
       },
       true},
      {"a later canvas with a lower sort order draws below",
       [](PickFixture& f) {
         GameObject& back = test::MakeCanvas(f.scene, 1080, 1920, -1);
         // The same window size as the fixture's canvas, so a pixel stands for the same canvas
         // point on both.
         back.GetComponent<Canvas>()->SetScreenSize(540, 960);
         test::MakeBox(f.scene, back, "Backdrop", {0, 0, 1080, 1920}).AddComponent<Image>();
       },
       true},
      {"an earlier canvas with a higher sort order draws above",
       [](PickFixture& f) {
         GameObject& front = test::MakeCanvas(f.scene, 1080, 1920, 5);
         front.GetComponent<Canvas>()->SetScreenSize(540, 960);
         test::MakeBox(f.scene, front, "Dialog", {0, 0, 1080, 1920}).AddComponent<Image>();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PickFixture f;
    c.change(f);
    EXPECT_EQ(f.Pick({210, 310}), c.hit ? &f.button : nullptr);
  }
}

TEST(PickButton, OfTwoOverlappingButtonsTheLaterOneWins) {
  PickFixture f;
  // Covers 250..450 by 350..450 and overlaps the first button in 250..400 by 350..400. It has no
  // Image: a button's rectangle is enough for a pick.
  GameObject& later = test::MakeBox(f.scene, f.panel, "btnLater", {150, 250, 200, 100});
  auto& laterButton = later.AddComponent<Button>();
  EXPECT_EQ(f.Pick({210, 310}), &f.button);     // only the first is there
  EXPECT_EQ(f.Pick({260, 360}), &laterButton);  // both are
  EXPECT_EQ(f.Pick({390, 440}), &laterButton);  // only the later one
}

}  // namespace
}  // namespace engine
