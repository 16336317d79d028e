// Once a world is built, roaming enemies, spinning and probing carrots and shown
// timed collectables must not touch the heap: the game runs far faster than real
// time headless, and a steady frame allocates nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "ActorsTestScene.h"
#include "game/actors/CollectableScript.h"
#include "game/actors/CollectableSpawner.h"
#include "game/actors/EnemyMovement.h"
#include "game/actors/EnemySpawner.h"
#include "game/actors/TimedCollectableScript.h"
#include "game/actors/TimedCollectableSpawner.h"
#include "game/core/GameEventsScore.h"
#include "game/core/GameEventsWorld.h"
#include "game/core/WorldData.h"

namespace {
std::atomic<long> allocations{0};
std::atomic<bool> counting{false};
}  // namespace

// Counts every allocation of the program while a test asks for it. g++ inlines
// these into callers and then takes the malloc/free pair for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace actors_test;

template <int Kind>
void AddTimedKind(engine::Scene& scene, std::vector<engine::GameObject*>& shown) {
  engine::GameObject& t = scene.CreateTemplate("Special");
  auto& script = t.AddComponent<game::TimedCollectableScript<Kind>>();
  script.rayLayerMask = engine::LayerMask::Of(kPlayer);
  script.durationOfAvailability = 1000;
  engine::GameObject& o = scene.CreateObject("Spawner", nullptr, false);
  auto& spawner = o.AddComponent<game::TimedCollectableSpawner<Kind>>();
  spawner.carrot = &t;
  spawner.safeNumber = 2;
  spawner.spawnDelay = 0;
  o.SetActive(true);
  scene.RunFrame(0.02f);  // makes the pool
  shown.insert(shown.end(), spawner.spawnedCarrots.begin(), spawner.spawnedCarrots.end());
}

struct SteadyScene : ActorsScene {};

TEST_F(SteadyScene, AWorldFullOfActorsRunsWithoutAllocating) {
  const std::vector<engine::Vec3> cells = Grid(20, 12);
  game::WorldData world;
  engine::GameObject& fox = scene.CreateTemplate("Fox");
  fox.SetTag("Enemy");
  fox.SetLayer(kEnemy);
  fox.AddComponent<engine::SphereCollider>().SetRadius(0.45f);
  auto& m = fox.AddComponent<game::EnemyMovement>();
  m.speed = 0.08f;
  m.rayLayerMask = engine::LayerMask::Of(kGround) | engine::LayerMask::Of(kObstacle);
  world.enemies.push_back(&fox);
  engine::GameObject& carrot = scene.CreateTemplate("Carrot");
  carrot.AddComponent<game::CollectableScript>().rayLayerMask = engine::LayerMask::Of(kPlayer);

  auto& enemies = scene.CreateObject("EnemySpawner").AddComponent<game::EnemySpawner>();
  auto& carrots = scene.CreateObject("CollectableSpawner").AddComponent<game::CollectableSpawner>();
  carrots.carrot = &carrot;
  std::vector<engine::GameObject*> shown;
  AddTimedKind<2>(scene, shown);
  AddTimedKind<3>(scene, shown);
  AddTimedKind<4>(scene, shown);
  AddTimedKind<5>(scene, shown);
  Player({-30, 0, -30});  // off the grid: nothing gets collected

  bus->FireEvent(game::ReadyToReGenerateWorld{.worldData = &world, .eligibleGridX = 20});
  bus->FireEvent(game::PlatFormType{.WorldData = &world, .platFormTypeGridX = 20});
  bus->FireEvent(game::ReadyToSpawnEnemies{.validPositions = &cells});
  bus->FireEvent(game::ReadyToSpawnCarrots{.validPositions = &cells});
  bus->FireEvent(game::UpdateScore{.normalScore = 100});
  Steps(200);  // everything started, every list at its size
  ASSERT_GE(enemies.spawnedEnemies.size(), 10u);
  int shownCount = 0;
  for (engine::GameObject* s : shown) shownCount += s->ActiveSelf();

  // The counter sees allocations at all.
  counting = true;
  std::vector<engine::Vec3> probe(cells);
  counting = false;
  ASSERT_GT(allocations.load(), 0) << probe.size();

  allocations = 0;
  counting = true;
  Steps(500);
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_EQ(shownCount, 4) << "one instance of each timed kind is showing";
}

}  // namespace
