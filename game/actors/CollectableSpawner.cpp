#include "game/actors/CollectableSpawner.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEventsCollectables.h"
#include "game/core/records/GameEventsWorld.h"

namespace game {

void CollectableSpawner::OnEnable() {
  eventManager = EventManager::GetEventManager();
  if (isAlreadyRegistered || !eventManager) return;
  isAlreadyRegistered = true;
  // The scene activates the spawners before the generator, so a rebuild hides the
  // old world's carrots before the new batch is placed.
  eventManager->RegisterListener<&CollectableSpawner::ActivateCarrots>(this);
  eventManager->RegisterListener<&CollectableSpawner::RemoveActiveItems>(this);
  eventManager->RegisterListener<&CollectableSpawner::UpdateCollectableStat>(this);
}

void CollectableSpawner::Start() { PreGenrateCarrots(); }

void CollectableSpawner::PreGenrateCarrots() {
  if (isPoolMade) return;
  isPoolMade = true;
  const int poolSize = maxCarrotsAtSameTime + safeNumber;
  spawnedCarrots.reserve(static_cast<std::size_t>(std::max(poolSize, 0)));
  currentValidPositions.reserve(256);  // a width-20 grid has 240 cells
  chosenInBatch.reserve(static_cast<std::size_t>(std::max(maxCarrotsAtSameTime, 1)));
  if (!carrot) {
    spdlog::error("CollectableSpawner has no carrot template; set one in the scene");
    return;
  }
  // The instances stay active at the origin until the first build hides them.
  for (int i = 0; i < poolSize; ++i)
    spawnedCarrots.push_back(&GetScene().Instantiate(*carrot, engine::Vec3{}, engine::Quat::Identity()));
}

void CollectableSpawner::RemoveActiveItems(const ReadyToReGenerateWorld&) {
  for (engine::GameObject* c : spawnedCarrots) c->SetActive(false);
}

void CollectableSpawner::ActivateCarrots(const ReadyToSpawnCarrots& record) {
  // Cells can come before this spawner's first frame (a build in the first
  // frame): the pool is made then, hidden as that build would have hidden it.
  if (!isPoolMade) {
    PreGenrateCarrots();
    for (engine::GameObject* c : spawnedCarrots) c->SetActive(false);
  }
  if (record.validPositions)
    currentValidPositions.assign(record.validPositions->begin(), record.validPositions->end());
  else
    currentValidPositions.clear();

  engine::Random& random = GetScene().GetRandom();
  currentlyActiveCollectables = random.Range(minCarrotsAtSameTime, maxCarrotsAtSameTime);
  const int poolSize = static_cast<int>(spawnedCarrots.size());
  const int drawSize = maxCarrotsAtSameTime + safeNumber;
  chosenInBatch.clear();
  auto isTaken = [&](int i) {
    return std::find(chosenInBatch.begin(), chosenInBatch.end(), i) != chosenInBatch.end() || i >= poolSize ||
           spawnedCarrots[static_cast<std::size_t>(i)]->ActiveSelf();
  };
  for (int n = 0; n < currentlyActiveCollectables; ++n) {
    // The draw below only ends when a free instance or a free cell is left; with
    // the pool's spare instances there always is one, unless the scene's values
    // break that.
    const bool freeInstance =
        std::any_of(spawnedCarrots.begin(), spawnedCarrots.end(), [](auto* c) { return !c->ActiveSelf(); });
    if (!freeInstance || currentValidPositions.empty() || drawSize <= 0) {
      spdlog::warn("No free carrot or cell for a batch of {}; placed {}", currentlyActiveCollectables, n);
      currentlyActiveCollectables = n;
      break;
    }
    int i = random.Range(0, poolSize);
    const auto cell =
        static_cast<std::size_t>(random.Range(0, static_cast<int>(currentValidPositions.size())));
    const engine::Vec3 position = currentValidPositions[cell];
    currentValidPositions.erase(currentValidPositions.begin() + static_cast<std::ptrdiff_t>(cell));
    while (isTaken(i)) i = random.Range(0, drawSize);
    chosenInBatch.push_back(i);
    engine::GameObject& c = *spawnedCarrots[static_cast<std::size_t>(i)];
    c.GetTransform().SetPosition({position.x, elevationY, position.z});
    c.SetActive(true);
  }
}

void CollectableSpawner::UpdateCollectableStat(const DeactivateCollectedNormalCollectable& record) {
  // Only carrots of this pool count towards the batch.
  if (std::find(spawnedCarrots.begin(), spawnedCarrots.end(), record.obj) == spawnedCarrots.end()) return;
  record.obj->SetActive(false);
  --currentlyActiveCollectables;
  // The generator answers at once with the free cells: the next batch is placed
  // within this same step.
  if (currentlyActiveCollectables == 0 && eventManager) eventManager->FireEvent(RunOutOfCollectables{});
}

}  // namespace game
