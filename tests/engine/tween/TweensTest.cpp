#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "TweenTestSupport.h"
#include "engine/runtime/Scene.h"
#include "engine/tween/Tweens.h"

namespace engine {
namespace {

using test::Frames;
using test::kStep;

template <class T>
void ExpectReachesEndOnce(T start, T end) {
  Tweens tweens;
  T value = start;
  int completed = 0;
  bool movedBetween = false;
  tweens.To([&] { return value; }, [&](T v) { value = v; }, end, 1.0f).OnComplete([&] { ++completed; });
  // 0.3 does not divide 1: the last frame overshoots the end and must be clamped onto it.
  for (int i = 0; i < 3; ++i) {
    tweens.Update(0.3f, 0.3f);
    movedBetween = movedBetween || (value != start && value != end);
  }
  EXPECT_TRUE(movedBetween);
  EXPECT_EQ(completed, 0);
  tweens.Update(0.3f, 0.3f);
  EXPECT_EQ(value, end);
  EXPECT_EQ(completed, 1);
  Frames(tweens, 4);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST(Tweens, EachValueTypeReachesItsEndExactlyAndCompletesOnce) {
  {
    SCOPED_TRACE("float");
    ExpectReachesEndOnce(0.1f, 7.3f);
  }
  {
    SCOPED_TRACE("int");
    ExpectReachesEndOnce(-3, 11);
  }
  {
    SCOPED_TRACE("Vec2");
    ExpectReachesEndOnce(Vec2{0.1f, 2}, Vec2{-4.7f, 9.9f});
  }
  {
    SCOPED_TRACE("Vec3");
    ExpectReachesEndOnce(Vec3{0.1f, 2, -3}, Vec3{5.3f, -0.7f, 1.1f});
  }
  {
    SCOPED_TRACE("Color");
    ExpectReachesEndOnce(Color::Clear(), Color{0.9f, 0.3f, 0.7f, 1});
  }
  {
    SCOPED_TRACE("Quat");
    ExpectReachesEndOnce(Quat::Identity(), Quat::Euler(10, 80, 0));
  }
}

TEST(Tweens, IntTweenRoundsAndFieldFormMatchesAccessorForm) {
  Tweens tweens;
  int score = 0;
  std::vector<int> seen;
  tweens.To(&score, 4, 1.0f).SetEase(Ease::Linear).OnUpdate([&] { seen.push_back(score); });
  float field = 0;
  float viaAccessor = 0;
  tweens.To(&field, 8.0f, 1.0f);
  tweens.To([&] { return viaAccessor; }, [&](float v) { viaAccessor = v; }, 8.0f, 1.0f);
  Frames(tweens, 3);
  // 1, 2, 3 exactly: linear 0..4 over four quarter-second frames.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(field, viaAccessor);
  Frames(tweens, 1);
  EXPECT_EQ(score, 4);
  EXPECT_EQ(field, 8.0f);
}

TEST(Tweens, StartsOnTheNextUpdateAndReadsItsStartAfterTheDelay) {
  Tweens tweens;
  float x = 0;
  int started = 0;
  auto tween = tweens.To(&x, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] { ++started; });
  EXPECT_TRUE(tween.IsActive());
  EXPECT_TRUE(tween.IsPlaying());
  x = 2;  // moved by game code after the tween was made: the tween must start from here
  tweens.Update(kStep, kStep);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(started, 0);
  x = 5;
  tweens.Update(kStep, kStep);  // the delay ends exactly now
  EXPECT_EQ(started, 1);
  EXPECT_EQ(x, 5);
  tweens.Update(0.5f, 0.5f);
  EXPECT_EQ(x, 7.5f);
  Frames(tweens, 2);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(started, 1);
  EXPECT_FALSE(tween.IsActive());
}

TEST(Tweens, DelayLeftoverOfAFrameCountsTowardTheTween) {
  Tweens tweens;
  float x = 0;
  tweens.To(&x, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.25f);
  tweens.Update(0.75f, 0.75f);
  EXPECT_EQ(x, 5);
}

TEST(Tweens, Loops) {
  struct Case {
    LoopType type;
    int loops;
    float at1_25;  // value 1.25 s in: a quarter into the second loop
    float at2_5;
    float final;
  };
  const Case cases[] = {
      {LoopType::Restart, 3, 2.5f, 5.0f, 10.0f},
      {LoopType::Yoyo, 3, 7.5f, 5.0f, 10.0f},
      {LoopType::Yoyo, 2, 7.5f, 0.0f, 0.0f},
      {LoopType::Incremental, 3, 12.5f, 25.0f, 30.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.loops);
    Tweens tweens;
    float x = 0;
    int completed = 0;
    tweens.To(&x, 10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
      ++completed;
    });
    Frames(tweens, 5);
    EXPECT_FLOAT_EQ(x, c.at1_25);
    Frames(tweens, 5);
    EXPECT_FLOAT_EQ(x, c.at2_5);
    Frames(tweens, 10);
    EXPECT_EQ(x, c.final);
    EXPECT_EQ(completed, 1);
  }
}

TEST(Tweens, EndlessLoopsNeverCompleteUntilCompleted) {
  Tweens tweens;
  float x = 0;
  int completed = 0;
  auto tween = tweens.To(&x, 10.0f, 1.0f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completed; });
  Frames(tweens, 401);  // a hundred seconds and a quarter: going up in loop 101
  EXPECT_TRUE(tween.IsActive());
  EXPECT_GT(x, 0);
  EXPECT_LT(x, 10);
  tween.Complete();  // ends where the current loop ends
  EXPECT_EQ(x, 10);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(tween.IsActive());
}

TEST(Tweens, RelativeAndFrom) {
  Tweens tweens;
  float relative = 2;
  tweens.To(&relative, 3.0f, 1.0f).SetRelative();
  relative = 4;  // relative to the value at the start, not at the call
  float from = 10;
  tweens.To(&from, 0.0f, 1.0f).From().SetEase(Ease::Linear);
  float fromRelative = 10;
  tweens.To(&fromRelative, -4.0f, 1.0f).SetRelative().From().SetEase(Ease::Linear);
  float delayedFrom = 1;
  tweens.To(&delayedFrom, 0.0f, 1.0f).From().SetDelay(1.0f);
  tweens.Update(kStep, kStep);
  EXPECT_EQ(from, 2.5f);
  EXPECT_EQ(fromRelative, 7.0f);
  // Sits on its from value through the delay: a delayed fade-in stays hidden.
  EXPECT_EQ(delayedFrom, 0.0f);
  Frames(tweens, 8);
  EXPECT_EQ(relative, 7);
  EXPECT_EQ(from, 10);
  EXPECT_EQ(fromRelative, 10);
  EXPECT_EQ(delayedFrom, 1);
}

TEST(Tweens, DiesSilentlyWithItsTarget) {
  Tweens tweens;
  float x = 0;
  float y = 0;
  int completed = 0;
  LivenessPtr owner = MakeLiveness();
  auto tween = tweens.To(&x, 10.0f, 1.0f).SetTarget(owner).OnComplete([&] { ++completed; });
  tweens.To(&y, 10.0f, 1.0f).SetTarget(owner);
  tweens.Update(kStep, kStep);
  const float reached = x;
  EXPECT_GT(reached, 0);
  owner->alive = false;
  Frames(tweens, 8);
  EXPECT_EQ(x, reached);
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST(Tweens, KillByTarget) {
  Tweens tweens;
  float a = 0, b = 0, c = 0;
  LivenessPtr door = MakeLiveness();
  int completed = 0;
  tweens.To(&a, 1.0f, 1.0f).SetTarget(door).OnComplete([&] { ++completed; });
  tweens.To(&b, 1.0f, 1.0f).SetTarget(door);
  tweens.To(&c, 1.0f, 1.0f);
  EXPECT_EQ(tweens.KillByTarget(door, true), 2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(tweens.ActiveCount(), 1);
  tweens.KillAll();
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST(Tweens, KillWithAndWithoutComplete) {
  Tweens tweens;
  float quiet = 0, loud = 0, unstarted = 3;
  int completed = 0;
  auto quietTween = tweens.To(&quiet, 10.0f, 1.0f).OnComplete([&] { ++completed; });
  auto loudTween = tweens.To(&loud, 10.0f, 1.0f).OnComplete([&] { ++completed; });
  auto unstartedTween = tweens.To(&unstarted, 10.0f, 1.0f).SetDelay(5.0f).SetRelative();
  tweens.Update(kStep, kStep);
  const float reached = quiet;
  quietTween.Kill();
  EXPECT_EQ(completed, 0);
  loudTween.Kill(true);
  EXPECT_EQ(loud, 10);
  EXPECT_EQ(completed, 1);
  // Completing before the start still reads the start value first.
  unstartedTween.Complete();
  EXPECT_EQ(unstarted, 13);
  Frames(tweens, 8);
  EXPECT_EQ(quiet, reached);
  EXPECT_EQ(completed, 1);
  // Dead handles (and empty ones) do nothing and say they are dead.
  loudTween.Kill(true);
  quietTween.SetEase(Ease::InBack).SetLoops(3).Play().Complete();
  Tween empty;
  empty.Kill(true);
  EXPECT_FALSE(empty.IsActive());
  EXPECT_FALSE(quietTween.IsPlaying());
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST(Tweens, ZeroScaledTimeFreezesAllButUnscaledTweens) {
  Tweens tweens;
  float scaled = 0, unscaled = 0;
  int scaledStarted = 0;
  tweens.To(&scaled, 10.0f, 1.0f).OnStart([&] { ++scaledStarted; });
  tweens.To(&unscaled, 10.0f, 1.0f).SetUpdate(true);
  for (int i = 0; i < 8; ++i) tweens.Update(0.0f, kStep);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(scaledStarted, 0);
  EXPECT_EQ(unscaled, 10);
  tweens.Update(kStep, kStep);
  EXPECT_GT(scaled, 0);
}

TEST(Tweens, PauseHoldsAndPlayResumes) {
  Tweens tweens;
  float x = 0;
  auto tween = tweens.To(&x, 10.0f, 1.0f).SetEase(Ease::Linear);
  tweens.Update(kStep, kStep);
  tween.Pause();
  EXPECT_FALSE(tween.IsPlaying());
  Frames(tweens, 4);
  EXPECT_EQ(x, 2.5f);
  tween.Play();
  tweens.Update(kStep, kStep);
  EXPECT_EQ(x, 5.0f);
}

TEST(Tweens, CallbacksMayKillAndCreateTweensDuringUpdate) {
  Tweens tweens;
  std::vector<float> values(3000, 0.0f);
  std::vector<Tween> handles;
  float chained = 0;
  int chainedCompleted = 0;
  // The first tween, on its first frame, kills itself and a later one, and makes enough
  // new tweens to grow the pool while its own slot is still in use.
  handles.push_back(tweens.To(&values[0], 1.0f, 1.0f).OnUpdate([&] {
    handles[0].Kill();
    handles[1].Kill(true);
    for (std::size_t i = 10; i < values.size(); ++i) tweens.To(&values[i], 1.0f, 1.0f);
  }));
  for (std::size_t i = 1; i < 10; ++i) handles.push_back(tweens.To(&values[i], 1.0f, 1.0f));
  // A completion that chains the next tween on the same value.
  tweens.To(&chained, 1.0f, kStep).OnComplete([&] {
    tweens.To(&chained, 2.0f, kStep).OnComplete([&] { ++chainedCompleted; });
  });
  tweens.Update(kStep, kStep);
  EXPECT_FALSE(handles[0].IsActive());
  EXPECT_EQ(values[1], 1.0f);
  EXPECT_GT(values[2], 0.0f);
  // Made during the update: they start in the next one.
  EXPECT_EQ(values[10], 0.0f);
  EXPECT_EQ(chained, 1.0f);
  const float frozen = values[0];
  Frames(tweens, 5);
  EXPECT_EQ(values[0], frozen);
  EXPECT_EQ(values[10], 1.0f);
  EXPECT_EQ(values.back(), 1.0f);
  EXPECT_EQ(chained, 2.0f);
  EXPECT_EQ(chainedCompleted, 1);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST(Tweens, ACallbackThatThrowsKillsOnlyItsTween) {
  Tweens tweens;
  float good = 0, bad = 0, badSetter = 0;
  int frames = 0;
  auto throwing = tweens.To(&bad, 10.0f, 1.0f).OnUpdate([&] {
    if (++frames == 2) throw std::runtime_error("broken callback");
  });
  auto throwingSetter = tweens.To([&] { return badSetter; },
                                  [&](float v) {
                                    if (v > 5) throw std::runtime_error("broken setter");
                                    badSetter = v;
                                  },
                                  10.0f, 1.0f);
  auto throwingCompletion = tweens.To(&good, 10.0f, 0.5f).OnComplete([] { throw 42; });
  float other = 0;
  tweens.To(&other, 10.0f, 1.0f);
  Frames(tweens, 2);
  EXPECT_FALSE(throwing.IsActive());
  const float frozen = bad;
  Frames(tweens, 4);
  EXPECT_EQ(bad, frozen);
  EXPECT_FALSE(throwingSetter.IsActive());
  EXPECT_LE(badSetter, 5.0f);
  EXPECT_FALSE(throwingCompletion.IsActive());
  EXPECT_EQ(good, 10);
  EXPECT_EQ(other, 10);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

// Attached to a scene, the tweens run on the scene's clock: scaled ones stop while the
// time scale is 0, unscaled ones go on. Tweens that go before the scene leave a hook that
// does nothing (the sanitizer sees a use after free if it does not).
TEST(TweensInAScene, FollowTheScenesClockAndMayGoFirst) {
  Scene scene;
  auto tweens = std::make_unique<Tweens>();
  EXPECT_EQ(&scene.Attach(*tweens), tweens.get());
  EXPECT_EQ(scene.Find<Tweens>(), tweens.get());
  float scaled = 0;
  float unscaled = 0;
  tweens->To(&scaled, 1.0f, 1.0f).SetEase(Ease::Linear);
  tweens->To(&unscaled, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
  scene.RunFrame(0.05f);
  scene.RunFrame(0.05f);
  EXPECT_NEAR(scaled, 0.1f, 1e-4f);
  EXPECT_NEAR(unscaled, 0.1f, 1e-4f);
  scene.GetTime().SetTimeScale(0);
  scene.RunFrame(0.05f);
  EXPECT_NEAR(scaled, 0.1f, 1e-4f);
  EXPECT_NEAR(unscaled, 0.15f, 1e-4f);
  tweens.reset();
  scene.RunFrame(0.05f);
}

}  // namespace
}  // namespace engine
