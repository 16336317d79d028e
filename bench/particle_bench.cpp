// The weather's cost per frame: a sandstorm's two emitters (1,600 particles at most,
// swaying) simulated for one 60 Hz frame, and the render walk that turns them into
// instances. Particles run only in a window, where the game's own work per frame is
// meant to stay under 0.1 ms.
#include <benchmark/benchmark.h>

#include "engine/render/Camera.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderQueue.h"
#include "engine/runtime/Scene.h"

namespace {

using namespace engine;

struct Sandstorm {
  Sandstorm() {
    for (int i = 0; i < 2; ++i) {
      GameObject& o = scene.CreateObject("sand");
      o.GetTransform().SetPosition({10.0f + i, 2, 10});
      auto& s = o.AddComponent<ParticleSystem>();
      s.shape = i == 0 ? EmitterShape::Box : EmitterShape::Cone;
      s.boxSize = {30, 3, 24};
      s.emissionRate = i == 0 ? 260 : 60;
      s.burstCount = i == 0 ? 200 : 0;
      s.maxParticles = i == 0 ? 1200 : 400;
      s.lifetimeMin = 3;
      s.lifetimeMax = 4.5f;
      s.swayAmplitude = i == 0 ? 0.8f : 1.2f;
      s.swayFrequency = i == 0 ? 0.4f : 0.6f;
      s.sizeStartMultiplier = 0.6f;
      s.sizeEndMultiplier = 1.6f;
      s.fadeInFraction = 0.2f;
      s.endColor = {1, 1, 1, 0};
      systems[i] = &s;
    }
    GameObject& c = scene.CreateObject("camera");
    c.GetTransform().SetPosition({10, 20, -8});
    c.GetTransform().SetEulerAngles({60, 0, 0});
    camera = &c.AddComponent<Camera>();
    for (int i = 0; i < 300; ++i) scene.RunFrame(1.0f / 60);  // five seconds: full
  }
  Scene scene{5};
  ParticleSystem* systems[2] = {};
  Camera* camera = nullptr;
};

void BM_SandstormFrame(benchmark::State& state) {
  Sandstorm storm;
  for (auto _ : state) storm.scene.RunFrame(1.0f / 60);
  state.counters["particles"] = storm.systems[0]->ParticleCount() + storm.systems[1]->ParticleCount();
}
BENCHMARK(BM_SandstormFrame);

void BM_SandstormQueue(benchmark::State& state) {
  Sandstorm storm;
  MeshLibrary meshes;
  RenderQueue queue;
  for (auto _ : state) {
    queue.Gather(storm.scene, &meshes);
    queue.Build(*storm.camera);
    benchmark::DoNotOptimize(queue.Instances().data());
  }
}
BENCHMARK(BM_SandstormQueue);

}  // namespace

BENCHMARK_MAIN();
