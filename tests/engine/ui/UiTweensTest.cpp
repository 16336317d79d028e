/*
 * Checks that the tween helpers for UI elements move a property to its target and stop when the
 * element is destroyed. A fresh fixture builds a canvas with one element carrying an image and a
 * label. Each table row pairs a function that starts a tween with one that tests for the end
 * state, and the test runs each row twice: once to completion and once with the object destroyed
 * halfway.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiTestSupport.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiTweens.h"

namespace engine {
namespace {

// The references are initialised in declaration order, so the scene comes first and the object
// must exist before its components are fetched or added.
struct TweenFixture {
  Scene scene;
  Tweens tweens;
  GameObject& canvas = test::MakeCanvas(scene);
  GameObject& object = test::MakeBox(scene, canvas, "Element", {100, 200, 300, 400});
  RectTransform& rect = *object.GetComponent<RectTransform>();
  Image& image = object.AddComponent<Image>();
  Label& label = object.AddComponent<Label>();

  // Quarter-second steps add up exactly in floating point: two reach 0.5 of the one-second tweens,
  // and six reach 1.5, past the end.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) tweens.Update(0.25f, 0.25f);
  }
};

TEST(UiTweens, EachReachesItsEndAndDiesWithTheObject) {
  struct Case {
    const char* what;
    std::function<Tween(TweenFixture&)> make;
    std::function<bool(TweenFixture&)> atEnd;
  };
  const Case cases[] = {
      {"anchored position y",
       [](TweenFixture& f) { return TweenAnchoredPositionY(f.tweens, f.rect, -50, 1); },
       [](TweenFixture& f) {
         // x must keep the box's own 100, as only y is animated.
         return f.rect.anchoredPosition == Vec2{100, -50};
       }},
      {"size delta",
       [](TweenFixture& f) {
         return TweenSizeDelta(f.tweens, f.rect, {10, 20}, 1);
       },
       [](TweenFixture& f) {
         return f.rect.sizeDelta == Vec2{10, 20};
       }},
      // The pivot is the bottom-left corner: its canvas y is the anchored y here.
      {"canvas position y", [](TweenFixture& f) { return TweenCanvasPositionY(f.tweens, f.rect, 800, 1); },
       [](TweenFixture& f) {
         return f.rect.CanvasPosition() == Vec2{100, 800};
       }},
      {"fill", [](TweenFixture& f) { return TweenFill(f.tweens, f.image, 0.25f, 1); },
       [](TweenFixture& f) { return f.image.fillAmount == 0.25f; }},
      {"image colour",
       [](TweenFixture& f) {
         return TweenColor(f.tweens, f.image, {1, 0, 0, 0.5f}, 1);
       },
       [](TweenFixture& f) {
         return f.image.color == Color{1, 0, 0, 0.5f};
       }},
      {"label alpha", [](TweenFixture& f) { return TweenAlpha(f.tweens, f.label, 0.5f, 1); },
       [](TweenFixture& f) {
         return f.label.color == Color{1, 1, 1, 0.5f};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      TweenFixture f;
      c.make(f);
      f.Frames(2);
      EXPECT_FALSE(c.atEnd(f));
      f.Frames(4);
      EXPECT_TRUE(c.atEnd(f));
      EXPECT_EQ(f.tweens.ActiveCount(), 0);
    }
    {
      TweenFixture f;
      Tween tween = c.make(f);
      f.Frames(2);
      f.scene.Destroy(f.object);
      f.scene.RunFrame(0.01f);  // the object goes at the end of this frame
      // Just 0.75 of the tween's 1 second has passed here, so it can't have ended by running out;
      // the destroyed object must have ended it.
      f.Frames(1);
      EXPECT_FALSE(tween.IsActive());
      EXPECT_EQ(f.tweens.ActiveCount(), 0);
    }
  }
}

}  // namespace
}  // namespace engine
