// Cost of the physics queries the game makes and of keeping colliders in step with
// their objects, on a world laid out like a level: a 20 x 20 grid of ground blocks,
// 100 obstacle boxes on the obstacle layer (11) standing on it, and moving actors.
// The second size of each adds 500 trees on a scenery layer, about 1,000 colliders
// in all. Run from a release build.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/runtime/Scene.h"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::LayerMask;
using engine::Physics;
using engine::SphereCollider;
using engine::Vec3;

constexpr int kGroundLayer = 8;
constexpr int kActorLayer = 9;
constexpr int kSceneryLayer = 10;
constexpr int kObstacleLayer = 11;
constexpr int kObstacles = 100;
constexpr int kGrid = 20;

struct Level {
  Level(int trees, int actors) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> cell(0, kGrid - 1);
    for (int x = 0; x < kGrid; ++x) {
      for (int z = 0; z < kGrid; ++z) {
        GameObject& block = scene.CreateObject("ground");
        block.SetLayer(kGroundLayer);
        block.GetTransform().SetPosition({float(x), -0.5f, float(z)});
        block.AddComponent<BoxCollider>();
      }
    }
    for (int i = 0; i < trees; ++i) {
      GameObject& tree = scene.CreateObject("tree");
      tree.SetLayer(kSceneryLayer);
      tree.GetTransform().SetPosition({float(cell(random)), 1.5f, float(cell(random))});
      tree.AddComponent<BoxCollider>(Vec3{0.6f, 3, 0.6f});
    }
    for (int i = 0; i < kObstacles; ++i) {
      GameObject& obstacle = scene.CreateObject("obstacle");
      obstacle.SetLayer(kObstacleLayer);
      obstacle.GetTransform().SetPosition({float(cell(random)), 0.5f, float(cell(random))});
      obstacle.AddComponent<BoxCollider>();
    }
    for (int i = 0; i < actors; ++i) {
      GameObject& actor = scene.CreateObject("actor");
      actor.SetLayer(kActorLayer);
      actor.GetTransform().SetPosition({float(cell(random)), 0.5f, float(cell(random))});
      actor.AddComponent<SphereCollider>(0.4f);
      movers.push_back(&actor);
    }
    // Settle as a running game would have: everything still is resting.
    for (int i = 0; i <= Physics::kRestingSweeps; ++i) physics.SyncTransforms();
  }

  engine::Scene scene;
  Physics physics{scene};
  std::vector<GameObject*> movers;
};

// Query origins spread over the level, the same for every run.
std::vector<Vec3> Origins(float height, int count = 256) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> across(-0.5f, kGrid - 0.5f);
  std::vector<Vec3> origins;
  for (int i = 0; i < count; ++i) origins.push_back({across(random), height, across(random)});
  return origins;
}

// A ray straight down from above the obstacles onto whatever is below: ground or obstacle.
void BM_Raycast(benchmark::State& state) {
  Level level(int(state.range(0)), 0);
  const std::vector<Vec3> origins = Origins(5);
  std::size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    const auto hit = level.physics.Raycast(origins[i++ & 255], {0, -1, 0}, 10, LayerMask::Everything());
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit%"] = 100.0 * hits / double(state.iterations());
}
BENCHMARK(BM_Raycast)->Arg(0)->Arg(500);

// A ray along the level at obstacle height, looking for obstacles only.
void BM_RaycastAcross(benchmark::State& state) {
  Level level(int(state.range(0)), 0);
  std::vector<Vec3> origins = Origins(0.5f);
  for (Vec3& o : origins) o.x = -1;
  std::size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    const auto hit = level.physics.Raycast(origins[i++ & 255], {1, 0, 0}, 22, LayerMask::Of(kObstacleLayer));
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit%"] = 100.0 * hits / double(state.iterations());
}
BENCHMARK(BM_RaycastAcross)->Arg(0)->Arg(500);

// The collectable's question: a sphere of radius 2 from 2.5 above, 4 down, for obstacles.
void BM_SphereCast(benchmark::State& state) {
  Level level(int(state.range(0)), 0);
  const std::vector<Vec3> origins = Origins(3.5f);
  std::size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    const auto hit =
        level.physics.SphereCast(origins[i++ & 255], 2, {0, -1, 0}, 4, LayerMask::Of(kObstacleLayer));
    hits += hit.has_value();
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit%"] = 100.0 * hits / double(state.iterations());
}
BENCHMARK(BM_SphereCast)->Arg(0)->Arg(500);

// One fixed step's sync with 30 actors walking, among 500 (or 1,000) still colliders.
void BM_SyncMovingColliders(benchmark::State& state) {
  Level level(int(state.range(0)), 30);
  float t = 0;
  for (auto _ : state) {
    t += 0.02f;
    for (std::size_t i = 0; i < level.movers.size(); ++i) {
      engine::Transform& transform = level.movers[i]->GetTransform();
      Vec3 p = transform.Position();
      p.x += (i & 1) ? 0.05f : -0.05f;
      if (p.x < 0) p.x += kGrid;
      if (p.x > kGrid) p.x -= kGrid;
      transform.SetPosition(p);
    }
    level.physics.SyncTransforms();
  }
  state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(BM_SyncMovingColliders)->Arg(0)->Arg(500);

// One fixed step's sync when nothing moved: the cost of a still level.
void BM_SyncStillLevel(benchmark::State& state) {
  Level level(int(state.range(0)), 0);
  for (auto _ : state) level.physics.SyncTransforms();
}
BENCHMARK(BM_SyncStillLevel)->Arg(0)->Arg(500);

// A query right after an actor moved, as game code does within a step.
void BM_RaycastAfterMove(benchmark::State& state) {
  Level level(int(state.range(0)), 30);
  const std::vector<Vec3> origins = Origins(5);
  std::size_t i = 0;
  for (auto _ : state) {
    engine::Transform& transform = level.movers[i % 30]->GetTransform();
    transform.SetPosition(origins[(i + 17) & 255] - Vec3{0, 4.5f, 0});
    const auto hit = level.physics.Raycast(origins[i++ & 255], {0, -1, 0}, 10, LayerMask::Everything());
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_RaycastAfterMove)->Arg(0)->Arg(500);

}  // namespace

BENCHMARK_MAIN();
