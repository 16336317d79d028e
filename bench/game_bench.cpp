// The whole game headless at width 20 with the bot playing: how many simulated
// seconds run in a wall-clock second, and how long one world build takes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "app/assembly/GameScene.h"
#include "app/content/Tunables.h"
#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEvents.h"
#include "game/persistence/PlayLaterData.h"
#include "game/persistence/SaveRecordCodec.h"

namespace {

std::filesystem::path DataFolder() {
  const auto folder =
      std::filesystem::temp_directory_path() / ("fernhollow-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

app::Tunables LoadTunables() {
  auto loaded = app::Tunables::Load(std::string(FERNHOLLOW_CONTENT_DIR) + "/tunables.toml");
  return std::get<app::Tunables>(std::move(loaded));
}

std::unique_ptr<app::GameScene> MakeGame(bool autoplay, const char* world = "x1") {
  auto game = std::make_unique<app::GameScene>(app::GameSceneConfig{.seed = 1,
                                                                    .dataFolder = DataFolder(),
                                                                    .content = FERNHOLLOW_CONTENT_DIR,
                                                                    .forcedWorldID = world,
                                                                    .forcedGridX = 20,
                                                                    .autoplay = autoplay});
  if (auto problem = game->Assemble(LoadTunables())) throw std::runtime_error(*problem);
  return game;
}

// Simulated seconds per wall second: the rate of the "sim_s" counter.
void BM_HeadlessGameWidth20(benchmark::State& state) {
  auto game = MakeGame(true);
  for (int i = 0; i < 600; ++i) game->RunFrame(1 / 60.0f);  // past start-up, into a run
  std::int64_t frames = 0;
  for (auto _ : state) {
    for (int i = 0; i < 60; ++i) game->RunFrame(1 / 60.0f);
    frames += 60;
  }
  state.counters["sim_s"] =
      benchmark::Counter(static_cast<double>(frames) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessGameWidth20)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// One 60 Hz frame of game logic as a window runs it, with the weather's particles and
// every other effect on: x1 has rain, fog and glowing leaves, x7 the sandstorm, x8 snow.
// Drawing is not included (no renderer); the budget is 0.1 ms of CPU.
void BM_WindowFrameLogicWidth20(benchmark::State& state, const char* world) {
  auto game = MakeGame(true, world);
  game->Scene().SetVisualEffects(true);
  for (int i = 0; i < 600; ++i) game->RunFrame(1 / 60.0f);  // past start-up, into a run
  for (auto _ : state) game->RunFrame(1 / 60.0f);
}
BENCHMARK_CAPTURE(BM_WindowFrameLogicWidth20, x1, "x1")->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_WindowFrameLogicWidth20, x7, "x7")->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_WindowFrameLogicWidth20, x8, "x8")->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// One build of a width-20 world for show (environment objects, blocks, enemies, carrots).
void BM_WorldBuildWidth20(benchmark::State& state) {
  auto game = MakeGame(false);
  game->RunFrame(1 / 60.0f);
  game->RunFrame(1 / 60.0f);  // the start-up build has made the block pool
  auto* bus = game::EventManager::GetEventManager();
  const game::WorldData* world = game->FindWorld("x1");
  for (auto _ : state) {
    bus->FireEvent(
        game::ReadyToReGenerateWorld{.worldData = world, .eligibleGridX = 20, .isPreviewMode = true});
    state.PauseTiming();
    game->RunFrame(1 / 60.0f);  // the old build's objects go at the end of a frame
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WorldBuildWidth20)->Unit(benchmark::kMicrosecond);

// Reading a saved run whose tables hold many worlds (a save from another version, or an
// edited one): the time should grow in proportion to the count (the "BigO" line).
void BM_DecodeSavedRunWithManyWorlds(benchmark::State& state) {
  game::PlayLaterData run;
  run.lastPlayedGridX = 10;
  run.lastPlayedWorldID = "x7";
  run.nextAppearanceOfCollectables = {20, 0, 35, 41};
  for (std::int64_t i = 0; i < state.range(0); ++i) run.unlockedWorldsAndGridX["w" + std::to_string(i)] = {6};
  const auto bytes = game::EncodeSaveRecord(run);
  if (!bytes) throw std::runtime_error(bytes.error().message);
  for (auto _ : state) benchmark::DoNotOptimize(game::DecodeSaveRecord<game::PlayLaterData>(*bytes));
  state.SetComplexityN(state.range(0));
  state.counters["bytes"] = static_cast<double>(bytes->size());
}
BENCHMARK(BM_DecodeSavedRunWithManyWorlds)
    ->RangeMultiplier(4)
    ->Range(1000, 64000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
