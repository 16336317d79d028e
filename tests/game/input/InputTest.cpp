// Swipes, taps and keys become steering commands.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/Input.h"
#include "engine/runtime/Scene.h"
#include "game/core/bus/EventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/GameEventsPlayer.h"
#include "game/input/ControllerInput.h"
#include "game/input/SwipeInputDetector.h"

namespace {

using game::Constants::TouchDirections;

// Each axis is measured against the distance by itself, not the length of the move: {40, 45} is
// about 60 long yet stays a tap, because neither part exceeds 50. Positive y is up.
TEST(SwipeInputDetector, ClassifiesByTheLongerAxisBeyondTheSwipeDistance) {
  struct Case {
    engine::Vec2 move;
    int expected;
  };
  const Case cases[] = {
      {{40, 45}, TouchDirections::TAP},   {{60, 60}, TouchDirections::RIGHT},  // a tie is horizontal
      {{60, 61}, TouchDirections::UP},    {{0, 0}, TouchDirections::TAP},
      {{-51, 10}, TouchDirections::LEFT}, {{5, -80}, TouchDirections::DOWN},
      {{50, 50}, TouchDirections::TAP},  // "more than" the distance, not "as much as"
  };
  const engine::Vec2 from{300, 700};
  for (const Case& c : cases)
    EXPECT_EQ(game::SwipeInputDetector::Classify(from, from + c.move, 50), c.expected)
        << c.move.x << "," << c.move.y;
}

// Runs the detector and the key handling in a real scene and collects the direction of each
// TouchRegistered event in commands, in the order of arrival.
struct InputScene : ::testing::Test {
  engine::Scene scene;
  engine::Input input;
  game::EventManager* bus = nullptr;
  std::vector<int> commands;

  InputScene() {
    scene.Provide(input);
    scene.AddPhaseHook(engine::FramePhase::Input, [this] { input.BeginFrame(); });
    bus = &scene.CreateObject("EventManager").AddComponent<game::EventManager>();
    bus->RegisterListener<game::TouchRegistered>(
        this, nullptr, [this](const game::TouchRegistered& r) { commands.push_back(r.touchDirection); });
    engine::GameObject& o = scene.CreateObject("Input");
    o.AddComponent<game::SwipeInputDetector>().minDistanceForSwipe = 50;
    o.AddComponent<game::ControllerInput>();
  }
  // Each step is 1/60 s, so 12 frames make 0.2 s of game time.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.RunFrame(1 / 60.0f);
  }
};

TEST_F(InputScene, ATouchIsClassifiedOnceWhenReleasedByWhereItBeganAndEnded) {
  input.TouchDown(1, {500, 500});
  Frames(1);
  input.TouchMove(1, {500, 900});  // up first...
  Frames(1);
  input.TouchMove(1, {950, 800});  // ...then right: the straight line decides
  Frames(1);
  EXPECT_TRUE(commands.empty());
  input.TouchUp(1, {950, 800});
  // The second frame would show a release that is reported twice.
  Frames(2);
  EXPECT_EQ(commands, (std::vector<int>{TouchDirections::RIGHT}));
}

// The keys go down as Left, Up, Space but arrive as UP, LEFT, TAP: within one frame a fixed order
// counts, not the order of pressing.
TEST_F(InputScene, KeysFireInTheirOrderOnTheFrameTheyGoDown) {
  input.KeyDown(engine::Key::Left);
  input.KeyDown(engine::Key::Up);
  input.KeyDown(engine::Key::Space);
  Frames(3);  // held keys do not repeat
  EXPECT_EQ(commands, (std::vector<int>{TouchDirections::UP, TouchDirections::LEFT, TouchDirections::TAP}));
}

TEST_F(InputScene, NothingFiresWhileFrozenAndTouchesEndedThenAreNotKept) {
  bus->FireEvent(game::FreezeInputs{.duration = 0.2f});
  input.TouchDown(1, {100, 100});
  Frames(1);
  input.TouchUp(1, {100, 400});
  input.KeyDown(engine::Key::Down);
  // Six frames have run since the freeze, about 0.1 s of its 0.2 s.
  Frames(5);
  EXPECT_TRUE(commands.empty());
  // That makes 18 frames, about 0.3 s. The Down key is still held and must not fire late either.
  Frames(12);  // past 0.2 s
  EXPECT_TRUE(commands.empty()) << "a swipe that ended while frozen is not delivered later";
  // A fresh touch without movement shows that input works again after the freeze.
  input.TouchDown(2, {100, 100});
  Frames(1);
  input.TouchUp(2, {100, 100});
  Frames(1);
  EXPECT_EQ(commands, (std::vector<int>{TouchDirections::TAP}));
}

}  // namespace
