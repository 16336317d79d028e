// Timed routines: waits in scaled and unscaled time, frames, end of frame, and
// their end with the owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Scene.h"

namespace {

using engine::EndOfFrame;
using engine::NextFrame;
using engine::Routine;
using engine::WaitForSeconds;
using engine::WaitForSecondsRealtime;

// Its routines log a tag with the frame count, read after the wait, so an entry such as "a@2"
// tells in which frame the routine resumed.
class Host : public engine::Component {
 public:
  std::vector<std::string> log;

  // The tag is taken by value: a coroutine keeps its own copy of a parameter across the
  // suspension, while a reference to the caller's temporary would dangle by then.
  Routine Wait(float seconds, std::string tag) {
    co_await WaitForSeconds{seconds};
    log.push_back(tag + "@" + std::to_string(GetScene().GetTime().FrameCount()));
  }
  Routine WaitReal(float seconds) {
    co_await WaitForSecondsRealtime{seconds};
    log.push_back("real@" + std::to_string(GetScene().GetTime().FrameCount()));
  }
  Routine Frames() {
    log.push_back("begin");
    co_await NextFrame{};
    log.push_back("next@" + std::to_string(GetScene().GetTime().FrameCount()));
    co_await EndOfFrame{};
    log.push_back("end@" + std::to_string(GetScene().GetTime().FrameCount()));
  }
  Routine Outer() {
    co_await Wait(0.1f, "inner");
    log.push_back("outer@" + std::to_string(GetScene().GetTime().FrameCount()));
  }
  // Waits first, so the exception comes out while a frame resumes the routine and not inside
  // StartCoroutine.
  Routine Throws() {
    co_await NextFrame{};
    throw std::runtime_error("routine failed");
  }
};

struct Fixture : ::testing::Test {
  // The scene must stay declared first: members initialise in declaration order, and the two
  // references below are made from it.
  engine::Scene scene;
  engine::GameObject& object = scene.CreateObject("host");
  Host& host = object.AddComponent<Host>();
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) scene.RunFrame(dt);
  }
};

using RoutineTest = Fixture;

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitAndResumesOnTheRightFrame) {
  host.StartCoroutine(host.Frames());
  EXPECT_EQ(host.log, (std::vector<std::string>{"begin"}));
  // One frame covers both waits: NextFrame resumes within frame 1, and EndOfFrame at the end of
  // that same frame.
  Frames(1);
  EXPECT_EQ(host.log, (std::vector<std::string>{"begin", "next@1", "end@1"}));
}

TEST_F(RoutineTest, ScaledWaitCountsGameTimeAndStopsAtTimeScaleZero) {
  host.StartCoroutine(host.Wait(1.5f, "scaled"));
  host.StartCoroutine(host.WaitReal(1.5f));
  Frames(5);  // 0.5 s
  // The scaled wait still needs 1.0 s here, which the last ten frames supply.
  scene.GetTime().SetTimeScale(0);
  Frames(10);  // frames 6..15 add no game time
  scene.GetTime().SetTimeScale(1);
  Frames(10);
  // 1.5 s of frames of 0.1 s: exactly on frame 15 of real time, frame 25 of game time.
  EXPECT_EQ(host.log, (std::vector<std::string>{"real@15", "scaled@25"}));
}

TEST_F(RoutineTest, EndsWhenItsObjectIsDeactivatedEvenIfReactivatedAtOnce) {
  host.StartCoroutine(host.Wait(0.2f, "a"));
  object.SetActive(false);
  object.SetActive(true);
  // These 0.5 s outlast the 0.2 s wait, so an empty log means the routine ended rather than
  // paused.
  Frames(5);
  EXPECT_TRUE(host.log.empty());
  EXPECT_EQ(scene.Routines().RunningCount(), 0u);
  // Starting on an inactive object does nothing.
  object.SetActive(false);
  EXPECT_FALSE(host.StartCoroutine(host.Wait(0.1f, "b")));
}

TEST_F(RoutineTest, StopByHandleAndOnDestroy) {
  auto handle = host.StartCoroutine(host.Wait(0.2f, "stopped"));
  host.StartCoroutine(host.Wait(0.5f, "destroyed"));
  host.StopCoroutine(handle);
  EXPECT_FALSE(handle);
  // At 0.3 s the stopped routine would have logged, while the 0.5 s one is still waiting and is
  // the one counted.
  Frames(3);
  EXPECT_TRUE(host.log.empty());
  EXPECT_EQ(scene.Routines().RunningCount(), 1u);
  scene.Destroy(object);
  // Destroy takes effect at the end of a frame, so the count drops only after this one.
  Frames(1);
  EXPECT_EQ(scene.Routines().RunningCount(), 0u);
  Frames(10);  // the destroyed host's routine must not run (ASan would catch it)
}

TEST_F(RoutineTest, AwaitingARoutineGoesOnWhenItEnds) {
  host.StartCoroutine(host.Outer());
  Frames(3);
  EXPECT_EQ(host.log, (std::vector<std::string>{"inner@1", "outer@1"}));
}

TEST_F(RoutineTest, AFailingRoutineIsDroppedAndOthersGoOn) {
  host.StartCoroutine(host.Throws());
  host.StartCoroutine(host.Wait(0.2f, "ok"));
  // The exception comes in frame 1, and the other routine's 0.2 s run out in frame 2.
  Frames(3);
  EXPECT_EQ(host.log, (std::vector<std::string>{"ok@2"}));
  EXPECT_EQ(scene.Routines().RunningCount(), 0u);
}

}  // namespace
