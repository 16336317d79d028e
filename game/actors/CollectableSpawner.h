#pragma once
// Keeps a few normal collectables (carrots) on free cells of the grid. The carrots
// are a pool made once on the first frame and never grown: a batch of 1 or 2 is
// placed on random free cells, each collected carrot goes back to the pool, and
// when the last of a batch is gone the spawner asks for the free cells again and
// places the next batch on the answer. One in the game scene; it owns the pool.

#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {
class GameObject;
}

namespace game {

class DeactivateCollectedNormalCollectable;
class ReadyToReGenerateWorld;
class ReadyToSpawnCarrots;

class EventManager;

class CollectableSpawner final : public engine::Component {
 public:
  // Editor-set (data/tunables.toml, table CollectableSpawner).
  engine::GameObject* carrot = nullptr;  // the carrot template, with a CollectableScript
  int maxCarrotsAtSameTime = 3;          // a batch has fewer carrots than this
  int minCarrotsAtSameTime = 1;          // and at least this many
  int safeNumber = 3;                    // spare pool instances beyond maxCarrotsAtSameTime
  float elevationY = 1.5f;               // world height at which carrots stand

  std::vector<engine::GameObject*> spawnedCarrots;  // the pool
  // The current batch's copy of the free cells, minus the cells it took.
  std::vector<engine::Vec3> currentValidPositions;
  int currentlyActiveCollectables = 0;  // carrots of the current batch still standing

  void OnEnable() override;
  void Start() override;

  void ActivateCarrots(const ReadyToSpawnCarrots& record);
  void RemoveActiveItems(const ReadyToReGenerateWorld& record);
  void UpdateCollectableStat(const DeactivateCollectedNormalCollectable& record);

 private:
  // Makes the pool once: maxCarrotsAtSameTime + safeNumber carrots at the origin.
  void PreGenrateCarrots();

  std::vector<int> chosenInBatch;  // pool indices taken by the batch being placed
  EventManager* eventManager = nullptr;
  bool isAlreadyRegistered = false;
  bool isPoolMade = false;
};

}  // namespace game
