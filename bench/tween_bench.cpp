// Per-frame cost of running tweens: ours against tweeny's own tweens, the same count of
// float tweens with the same easing (OutQuad, the game's default), stepped one frame
// per iteration. Run from a release build.

#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <cstdint>
#include <vector>

#include "engine/tween/Tweens.h"

namespace {

constexpr int kTweenCount = 32768;
constexpr float kFrame = 1.0f / 60.0f;

// Long enough that no tween ends during a run: a million seconds is 60 million frames.
constexpr float kLongSeconds = 1e6f;

void BM_TweenUpdate(benchmark::State& state) {
  engine::Tweens tweens;
  std::vector<float> values(kTweenCount);
  for (float& value : values) tweens.To(&value, 1.0f, kLongSeconds);
  tweens.Update(kFrame, kFrame);  // every tween has started before the timing begins
  for (auto _ : state) {
    tweens.Update(kFrame, kFrame);
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTweenCount);
}
BENCHMARK(BM_TweenUpdate);

// The same through a getter and a setter, as most game code tweens.
void BM_TweenUpdateAccessor(benchmark::State& state) {
  engine::Tweens tweens;
  std::vector<float> values(kTweenCount);
  for (float& value : values) {
    tweens.To([&value] { return value; }, [&value](float v) { value = v; }, 1.0f, kLongSeconds);
  }
  tweens.Update(kFrame, kFrame);
  for (auto _ : state) {
    tweens.Update(kFrame, kFrame);
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTweenCount);
}
BENCHMARK(BM_TweenUpdateAccessor);

void BM_TweenyStep(benchmark::State& state) {
  // tweeny counts whole time units; milliseconds, and its durations stay below 65536.
  constexpr std::uint32_t kDurationMs = 60000;
  constexpr std::int32_t kFrameMs = 16;
  constexpr std::int64_t kFramesBeforeRewind = kDurationMs / kFrameMs - 10;
  std::vector<tweeny::tween<float>> tweens;
  tweens.reserve(kTweenCount);
  for (int i = 0; i < kTweenCount; ++i) {
    tweens.push_back(tweeny::from(0.0f).to(1.0f).during(kDurationMs).via(tweeny::easing::quadraticOut));
  }
  std::int64_t frames = 0;
  for (auto _ : state) {
    if (++frames == kFramesBeforeRewind) {
      // Rewound outside the timing so no tween is ever measured finished.
      state.PauseTiming();
      for (auto& tween : tweens) tween.seek(0u);
      frames = 0;
      state.ResumeTiming();
    }
    float sum = 0;
    for (auto& tween : tweens) sum += tween.step(kFrameMs);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kTweenCount);
}
BENCHMARK(BM_TweenyStep);

}  // namespace

BENCHMARK_MAIN();
