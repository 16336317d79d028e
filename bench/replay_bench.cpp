// How fast a server checks a replay: a five-minute bot run on the game's own content,
// verified whole each iteration (the game set up, every frame played, the result read).
// The "x_real_time" counter is game seconds verified per wall second; the goal is 1,000
// or more on one core.
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <stdexcept>

#include "app/replay/Replay.h"
#include "app/replay/ReplayVerifier.h"

namespace {

std::string BotRun(double seconds, const std::string& content) {
  app::replay::Replay r;
  r.header = {.build = app::replay::BuildId(),
              .content = content,
              .seed = 7,
              .world = "x1",
              .width = 10,
              .autoplay = true,
              .localTime = 639'028'656'000'000'000};
  const auto frames = static_cast<int>(seconds * 60);
  r.frames.assign(static_cast<std::size_t>(frames), app::replay::Frame{1 / 60.0f, {}});
  r.closed = true;
  return app::replay::Encode(r);
}

void BM_VerifyFiveMinuteBotRun(benchmark::State& state) {
  spdlog::set_level(spdlog::level::off);
  const std::filesystem::path content = FERNHOLLOW_CONTENT_DIR;
  const std::string hash = app::replay::ContentHash(content);
  const std::string bytes = BotRun(300, hash);
  double played = 0;
  for (auto _ : state) {
    const app::replay::Verdict v = app::replay::VerifyReplay(bytes, content, hash);
    if (!v.ok) throw std::runtime_error(v.error);
    played += v.seconds;
    benchmark::DoNotOptimize(v.score);
  }
  state.counters["x_real_time"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
  state.counters["replays_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VerifyFiveMinuteBotRun)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Reading alone: a replay with a player's input in every tenth frame.
void BM_DecodeTenMinutes(benchmark::State& state) {
  app::replay::Replay r;
  r.header.build = app::replay::BuildId();
  for (int i = 0; i < 36'000; ++i) {
    app::replay::Frame f{1 / 60.0f, {}};
    if (i % 10 == 0)
      f.events.push_back(
          {.kind = app::replay::FrameEvent::Kind::Input,
           .input = {engine::InputEventType::TouchDown, 1, {540, static_cast<float>(i % 1900)}}});
    r.frames.push_back(f);
  }
  const std::string bytes = app::replay::Encode(r);
  for (auto _ : state) benchmark::DoNotOptimize(app::replay::Decode(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeTenMinutes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
