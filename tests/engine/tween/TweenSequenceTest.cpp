/*
 * Drives sequences through a Tweens manager frame by frame and checks where values end up, when
 * callbacks fire and which handles stay active. Nothing moves until Update runs, so the tests
 * build a sequence first and then step the manager. Most steps are quarter seconds, which lets
 * times and linear values be compared with plain equality; one test takes uneven steps to provoke
 * rounding at a sequence's end.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "TweenTestSupport.h"
#include "engine/tween/TweenSequence.h"
#include "engine/tween/Tweens.h"

namespace engine {
namespace {

using test::Frames;
using test::kStep;

// Records the sequence time (the end of the frame) at which each named event happened.
struct Timeline {
  float now = 0;
  std::map<std::string, float> at;
  std::vector<std::string> order;

  // The returned callback keeps a pointer to this Timeline, so the Timeline must stay in place
  // while a tween may still call it. The name is copied.
  std::function<void()> Mark(std::string name) {
    return [this, name] {
      at.emplace(name, now);
      order.push_back(name);
    };
  }
  void Run(Tweens& tweens, int frames) {
    for (int i = 0; i < frames; ++i) {
      // The clock moves before Update, so a callback inside the frame records the frame's end: the
      // first frame gives 0.25, not 0.
      now += kStep;
      tweens.Update(kStep, kStep);
    }
  }
};

TEST(TweenSequence, PlacesAppendJoinInsertIntervalsAndCallbacks) {
  Tweens tweens;
  Timeline timeline;
  float a = 0, b = 0, c = 0, d = 0, e = 0;
  auto tween = [&](float* value, float seconds, const char* name) {
    return tweens.To(value, 1.0f, seconds)
        .OnStart(timeline.Mark(std::string(name) + "+"))
        .OnComplete(timeline.Mark(std::string(name) + "-"));
  };
  // Every boundary below is a multiple of 0.25, so each event falls exactly on a frame's end and
  // its time needs no tolerance.
  auto sequence = tweens.Sequence();
  sequence
      .Append(tween(&a, 1.0f, "a"))               // 0 .. 1
      .Insert(0.5f, tween(&b, 1.5f, "b"))         // 0.5 .. 2, later than the current end
      .Append(tween(&c, 0.5f, "c"))               // after everything: 2 .. 2.5
      .Join(tween(&d, 0.25f, "d"))                // with c: 2 .. 2.25
      .AppendInterval(0.5f)                       // 2.5 .. 3
      .AppendCallback(timeline.Mark("callback"))  // 3
      .InsertCallback(0.75f, timeline.Mark("inserted callback"))
      .Append(tween(&e, 0.25f, "e"))  // 3 .. 3.25
      .PrependInterval(0.25f)         // everything a quarter later
      .OnStart(timeline.Mark("sequence+"))
      .OnComplete(timeline.Mark("sequence-"));
  EXPECT_EQ(sequence.Duration(), 3.5f);
  // Children no longer play on their own, and nothing runs before the first Update.
  timeline.Run(tweens, 1);
  EXPECT_EQ(a, 0);
  timeline.Run(tweens, 20);
  // Placed times plus the prepended 0.25: the inserted callback moves from 0.75 to 1.0, d's end
  // from 2.25 to 2.5. The sequence's own start is not shifted; it is marked in the first frame,
  // which also ends at 0.25.
  const std::map<std::string, float> expected = {
      {"sequence+", 0.25f},
      {"a+", 0.25f},
      {"a-", 1.25f},
      {"b+", 0.75f},
      {"b-", 2.25f},
      {"c+", 2.25f},
      {"c-", 2.75f},
      {"d+", 2.25f},
      {"d-", 2.5f},
      {"callback", 3.25f},
      {"inserted callback", 1.0f},
      {"e+", 3.25f},
      {"e-", 3.5f},
      {"sequence-", 3.5f},
  };
  EXPECT_EQ(timeline.at, expected);
  EXPECT_EQ(a + b + c + d + e, 5.0f);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST(TweenSequence, ChildrenReadTheirStartWhenReachedAndCallbacksFireInTimeOrder) {
  Tweens tweens;
  float x = 0;
  std::vector<float> seenByCallbacks;
  auto sequence = tweens.Sequence();
  sequence.Append(tweens.To(&x, 10.0f, 1.0f).SetEase(Ease::Linear))
      .AppendCallback([&] { seenByCallbacks.push_back(x); })
      .Append(tweens.To(&x, 20.0f, 1.0f).SetEase(Ease::Linear))
      .AppendCallback([&] { seenByCallbacks.push_back(x); });
  Frames(tweens, 6);
  // The second tween starts from 10, where the first one left x, not from 0.
  EXPECT_EQ(x, 15.0f);
  // One long frame runs the rest in timeline order.
  tweens.Update(5.0f, 5.0f);
  // The first callback ran at 1 s, in the earlier frames. The second sees 20 because the tween
  // before it finishes first, even within one frame that overshoots the end at 2 s.
  EXPECT_EQ(seenByCallbacks, (std::vector<float>{10.0f, 20.0f}));
  EXPECT_EQ(x, 20.0f);
  EXPECT_FALSE(sequence.IsActive());
}

TEST(TweenSequence, TheLastChildCompletesWhenItsEndFallsAHairPastTheSequences) {
  // 0.5 + 2 + 0.5 + 0.3 sums to a float a little short of where the last child's own
  // end lands; the sequence's end must still complete it, callback and all.
  for (const float step : {0.02f, 1.0f / 60.0f, 0.017f}) {
    Tweens tweens;
    float a = 0, b = 0, c = 0;
    bool lastDone = false;
    auto sequence = tweens.Sequence();
    sequence.Append(tweens.To(&a, 1.0f, 0.5f))
        .AppendInterval(2.0f)
        .Append(tweens.To(&b, 1.0f, 0.5f))
        .Append(tweens.To(&c, 1.0f, 0.3f).OnComplete([&] { lastDone = true; }));
    // The sequence lasts about 3.3 s, and 400 of the smallest step, 1/60, make some 6.7 s, so each
    // step size runs well past the end.
    for (int i = 0; i < 400; ++i) tweens.Update(step, step);
    EXPECT_TRUE(lastDone) << "frame step " << step;
    EXPECT_EQ(c, 1.0f);
  }
}

TEST(TweenSequence, Loops) {
  struct Case {
    LoopType type;
    float at1_5;
    float final;
    // The callback sits at the end of the one-second pass. Restart reaches it in both loops; Yoyo
    // fires it once, at the turn, and not again on the way back.
    int callbacks;
  };
  const Case cases[] = {{LoopType::Restart, 5.0f, 10.0f, 2}, {LoopType::Yoyo, 5.0f, 0.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Tweens tweens;
    float x = 0;
    int callbacks = 0;
    int completed = 0;
    tweens.Sequence()
        .Append(tweens.To(&x, 10.0f, 1.0f).SetEase(Ease::Linear))
        .AppendCallback([&] { ++callbacks; })
        .SetLoops(2, c.type)
        .OnComplete([&] { ++completed; });
    Frames(tweens, 6);
    EXPECT_EQ(x, c.at1_5);
    Frames(tweens, 4);
    EXPECT_EQ(x, c.final);
    EXPECT_EQ(callbacks, c.callbacks);
    EXPECT_EQ(completed, 1);
  }
}

TEST(TweenSequence, KillTargetAndTimeScale) {
  Tweens tweens;
  float x = 0, y = 0, z = 0;
  LivenessPtr owner = MakeLiveness();
  int completed = 0;
  auto withTarget =
      tweens.Sequence().Append(tweens.To(&x, 1.0f, 1.0f)).SetTarget(owner).OnComplete([&] { ++completed; });
  auto killed = tweens.Sequence().Append(tweens.To(&y, 1.0f, 1.0f)).Append(tweens.To(&y, 2.0f, 1.0f));
  auto unscaled = tweens.Sequence().Append(tweens.To(&z, 1.0f, 1.0f)).SetUpdate(true);
  // Three sequences and their four children: a child still counts on its own after it is appended.
  EXPECT_EQ(tweens.ActiveCount(), 7);
  // Scaled time stands still while unscaled time advances. Only the sequence with SetUpdate(true)
  // moves, and its child follows that clock without being set itself.
  tweens.Update(0.0f, kStep);
  EXPECT_EQ(x, 0);
  EXPECT_GT(z, 0);
  tweens.Update(kStep, kStep);
  owner->alive = false;
  killed.Kill();
  EXPECT_FALSE(killed.IsActive());
  const float xReached = x, yReached = y;
  Frames(tweens, 8);
  EXPECT_EQ(x, xReached);
  EXPECT_EQ(y, yReached);
  EXPECT_EQ(z, 1);
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(withTarget.IsActive());
  EXPECT_FALSE(unscaled.IsActive());
  // Children go with their sequence, even one not yet reached when it was killed, such as the
  // second tween on y.
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST(TweenSequence, CompleteRunsTheRestAndPlacingIsClosedOnceStarted) {
  Tweens tweens;
  float x = 0;
  int callbacks = 0;
  auto sequence = tweens.Sequence()
                      .Append(tweens.To(&x, 10.0f, 1.0f))
                      .AppendCallback([&] { ++callbacks; })
                      .Append(tweens.To(&x, 20.0f, 1.0f));
  tweens.Update(kStep, kStep);
  float other = 0;
  auto late = tweens.To(&other, 1.0f, 1.0f);
  sequence.Append(late);  // refused: the sequence already plays
  EXPECT_EQ(sequence.Duration(), 2.0f);
  sequence.Complete();
  EXPECT_EQ(x, 20.0f);
  EXPECT_EQ(callbacks, 1);
  EXPECT_FALSE(sequence.IsActive());
  Frames(tweens, 4);
  EXPECT_EQ(other, 1.0f);  // played on its own
}

TEST(TweenSequence, AThrowingCallbackKillsTheSequenceOnly) {
  Tweens tweens;
  float x = 0, y = 0;
  auto broken = tweens.Sequence()
                    .Append(tweens.To(&x, 1.0f, 0.5f))
                    .AppendCallback([] { throw std::logic_error("broken step"); })
                    .Append(tweens.To(&x, 5.0f, 0.5f));
  tweens.To(&y, 1.0f, 1.0f);
  // The callback throws at 0.5 s, in the second frame. The exception does not leave Update, the
  // child after the callback never runs, so x stays at 1, and the separate tween on y finishes.
  Frames(tweens, 8);
  EXPECT_FALSE(broken.IsActive());
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(y, 1.0f);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

}  // namespace
}  // namespace engine
