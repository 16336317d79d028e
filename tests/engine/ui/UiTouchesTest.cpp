// Touches become clicks the way a phone does it: only a finger that comes up on the
// button it went down on clicks that button.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTouches.h"

namespace {

// Two buttons side by side on a canvas at one pixel per unit, A at (100..300, 100..200)
// and B at (400..600, 100..200); (700, 700) is empty canvas.
constexpr engine::Vec2 kOnA{200, 150}, kOnB{500, 150}, kNowhere{700, 700};

struct TouchFixture {
  engine::Scene scene;
  engine::Input input;
  engine::GameObject& canvas = engine::test::MakeCanvas(scene);
  std::string clicks;  // the buttons clicked, in order
  engine::UiTouches& touches = scene.CreateObject("Input").AddComponent<engine::UiTouches>(input);

  TouchFixture() {
    AddButton("A", {100, 100, 200, 100});
    AddButton("B", {400, 100, 200, 100});
  }
  void AddButton(const char* name, engine::UiRect box) {
    engine::GameObject& object = engine::test::MakeBox(scene, canvas, name, box);
    object.AddComponent<engine::Image>();
    object.AddComponent<engine::Button>().onClick = [this, name] { clicks += name; };
  }
  // Feeds one step of the fingers and lets the component see that frame.
  void Frame(const std::function<void(engine::Input&)>& feed) {
    feed(input);
    input.BeginFrame();
    touches.Update();
  }
};

using Feed = std::function<void(engine::Input&)>;
Feed Down(int finger, engine::Vec2 at) {
  return [=](engine::Input& i) { i.TouchDown(finger, at); };
}
Feed Move(int finger, engine::Vec2 at) {
  return [=](engine::Input& i) { i.TouchMove(finger, at); };
}
Feed Up(int finger, engine::Vec2 at) {
  return [=](engine::Input& i) { i.TouchUp(finger, at); };
}
Feed Cancel(int finger) {
  return [=](engine::Input& i) { i.TouchCancel(finger); };
}

TEST(UiTouches, ClicksOnlyTheButtonTheFingerWentDownAndCameUpOn) {
  struct Case {
    const char* what;
    std::vector<Feed> frames;
    const char* clicks;
  };
  const Case cases[] = {
      {"a tap on A", {Down(1, kOnA), Up(1, kOnA)}, "A"},
      {"a slide within A", {Down(1, kOnA), Move(1, kOnA + engine::Vec2{40, 20}), Up(1, kOnA)}, "A"},
      {"the mouse plays a finger", {Down(0, kOnB), Up(0, kOnB)}, "B"},
      {"lifted off every button", {Down(1, kOnA), Move(1, kNowhere), Up(1, kNowhere)}, ""},
      {"lifted off A without a move", {Down(1, kOnA), Up(1, kNowhere)}, ""},
      {"slid from A onto B", {Down(1, kOnA), Move(1, kOnB), Up(1, kOnB)}, ""},
      {"went down on nothing, came up on A", {Down(1, kNowhere), Move(1, kOnA), Up(1, kOnA)}, ""},
      {"left A and came back", {Down(1, kOnA), Move(1, kNowhere), Move(1, kOnA), Up(1, kOnA)}, "A"},
      {"cancelled on A", {Down(1, kOnA), Cancel(1)}, ""},
      {"a cancelled finger lifts later on A", {Down(1, kOnA), Cancel(1), Up(1, kOnA)}, ""},
      {"two fingers, each on its own button", {Down(1, kOnA), Down(2, kOnB), Up(2, kOnB), Up(1, kOnA)}, "BA"},
      {"two fingers swap places",
       {Down(1, kOnA), Down(2, kOnB), Move(1, kOnB), Move(2, kOnA), Up(1, kOnB), Up(2, kOnA)},
       ""},
      {"a second tap after a lift elsewhere",
       {Down(1, kOnA), Up(1, kNowhere), Down(1, kOnB), Up(1, kOnB)},
       "B"},
  };
  for (const Case& c : cases) {
    TouchFixture f;
    for (const Feed& step : c.frames) f.Frame(step);
    f.Frame([](engine::Input&) {});  // a quiet frame after: nothing clicks late
    EXPECT_EQ(f.clicks, c.clicks) << c.what;
  }
}

}  // namespace
