// Normal collectables: pooled batches on free cells, collection by the player's
// contact, the next batch when the last carrot is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "ActorsTestScene.h"
#include "game/actors/CollectableScript.h"
#include "game/actors/CollectableSpawner.h"
#include "game/core/records/GameEventsCollectables.h"
#include "game/core/records/GameEventsWorld.h"

namespace {

using actors_test::kPlayer;
using game::CollectableSpawner;

struct CarrotScene : actors_test::ActorsScene {
  CollectableSpawner* spawner = nullptr;
  std::vector<engine::Vec3> cells;   // the generator's list
  std::vector<engine::Vec3> answer;  // what the generator sends when asked again
  std::vector<game::CollectableCollected> collected;
  int runOuts = 0;

  CarrotScene() {
    cells = Grid(4, 6);
    engine::GameObject& carrot = scene.CreateTemplate("Carrot");
    carrot.SetTag("Collectable1");
    auto& script = carrot.AddComponent<game::CollectableScript>();
    script.rayLayerMask = engine::LayerMask::Of(kPlayer);
    script.spinSpeedInDegrees = 90;
    spawner = &scene.CreateObject("CollectableSpawner").AddComponent<CollectableSpawner>();
    spawner->carrot = &carrot;
    // Stand-ins for the run (scores, then puts the carrot back) and the generator.
    bus->RegisterListener<game::CollectableCollected>(
        this, nullptr, [this](const game::CollectableCollected& c) {
          // Recorded before the reply, since that reply can set off a run-out and a whole new
          // batch before it returns.
          collected.push_back(c);
          bus->FireEvent(game::DeactivateCollectedNormalCollectable{.obj = c.obj});
        });
    bus->RegisterListener<game::RunOutOfCollectables>(
        this, nullptr, [this](const game::RunOutOfCollectables&) {
          // Counted before the reply for the same reason. The list is passed by pointer, so a test
          // steers the next batch just by changing "answer" first.
          ++runOuts;
          bus->FireEvent(game::ReadyToSpawnCarrots{.validPositions = &answer});
        });
    answer = cells;
    Steps(1);  // the spawner's first frame makes the pool
  }

  // The pool holds shown and waiting carrots alike; the active flag tells them apart.
  std::vector<engine::GameObject*> Active() const {
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* c : spawner->spawnedCarrots)
      if (c->ActiveSelf()) out.push_back(c);
    return out;
  }
  void Rebuild() {
    bus->FireEvent(game::ReadyToReGenerateWorld{.eligibleGridX = 4});
    bus->FireEvent(game::ReadyToSpawnCarrots{.validPositions = &cells});
  }
  static bool OnCellOf(const engine::GameObject& c, const std::vector<engine::Vec3>& list) {
    const engine::Vec3 p = c.GetTransform().Position();
    // Carrots stand 1.5 above the cells, whose y is 0, so height is checked on its own and only x
    // and z are matched. The comparison is exact: a carrot must sit on a cell, not near it.
    return p.y == 1.5f &&
           std::any_of(list.begin(), list.end(), [&](auto v) { return v.x == p.x && v.z == p.z; });
  }
};

TEST_F(CarrotScene, BatchesOfOneOrTwoOnDistinctFreeCellsFromAPoolThatNeverGrows) {
  ASSERT_EQ(spawner->spawnedCarrots.size(), 6u);
  // Snapshots to compare with after all the rounds: the same objects in the same order, the same
  // object count and an untouched list.
  const std::vector<engine::GameObject*> pool = spawner->spawnedCarrots;
  const std::vector<engine::Vec3> generatorList = cells;
  const std::size_t objects = scene.ObjectCount();
  std::set<std::size_t> sizes;
  for (int round = 0; round < 200; ++round) {
    // Fired on its own instead of through Rebuild, so that the moment between hiding and placing
    // can be checked.
    bus->FireEvent(game::ReadyToReGenerateWorld{.eligibleGridX = 4});
    EXPECT_TRUE(Active().empty()) << "the old world's carrots must be hidden before the new batch";
    bus->FireEvent(game::ReadyToSpawnCarrots{.validPositions = &cells});
    const std::vector<engine::GameObject*> batch = Active();
    sizes.insert(batch.size());
    EXPECT_EQ(spawner->currentlyActiveCollectables, static_cast<int>(batch.size()));
    std::set<std::pair<float, float>> taken;
    for (engine::GameObject* c : batch) {
      EXPECT_TRUE(OnCellOf(*c, cells));
      // The insert reports false for a pair already there, which catches two carrots on one cell.
      EXPECT_TRUE(taken.insert({c->GetTransform().Position().x, c->GetTransform().Position().z}).second);
    }
  }
  // Over 200 rounds both batch sizes have to turn up, and no other.
  EXPECT_EQ(sizes, (std::set<std::size_t>{1, 2}));
  EXPECT_EQ(spawner->spawnedCarrots, pool);
  EXPECT_EQ(scene.ObjectCount(), objects);
  EXPECT_EQ(cells, generatorList) << "the generator's list must not change";
}

TEST_F(CarrotScene, CollectingTheLastCarrotPlacesTheNextBatchAtOnceOnTheAnswer) {
  Rebuild();
  const std::vector<engine::GameObject*> pool = spawner->spawnedCarrots;
  bool landedOnTheCellJustLeft = false;
  for (int round = 0; round < 60; ++round) {
    std::vector<engine::GameObject*> batch = Active();
    ASSERT_FALSE(batch.empty());
    // All but the last: no new batch yet.
    for (std::size_t i = 0; i + 1 < batch.size(); ++i) {
      // Skipped for a batch of one, whose only carrot is also the last.
      bus->FireEvent(game::DeactivateCollectedNormalCollectable{.obj = batch[i]});
      EXPECT_EQ(runOuts, round);
    }
    // Copied before the carrot is hidden, because the next batch may move the same pooled object.
    const engine::Vec3 left = batch.back()->GetTransform().Position();
    // Offers one cell that changes with the round and the cell just being left, with y back at 0
    // as the generator lists it.
    answer = {cells[static_cast<std::size_t>(round) % cells.size()], {left.x, 0, left.z}};
    bus->FireEvent(game::DeactivateCollectedNormalCollectable{.obj = batch.back()});
    EXPECT_EQ(runOuts, round + 1);
    batch = Active();
    ASSERT_FALSE(batch.empty()) << "the next batch is placed within the same firing";
    for (engine::GameObject* c : batch) {
      EXPECT_TRUE(OnCellOf(*c, answer));
      if (c->GetTransform().Position() == left) landedOnTheCellJustLeft = true;
    }
  }
  // The cell of the last carrot must count as free at once; 60 rounds give it ample chances to be
  // picked.
  EXPECT_TRUE(landedOnTheCellJustLeft);
  EXPECT_EQ(spawner->spawnedCarrots, pool);
}

TEST_F(CarrotScene, ACarrotWhereThePlayerStandsIsCollectedOnceAtItsFirstProbe) {
  // Cells run column by column, six to a column, so index 7 is column 1, row 1, at (2, 0, 2). The
  // answer's cells 20 and 23 lie at (6, 0, 4) and (6, 0, 10), out of the player's reach.
  const engine::Vec3 at = cells[7];
  Player(at);
  answer = {cells[20], cells[23]};  // far from the player
  // A list of one cell forces the batch to a single carrot on the player's spot.
  const std::vector<engine::Vec3> underThePlayer{at};
  bus->FireEvent(game::ReadyToReGenerateWorld{.eligibleGridX = 4});
  bus->FireEvent(game::ReadyToSpawnCarrots{.validPositions = &underThePlayer});
  ASSERT_EQ(Active().size(), 1u);
  // Kept now, because after the collection the active carrots are those of the next batch.
  engine::GameObject* carrot = Active()[0];
  Steps(2);  // probes run once more than 0.02 s has passed
  ASSERT_EQ(collected.size(), 1u);
  EXPECT_EQ(collected[0].obj, carrot);
  EXPECT_EQ(collected[0].position, (engine::Vec3{at.x, 1.5f, at.z}));
  EXPECT_EQ(runOuts, 1);
  // The ground is not in the carrots' mask: those far away stand until reached.
  Steps(100);
  EXPECT_EQ(collected.size(), 1u);
  ASSERT_FALSE(Active().empty());
  const float yaw = Active()[0]->GetTransform().EulerAngles().y;
  Steps(10);  // spinning at 90 degrees a second
  // Ten steps of 0.02 s at 90 degrees a second make 18 degrees. Adding 360 before the remainder
  // handles a wrap: from 350 to 8 gives 8 - 350 + 360 = 18.
  EXPECT_NEAR(std::fmod(Active()[0]->GetTransform().EulerAngles().y - yaw + 360.0f, 360.0f), 18.0f, 0.01f);
}

}  // namespace
