// The game-event bus against the signal libraries it stands in for and against a
// plain loop over std::function: one firing delivered to 1 and 16 member-function
// handlers of real scene components. The bus pays for its rules (exact-class
// lists, snapshot count, liveness check per listener); the figures show the price.

#include <benchmark/benchmark.h>
#include <sigc++/sigc++.h>

#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/runtime/Scene.h"
#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEventsScore.h"

namespace {

using game::UpdateScore;

// A listener with a side effect the optimiser must keep.
class ScoreCounter : public engine::Component {
 public:
  void OnScore(const UpdateScore& record) {
    total += record.score;
    benchmark::DoNotOptimize(total);
  }

 private:
  std::int64_t total = 0;
};

// A scene holding the bus and `count` listener components, each on its own object.
struct Stage {
  explicit Stage(int count) {
    bus = &scene.CreateObject("Buses").AddComponent<game::EventManager>();
    for (int i = 0; i < count; ++i)
      counters.push_back(&scene.CreateObject("Listener").AddComponent<ScoreCounter>());
  }
  engine::Scene scene;
  game::EventManager* bus = nullptr;
  std::vector<ScoreCounter*> counters;
};

UpdateScore MakeRecord() {
  UpdateScore record;
  record.score = 3;
  return record;
}

void BM_EventManagerFire(benchmark::State& state) {
  Stage stage(static_cast<int>(state.range(0)));
  for (ScoreCounter* c : stage.counters) stage.bus->RegisterListener<&ScoreCounter::OnScore>(c);
  const UpdateScore record = MakeRecord();
  for (auto _ : state) stage.bus->FireEvent(record);
}

void BM_Signals2Emit(benchmark::State& state) {
  Stage stage(static_cast<int>(state.range(0)));
  boost::signals2::signal<void(const UpdateScore&)> signal;
  for (ScoreCounter* c : stage.counters) signal.connect([c](const UpdateScore& r) { c->OnScore(r); });
  const UpdateScore record = MakeRecord();
  for (auto _ : state) signal(record);
}

void BM_SigcEmit(benchmark::State& state) {
  Stage stage(static_cast<int>(state.range(0)));
  sigc::signal<void(const UpdateScore&)> signal;
  for (ScoreCounter* c : stage.counters) signal.connect(sigc::mem_fun(*c, &ScoreCounter::OnScore));
  const UpdateScore record = MakeRecord();
  for (auto _ : state) signal.emit(record);
}

void BM_StdFunctionLoop(benchmark::State& state) {
  Stage stage(static_cast<int>(state.range(0)));
  std::vector<std::function<void(const UpdateScore&)>> handlers;
  for (ScoreCounter* c : stage.counters) handlers.emplace_back([c](const UpdateScore& r) { c->OnScore(r); });
  const UpdateScore record = MakeRecord();
  for (auto _ : state)
    for (const auto& handler : handlers) handler(record);
}

BENCHMARK(BM_EventManagerFire)->Arg(1)->Arg(16);
BENCHMARK(BM_Signals2Emit)->Arg(1)->Arg(16);
BENCHMARK(BM_SigcEmit)->Arg(1)->Arg(16);
BENCHMARK(BM_StdFunctionLoop)->Arg(1)->Arg(16);

}  // namespace

BENCHMARK_MAIN();
