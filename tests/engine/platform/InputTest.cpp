/*
 * Feeds touch, mouse and key events to an Input with no window behind it, then checks what each
 * frame shows of them. Events go in between frames, BeginFrame makes the next frame's state, and
 * the getters read that state. The main rule tested is that a finger shows one phase a frame, so
 * events that arrive together are spread over the following frames in their order and a quick tap
 * is not lost. Keys follow the same idea, with a press and a release each seen in a frame of its
 * own.
 */
#include <gtest/gtest.h>

#include "engine/platform/Input.h"

namespace engine {
namespace {

// What one finger looks like in one frame, for tables of frames.
struct Seen {
  TouchPhase phase;
  Vec2 position;
  // Motion since the position last shown, not since the last event; zero in a Began frame.
  Vec2 delta;
};

// Needs exactly one finger on the screen. The ASSERT guards the index below, but it leaves only
// this helper, so the calling test carries on after a failure.
void ExpectOnlyTouch(const Input& input, int fingerId, const Seen& seen) {
  ASSERT_EQ(input.TouchCount(), 1);
  const Touch& touch = input.Touches()[0];
  EXPECT_EQ(touch.fingerId, fingerId);
  EXPECT_EQ(touch.phase, seen.phase);
  EXPECT_EQ(touch.position, seen.position);
  EXPECT_EQ(touch.deltaPosition, seen.delta);
}

// Starts a frame before checking each row, so callers give their events first and don't call
// BeginFrame for the first row. The last row has to be Ended or Canceled, because one further
// frame must then show no finger.
void ExpectFrames(Input& input, int fingerId, std::initializer_list<Seen> frames) {
  int n = 0;
  for (const Seen& seen : frames) {
    SCOPED_TRACE("frame " + std::to_string(n++));
    input.BeginFrame();
    ExpectOnlyTouch(input, fingerId, seen);
  }
  input.BeginFrame();
  EXPECT_EQ(input.TouchCount(), 0) << "the finger should be gone after it ended";
}

// The finger lifts 2 pixels from where it landed with no move in between, so the Ended frame
// itself carries the delta: 12 - 10 = 2.
TEST(Input, TapBetweenTwoFramesIsSeenBeganThenEnded) {
  Input input;
  input.TouchDown(3, {10, 20});
  input.TouchUp(3, {12, 20});
  ExpectFrames(input, 3, {{TouchPhase::Began, {10, 20}, {}}, {TouchPhase::Ended, {12, 20}, {2, 0}}});
}

// The two moves merge into one Moved frame with their sum: from 100,100 to 130,120 is 30,20. The
// up comes at that same place, so its delta is zero.
TEST(Input, DragBetweenTwoFramesTakesOneFramePerPhase) {
  Input input;
  input.TouchDown(1, {100, 100});
  input.TouchMove(1, {110, 100});
  input.TouchMove(1, {130, 120});
  input.TouchUp(1, {130, 120});
  ExpectFrames(input, 1,
               {{TouchPhase::Began, {100, 100}, {}},
                {TouchPhase::Moved, {130, 120}, {30, 20}},
                {TouchPhase::Ended, {130, 120}, {}}});
}

TEST(Input, HeldFingerIsStationaryUntilItMoves) {
  Input input;
  input.TouchDown(0, {5, 5});
  input.BeginFrame();
  // The first frame shows Began; only from the second on is the finger Stationary.
  input.BeginFrame();
  ExpectOnlyTouch(input, 0, {TouchPhase::Stationary, {5, 5}, {}});
  input.TouchMove(0, {8, 1});
  input.TouchMove(0, {8, 1});  // no motion: not a second move
  input.BeginFrame();
  ExpectOnlyTouch(input, 0, {TouchPhase::Moved, {8, 1}, {3, -4}});
  input.TouchMove(0, {8, 1});
  input.BeginFrame();
  ExpectOnlyTouch(input, 0, {TouchPhase::Stationary, {8, 1}, {}});
  // A move and an up in the same gap: the move shows first, the up a frame later.
  input.TouchMove(0, {9, 1});
  input.TouchUp(0, {9, 1});
  ExpectFrames(input, 0, {{TouchPhase::Moved, {9, 1}, {1, 0}}, {TouchPhase::Ended, {9, 1}, {}}});
}

// The second tap reuses the id while the first is still waiting to be shown, so the four events
// take four frames. The new Began has a zero delta, not the 49,49 between the two taps.
TEST(Input, SameFingerTappingTwiceBetweenFramesShowsBothTaps) {
  Input input;
  input.TouchDown(2, {1, 1});
  input.TouchUp(2, {1, 1});
  input.TouchDown(2, {50, 50});
  input.TouchUp(2, {50, 50});
  input.BeginFrame();
  ExpectOnlyTouch(input, 2, {TouchPhase::Began, {1, 1}, {}});
  input.BeginFrame();
  ExpectOnlyTouch(input, 2, {TouchPhase::Ended, {1, 1}, {}});
  ExpectFrames(input, 2, {{TouchPhase::Began, {50, 50}, {}}, {TouchPhase::Ended, {50, 50}, {}}});
}

// Touches are listed in the order the fingers came down, not by id: 7 stays ahead of 4.
TEST(Input, FingersStepIndependentlyAndKeepTheirOrder) {
  Input input;
  input.TouchDown(7, {0, 0});
  input.BeginFrame();
  input.TouchDown(4, {10, 10});
  input.TouchMove(7, {0, 5});
  input.TouchUp(4, {10, 10});  // waits a frame; must not hold back finger 7
  input.BeginFrame();
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).fingerId, 7);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.GetTouch(1).fingerId, 4);
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);
  // Finger 4's up has waited since the last frame and finger 7's is new, yet both show in the same
  // frame.
  input.TouchUp(7, {0, 5});
  input.BeginFrame();
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Ended);
  input.BeginFrame();
  EXPECT_EQ(input.TouchCount(), 0);
}

// A cancel brings no position, so the touch is reported at its last known one, 3,4.
TEST(Input, CancelEndsTheTouchWhereItWas) {
  Input input;
  input.TouchDown(1, {3, 4});
  input.BeginFrame();
  input.TouchCancel(1);
  ExpectFrames(input, 1, {{TouchPhase::Canceled, {3, 4}, {}}});
}

TEST(Input, EventsForFingersNotDownAreIgnored) {
  Input input;
  input.TouchMove(5, {1, 1});
  input.TouchUp(6, {1, 1});
  input.TouchCancel(7);
  input.MouseMove({4, 4});  // hovering is not touching
  input.BeginFrame();
  EXPECT_EQ(input.TouchCount(), 0);
  // A second frame, in case an ignored event was merely put off rather than dropped.
  input.BeginFrame();
  EXPECT_EQ(input.TouchCount(), 0);
}

TEST(Input, MouseButtonIsOneFinger) {
  Input input;
  input.MouseButtonDown({20, 30});
  input.MouseMove({25, 30});
  input.MouseButtonUp({25, 30});
  ExpectFrames(input, Input::kMouseFingerId,
               {{TouchPhase::Began, {20, 30}, {}},
                {TouchPhase::Moved, {25, 30}, {5, 0}},
                {TouchPhase::Ended, {25, 30}, {}}});
}

TEST(Input, KeyDownAndUpEachLastOneFrame) {
  Input input;
  struct Frame {
    bool held, down, up;
  };
  // Each call starts a new frame, so key events must be given before it, and a call with no events
  // checks what the next frame shows by itself.
  auto expect = [&input](Key key, Frame f) {
    input.BeginFrame();
    EXPECT_EQ(input.GetKey(key), f.held);
    EXPECT_EQ(input.GetKeyDown(key), f.down);
    EXPECT_EQ(input.GetKeyUp(key), f.up);
  };
  // A press and release between two frames is still seen as both.
  input.KeyDown(Key::Space);
  input.KeyUp(Key::Space);
  // The release is held over: this frame has the key held and down, the next has it up and no
  // longer held.
  expect(Key::Space, {true, true, false});
  expect(Key::Space, {false, false, true});
  expect(Key::Space, {false, false, false});

  // A held key: down once, repeats ignored, held until released.
  input.KeyDown(Key::Left);
  expect(Key::Left, {true, true, false});
  input.KeyDown(Key::Left);
  expect(Key::Left, {true, false, false});
  EXPECT_FALSE(input.GetKey(Key::Right));
  input.KeyUp(Key::Left);
  // The second release finds the key already up and must not earn another up frame, which the last
  // check below would catch.
  input.KeyUp(Key::Left);
  expect(Key::Left, {false, false, true});
  expect(Key::Left, {false, false, false});
}

// The whole name has to match apart from case: a leading space or an extra letter gives no key.
// Some keys take more than one name, as ESC and escape do.
TEST(Input, KeyNamesParseWhateverTheCase) {
  const std::pair<const char*, std::optional<Key>> cases[] = {
      {"UP", Key::Up},       {"down", Key::Down},     {"Left", Key::Left},     {"rIGHT", Key::Right},
      {"space", Key::Space}, {"ESC", Key::Escape},    {"escape", Key::Escape}, {"Return", Key::Enter},
      {"back", Key::Back},   {"f11", Key::F11},       {"a", Key::A},           {"Z", Key::Z},
      {"7", Key::Num7},      {"", std::nullopt},      {"UPP", std::nullopt},   {" UP", std::nullopt},
      {"F13", std::nullopt}, {"COUNT", std::nullopt}, {"tab", Key::Tab},       {"Shift", Key::Shift},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(ParseKey(name), key) << name;
  // Walks the key values from 0 up to kKeyCount, so a key whose name does not parse, or parses to
  // a different key, fails here.
  for (std::size_t i = 0; i < kKeyCount; ++i) {
    const Key key = static_cast<Key>(i);
    EXPECT_EQ(ParseKey(KeyName(key)), key) << KeyName(key);
  }
}

// These are the values before any SetScreen call; a call then replaces them, here with a wide
// screen.
TEST(Input, HeadlessScreenIsAnUprightPhone) {
  Input input;
  EXPECT_EQ(input.Screen().width, 1080);
  EXPECT_EQ(input.Screen().height, 1920);
  EXPECT_EQ(input.Screen().dpi, 400.0f);
  input.SetScreen({.width = 1920, .height = 1080, .dpi = 96});
  EXPECT_EQ(input.Screen().width, 1920);
}

}  // namespace
}  // namespace engine
