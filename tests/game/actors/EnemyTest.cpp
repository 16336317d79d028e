// Enemies: how many a build gets, where they start, how they roam and when they stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "ActorsTestScene.h"
#include "game/actors/EnemyMovement.h"
#include "game/actors/EnemySpawner.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/WorldData.h"
#include "game/core/state/UiUpdatedStaticValues.h"

namespace {

using actors_test::kEnemy;
using actors_test::kGround;
using actors_test::kObstacle;
using game::EnemyMovement;
using game::EnemySpawner;

// Float rounding decides some entries, so the division must not move to double. 1.2f is slightly
// above 1.2: 6 / 1.2f rounds up to 5 as a float, where a double would stay below and truncate to
// 4, while 18 / 1.2f stays just under 15 and gives 14.
TEST(EnemySpawner, CountIsTheSinglePrecisionQuotientTruncated) {
  const float divisors[] = {1.2f, 1.4f, 1.5f, 1.6f, 1.8f, 2.0f};
  // The counts in a row follow the order of the divisors above.
  const std::pair<int, std::vector<int>> table[] = {
      {6, {5, 4, 4, 3, 3, 3}},        {8, {6, 5, 5, 5, 4, 4}},      {10, {8, 7, 6, 6, 5, 5}},
      {12, {10, 8, 8, 7, 6, 6}},      {16, {13, 11, 10, 10, 8, 8}}, {18, {14, 12, 12, 11, 10, 9}},
      {20, {16, 14, 13, 12, 11, 10}},
  };
  for (const auto& [width, counts] : table)
    for (std::size_t i = 0; i < 6; ++i)
      EXPECT_EQ(EnemySpawner::EnemyCount(width, divisors[i]), counts[i]) << width << " / " << divisors[i];
}

// Restores the podium flag whatever a test does with it.
struct MovableGuard {
  // The flag is static and outlives the scene, so a value left behind would freeze the enemies of
  // later tests. A destructor also runs when an ASSERT leaves the test early.
  ~MovableGuard() { game::UiUpdatedStaticValues::isMovablePlatform = true; }
};

struct EnemyScene : actors_test::ActorsScene {
  game::WorldData world;
  EnemySpawner* spawner = nullptr;
  int enemiesSpawned = 0;
  MovableGuard guard;

  EnemyScene() {
    // The two templates differ only in name, which is how a test tells which kind was spawned.
    for (const char* name : {"Fox", "Wolf"}) {
      engine::GameObject& t = scene.CreateTemplate(name);
      t.SetTag("Enemy");
      t.SetLayer(kEnemy);
      t.AddComponent<engine::SphereCollider>().SetRadius(0.4f);
      auto& m = t.AddComponent<EnemyMovement>();
      m.speed = 0.05f;
      m.rayLegth = 3;
      m.rayLayerMask = engine::LayerMask::Of(kGround) | engine::LayerMask::Of(kObstacle);
      world.enemies.push_back(&t);
    }
    world.worldID = "x1";
    spawner = &scene.CreateObject("EnemySpawner").AddComponent<EnemySpawner>();
    bus->RegisterListener<game::EnemiesSpawned>(this, nullptr,
                                                [this](const game::EnemiesSpawned&) { ++enemiesSpawned; });
  }

  // What the generator does around the spawner in one build.
  void Build(int width, const std::vector<engine::Vec3>& cells) {
    bus->FireEvent(game::ReadyToReGenerateWorld{.worldData = &world, .eligibleGridX = width});
    bus->FireEvent(game::PlatFormType{.WorldData = &world, .platFormTypeGridX = width});
    bus->FireEvent(game::ReadyToSpawnEnemies{.validPositions = &cells});
  }
  // The reference is good only until the next Build, which replaces the enemies.
  EnemyMovement& Movement(std::size_t i) {
    return *spawner->spawnedEnemies[i]->GetComponent<EnemyMovement>();
  }
};

TEST_F(EnemyScene, EveryBuildReplacesItsEnemiesOnDistinctFreeCellsPastTheFirst) {
  // With 12 rows to a column, this keeps enemies out of the first column, the cells with x = 0.
  spawner->spawnEnemyFrom = 12;
  std::set<std::string> kindsSeen;
  // Liveness records can still be read after their objects are gone, which the object pointers
  // could not offer.
  std::vector<engine::LivenessPtr> previous;
  // The widths go up and down so that a build has to cope with both more and fewer enemies than
  // the one before.
  const int widths[] = {6, 20, 8, 6, 18};
  for (int build = 0; build < 40; ++build) {
    const int width = widths[build % 5];
    std::vector<engine::Vec3> cells = Cells(width, 12);
    // Drops indices 20 to 24. Even the narrowest grid keeps 67 of its 72 cells, plenty for the 5
    // enemies it can get.
    cells.erase(cells.begin() + 20, cells.begin() + 25);  // cells under trees are not free
    Build(width, cells);
    const int n = spawner->numberOfEnemiestoSpawn;
    // The divisor a build picked is not visible here, so any count one of the six gives is
    // accepted; for width 6 these are 3, 4 and 5.
    std::set<int> possible;
    for (const float d : {1.2f, 1.4f, 1.5f, 1.6f, 1.8f, 2.0f})
      possible.insert(EnemySpawner::EnemyCount(width, d));
    EXPECT_TRUE(possible.contains(n)) << n << " enemies at width " << width;
    ASSERT_EQ(static_cast<int>(spawner->spawnedEnemies.size()), n);
    EXPECT_EQ(enemiesSpawned, build + 1);
    std::set<std::pair<float, float>> taken;
    for (engine::GameObject* e : spawner->spawnedEnemies) {
      kindsSeen.insert(e->Name());
      EXPECT_TRUE(e->ActiveSelf());
      const engine::Vec3 p = e->GetTransform().Position();
      EXPECT_EQ(p.y, 1.35f);
      const auto at =
          std::find_if(cells.begin(), cells.end(), [&](auto c) { return c.x == p.x && c.z == p.z; });
      ASSERT_NE(at, cells.end());
      // The search gives a position in the caller's list, so the distance from its start is the
      // index that spawnEnemyFrom limits.
      EXPECT_GE(at - cells.begin(), 12) << "the first cells stay free of enemies";
      EXPECT_TRUE(taken.insert({p.x, p.z}).second) << "two enemies on one cell";
      // The player's probes must see it: a collider on the enemies' layer, tagged.
      const auto hit =
          physics.Raycast(p + engine::Vec3{0, 3, 0}, {0, -1, 0}, 5, engine::LayerMask::Of(kEnemy));
      // The ray falls from 3 above the enemy, and no frame has run since the build, so the
      // collider must be found at once.
      ASSERT_TRUE(hit);
      EXPECT_TRUE(hit->gameObject->CompareTag("Enemy"));
    }
    // Destroyed objects go at the end of a frame, so the last build's enemies can be checked only
    // after this step.
    Steps(1);
    for (const auto& life : previous) EXPECT_FALSE(life->alive) << "an enemy of the last build survived";
    previous.clear();
    for (engine::GameObject* e : spawner->spawnedEnemies) previous.push_back(e->Liveness());
  }
  EXPECT_EQ(kindsSeen.size(), 2u);
}

TEST_F(EnemyScene, TurnsWhereItsWayEndsToAnOpenDirectionAndStepsThereInTheSameStep) {
  const std::vector<engine::Vec3> cells = Grid(4, 4);  // blocks from -1 to 7 on x and z
  Build(4, cells);
  const std::size_t n = spawner->spawnedEnemies.size();
  // The smallest count at width 4 is 4 / 2.0 = 2.
  ASSERT_GE(n, 2u);
  Steps(1);  // first frame: each takes a direction and a step
  std::vector<int> direction(n);
  std::vector<engine::Vec3> position(n);
  for (std::size_t i = 0; i < n; ++i) {
    direction[i] = Movement(i).CurrentDirection();
    position[i] = spawner->spawnedEnemies[i]->GetTransform().Position();
  }
  int turns = 0;
  for (int step = 0; step < 1500; ++step) {
    Steps(1);
    for (std::size_t i = 0; i < n; ++i) {
      const EnemyMovement& m = Movement(i);
      const engine::Vec3 p = spawner->spawnedEnemies[i]->GetTransform().Position();
      const int d = m.CurrentDirection();
      // Directions are degrees about the y axis: 0 heads along +z and 90 along +x, hence sine for
      // x and cosine for z.
      const float yaw = d * engine::kDegToRad;
      // Uses the direction read after the step, so an enemy that turns without moving, or moves
      // the old way first, misses the expected spot. 0.05 is the templates' speed, taken per step
      // and not per second.
      const engine::Vec3 expected = position[i] + engine::Vec3{std::sin(yaw), 0, std::cos(yaw)} * 0.05f;
      ASSERT_NEAR(p.x, expected.x, 1e-4f) << "every step is one step along the current direction";
      ASSERT_NEAR(p.z, expected.z, 1e-4f);
      if (d != direction[i]) {
        ++turns;
        EXPECT_FALSE(m.IsOpen(direction[i])) << "turned although its way was open";
        EXPECT_TRUE(m.IsOpen(d)) << "turned to a closed direction";
      }
      // Checks the enemy's centre against the outer edges of the blocks.
      ASSERT_TRUE(p.x > -1 && p.x < 7 && p.z > -1 && p.z < 7) << "ran off the grid at step " << step;
      direction[i] = d;
      position[i] = p;
    }
  }
  // Each enemy covers 1500 x 0.05 = 75 units on ground 8 units wide, so it has to turn again and
  // again.
  EXPECT_GT(turns, 20);
}

TEST_F(EnemyScene, HoldsStillWhileThePodiumShowsAndGoesOnAfter) {
  Build(4, Grid(4, 4));
  Steps(10);
  engine::Transform& t = spawner->spawnedEnemies[0]->GetTransform();
  game::UiUpdatedStaticValues::isMovablePlatform = false;
  // No step runs between clearing the flag and this reading, so even one further move would show.
  const engine::Vec3 held = t.Position();
  Steps(100);
  EXPECT_EQ(t.Position(), held);
  game::UiUpdatedStaticValues::isMovablePlatform = true;
  Steps(1);
  // A single step after the release must already cover the full 0.05.
  EXPECT_NEAR(Distance(t.Position(), held), 0.05f, 1e-5f);
}

TEST_F(EnemyScene, AnEnemyOnAnIslandStopsForGood) {
  // One block, smaller than the probes' reach: no direction finds ground.
  Grid(1, 1, {1, 1, 1});
  // Made straight from the template without the spawner, which puts exactly one enemy at a known
  // spot.
  engine::GameObject& enemy = scene.Instantiate(*world.enemies[0], {0, 1.35f, 0}, engine::Quat::Identity());
  Steps(100);
  const EnemyMovement& m = *enemy.GetComponent<EnemyMovement>();
  // The movement switches itself off once no direction is open, so it does not probe again later.
  EXPECT_FALSE(m.Enabled());
  EXPECT_TRUE(m.AvailableDirections().empty());
  const engine::Vec3 stopped = enemy.GetTransform().Position();
  // Less than one unit means that it halted within its first 20 steps of 0.05.
  EXPECT_LT(Distance(stopped, {0, 1.35f, 0}), 1.0f);
  Steps(100);
  // An exact comparison: after another 100 steps it must not have moved at all.
  EXPECT_EQ(enemy.GetTransform().Position(), stopped);
}

}  // namespace
