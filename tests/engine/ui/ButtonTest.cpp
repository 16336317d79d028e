/*
 * Checks when a UI button accepts a click, how callbacks are bound by handler name and how a
 * button is looked up by that name. The fixture builds one clickable button with a click counter;
 * tests then change its surroundings and compare what the button reports, what a click does and
 * what the lookup returns. The handler name and the callback are separate: binding searches by the
 * name and sets the callback that Click runs.
 */
#include <gtest/gtest.h>

#include <functional>

#include "../../support/LogCapture.h"
#include "UiTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutParts.h"
#include "engine/ui/UiButtons.h"

namespace engine {
namespace {

// Canvas > Panel > Button, each in its own rectangle.
struct ButtonFixture {
  // Members are initialised in this order and the later ones are built from the earlier ones, so
  // the order must stay.
  Scene scene;
  GameObject& canvas = test::MakeCanvas(scene);
  GameObject& panel = test::MakeBox(scene, canvas, "Panel", {100, 100, 600, 600});
  GameObject& object = test::MakeBox(scene, panel, "btnPlay", {100, 100, 200, 100});
  Button& button = object.AddComponent<Button>();
  int clicks = 0;

  ButtonFixture() {
    button.handler = "BtnPlayClicked";
    // The callback holds this, so a fixture must not be copied or moved while its button can be
    // clicked.
    button.onClick = [this] { ++clicks; };
  }
};

TEST(Button, IsClickableOnlyWhenActiveInteractableAndNotScaledAway) {
  struct Case {
    const char* what;
    std::function<void(ButtonFixture&)> change;
    bool clickable;
  };
  const Case cases[] = {
      {"as built", [](ButtonFixture&) {}, true},
      {"parent inactive", [](ButtonFixture& f) { f.panel.SetActive(false); }, false},
      {"not interactable", [](ButtonFixture& f) { f.button.interactable = false; }, false},
      {"component disabled", [](ButtonFixture& f) { f.button.SetEnabled(false); }, false},
      {"own y scale zero",
       [](ButtonFixture& f) {
         // A zero x or y scale on the button or on a parent, up to the canvas, leaves no area to
         // press. The z scale does not matter, and a scale as small as 0.01 is still clickable.
         f.object.GetTransform().SetLocalScale({1, 0, 1});
       },
       false},
      {"parent x scale zero",
       [](ButtonFixture& f) {
         f.panel.GetTransform().SetLocalScale({0, 1, 1});
       },
       false},
      {"canvas scale zero",
       [](ButtonFixture& f) {
         f.canvas.GetTransform().SetLocalScale({0, 0, 0});
       },
       false},
      {"z scale zero is fine",
       [](ButtonFixture& f) {
         f.object.GetTransform().SetLocalScale({1, 1, 0});
       },
       true},
      {"growing in",
       [](ButtonFixture& f) {
         f.panel.GetTransform().SetLocalScale({0.01f, 0.01f, 1});
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ButtonFixture f;
    c.change(f);
    EXPECT_EQ(f.button.IsClickable(), c.clickable);
    EXPECT_EQ(f.button.Click(), c.clickable);
    EXPECT_EQ(f.clicks, c.clickable ? 1 : 0);
    EXPECT_EQ(FindClickableButton(f.scene, "BtnPlayClicked"), c.clickable ? &f.button : nullptr);
  }
}

TEST(Button, ClickWithoutHandlerDoesNothing) {
  ButtonFixture f;
  // The handler name stays set: without a callback, the name alone does not make Click succeed.
  f.button.onClick = nullptr;
  EXPECT_FALSE(f.button.Click());
}

TEST(UiButtons, BindButtonReachesInactiveButtonsOfThatHandlerOnly) {
  ButtonFixture f;
  GameObject& hidden = test::MakeBox(f.scene, f.panel, "btnHidden", {0, 0, 10, 10});
  hidden.SetActive(false);
  hidden.AddComponent<Button>().handler = "BtnPlayClicked";
  GameObject& other = test::MakeBox(f.scene, f.panel, "btnOther", {0, 0, 10, 10});
  other.AddComponent<Button>().handler = "BtnOtherClicked";

  int bound = 0;
  // The count covers both buttons with this name, the inactive one included. btnOther stays
  // unbound, which is why its Click below returns false.
  EXPECT_EQ(BindButton(f.canvas, "BtnPlayClicked", [&] { ++bound; }), 2);
  EXPECT_TRUE(f.button.Click());
  hidden.SetActive(true);
  EXPECT_TRUE(hidden.GetComponent<Button>()->Click());
  EXPECT_EQ(bound, 2);
  EXPECT_FALSE(other.GetComponent<Button>()->Click());
  EXPECT_EQ(BindButton(f.canvas, "NoSuchHandler", [] {}), 0);
}

// A screen binds its handlers through its layout's parts: a handler no button calls is
// one error naming the screen, the handler and the layout file.
TEST(UiButtons, LayoutPartsBindLogsAHandlerNoButtonCalls) {
  ButtonFixture f;
  test_support::LogCapture log;
  const LayoutParts parts{f.canvas, "PlayScreen", "data/ui/play.toml"};
  int bound = 0;
  parts.Bind("BtnPlayClicked", [&] { ++bound; });
  EXPECT_TRUE(f.button.Click());
  EXPECT_EQ(bound, 1);
  // A bind that finds its button logs no error, so the list checked below holds only the failed
  // one.
  EXPECT_TRUE(log.Lines("error").empty());
  parts.Bind("BtnGoneClicked", [] {});
  EXPECT_EQ(log.Lines("error"),
            (std::vector<std::string>{"PlayScreen: no button calls 'BtnGoneClicked' in data/ui/play.toml"}));
}

TEST(UiButtons, FindClickableButtonLooksOnlyUnderActiveCanvases) {
  Scene scene;
  GameObject& loose = scene.CreateObject("Loose");  // not on any canvas
  loose.AddComponent<Button>().handler = "BtnGo";
  GameObject& canvas = test::MakeCanvas(scene);
  GameObject& first = test::MakeBox(scene, canvas, "First", {0, 0, 10, 10});
  auto& firstButton = first.AddComponent<Button>();
  firstButton.handler = "BtnGo";
  firstButton.interactable = false;
  auto& second = test::MakeBox(scene, canvas, "Second", {0, 0, 10, 10}).AddComponent<Button>();
  second.handler = "BtnGo";

  // Loose was created first and matches by name, but it lies under no canvas.
  EXPECT_EQ(FindClickableButton(scene, "BtnGo"), &second);  // the first cannot be pressed
  firstButton.interactable = true;
  EXPECT_EQ(FindClickableButton(scene, "BtnGo"), &firstButton);
  // Only the Canvas component is disabled while its object stays active, and that is enough to
  // hide both buttons.
  canvas.GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_EQ(FindClickableButton(scene, "BtnGo"), nullptr);
}

}  // namespace
}  // namespace engine
