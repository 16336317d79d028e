// Once a world is built, roaming enemies, spinning and probing carrots and shown
// timed collectables must not touch the heap: the game runs far faster than real
// time headless, and a steady frame allocates nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "../../support/AllocationCounter.h"
#include "ActorsTestScene.h"
#include "game/actors/CollectableScript.h"
#include "game/actors/CollectableSpawner.h"
#include "game/actors/EnemyMovement.h"
#include "game/actors/EnemySpawner.h"
#include "game/actors/TimedCollectableScript.h"
#include "game/actors/TimedCollectableSpawner.h"
#include "game/core/records/GameEventsScore.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/WorldData.h"

namespace {

using namespace actors_test;

// Each kind is a component type of its own, chosen at compile time, so the setup is a template and
// the calls cannot be a loop over numbers.
template <int Kind>
void AddTimedKind(engine::Scene& scene, std::vector<engine::GameObject*>& shown) {
  engine::GameObject& t = scene.CreateTemplate("Special");
  auto& script = t.AddComponent<game::TimedCollectableScript<Kind>>();
  script.rayLayerMask = engine::LayerMask::Of(kPlayer);
  // Far beyond the 14 s the test simulates, so no collectable expires while allocations are
  // counted.
  script.durationOfAvailability = 1000;
  // Created inactive so that the fields below are set before the spawner starts; activating it and
  // running a frame then builds the pool from them.
  engine::GameObject& o = scene.CreateObject("Spawner", nullptr, false);
  auto& spawner = o.AddComponent<game::TimedCollectableSpawner>(Kind);
  spawner.carrot = &t;
  spawner.safeNumber = 2;
  spawner.spawnDelay = 0;
  o.SetActive(true);
  scene.RunFrame(0.02f);  // makes the pool
  // Copies the pool's pointers, so it has to come after the frame that fills the pool.
  shown.insert(shown.end(), spawner.spawnedCarrots.begin(), spawner.spawnedCarrots.end());
}

struct SteadyScene : ActorsScene {};

TEST_F(SteadyScene, AWorldFullOfActorsRunsWithoutAllocating) {
  // The events below carry a pointer to this list, so it must outlive them.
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

  // Follows the order of a real build: the grid width goes out before the positions, because the
  // number of enemies depends on it.
  bus->FireEvent(game::ReadyToReGenerateWorld{.worldData = &world, .eligibleGridX = 20});
  bus->FireEvent(game::PlatFormType{.WorldData = &world, .platFormTypeGridX = 20});
  bus->FireEvent(game::ReadyToSpawnEnemies{.validPositions = &cells});
  bus->FireEvent(game::ReadyToSpawnCarrots{.validPositions = &cells});
  bus->FireEvent(game::UpdateScore{.normalScore = 100});
  Steps(200);  // everything started, every list at its size
  // At width 20 the largest divisor, 2.0, gives the smallest count, 10, so fewer would mean the
  // build did not take place.
  ASSERT_GE(enemies.spawnedEnemies.size(), 10u);
  int shownCount = 0;
  // Counted before the measured steps, and checked only after them.
  for (engine::GameObject* s : shown) shownCount += s->ActiveSelf();

  // The counter sees allocations at all.
  const long beforeProbe = heap_test::allocations.load();
  // Copying a filled vector has to allocate. Were the counter not wired in, both readings further
  // down would be equal and the test would pass without proving anything.
  std::vector<engine::Vec3> probe(cells);
  ASSERT_GT(heap_test::allocations.load(), beforeProbe) << probe.size();

  const long before = heap_test::allocations.load();
  // Ten simulated seconds; a single allocation in any of the 500 frames fails the comparison.
  Steps(500);
  EXPECT_EQ(heap_test::allocations.load(), before);
  EXPECT_EQ(shownCount, 4) << "one instance of each timed kind is showing";
}

}  // namespace
