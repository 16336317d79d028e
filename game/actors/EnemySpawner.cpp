#include "game/actors/EnemySpawner.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "game/core/bus/EventManager.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/WorldData.h"

namespace game {

void EnemySpawner::OnEnable() {
  enemyConcentrationList = {1.2f, 1.4f, 1.5f, 1.6f, 1.8f, 2.0f};
  // The list is kept over a re-activation (a new one would lose the standing
  // enemies, which then could never be destroyed).
  spawnedEnemies.reserve(32);
  chosenCells.reserve(32);
  if (isAlreadyRegistered) return;
  EventManager* bus = EventManager::GetEventManager();
  if (!bus) return;
  isAlreadyRegistered = true;
  // The scene activates the spawners before the generator, so this clears the old
  // build before the generator makes the new one.
  bus->RegisterListener<&EnemySpawner::DestroyEnemies>(this);
  bus->RegisterListener<&EnemySpawner::PreGenerateEnemies>(this);
  bus->RegisterListener<&EnemySpawner::ReadyToSpawnEnemies>(this);
}

int EnemySpawner::EnemyCount(int gridX, float divisor) noexcept {
  const float quotient = static_cast<float>(gridX) / divisor;
  return static_cast<int>(quotient);
}

void EnemySpawner::DestroyEnemies(const ReadyToReGenerateWorld&) {
  for (engine::GameObject* enemy : spawnedEnemies) GetScene().Destroy(*enemy);
  spawnedEnemies.clear();
}

void EnemySpawner::PreGenerateEnemies(const PlatFormType& record) {
  engine::Random& random = GetScene().GetRandom();
  const int divisor = random.Range(0, static_cast<int>(enemyConcentrationList.size()));
  numberOfEnemiestoSpawn =
      EnemyCount(record.platFormTypeGridX, enemyConcentrationList[static_cast<std::size_t>(divisor)]);
  if (!record.WorldData || record.WorldData->enemies.empty()) {
    spdlog::warn("World '{}' has no enemy templates; its builds get no enemies",
                 record.WorldData ? record.WorldData->worldID : "?");
    return;
  }
  const std::vector<engine::GameObject*>& kinds = record.WorldData->enemies;
  for (int i = static_cast<int>(spawnedEnemies.size()); i < numberOfEnemiestoSpawn; ++i) {
    const engine::GameObject* kind =
        kinds[static_cast<std::size_t>(random.Range(0, static_cast<int>(kinds.size())))];
    engine::GameObject& enemy = GetScene().Instantiate(*kind, engine::Vec3{}, engine::Quat::Identity());
    spawnedEnemies.push_back(&enemy);
    enemy.SetActive(false);
  }
}

void EnemySpawner::ReadyToSpawnEnemies(const game::ReadyToSpawnEnemies& record) {
  static const std::vector<engine::Vec3> kNoCells;
  const std::vector<engine::Vec3>& cells = record.validPositions ? *record.validPositions : kNoCells;
  // Never more enemies than were made, nor than there are cells to start on: the
  // draw below could not end otherwise.
  const int usable = std::max(0, static_cast<int>(cells.size()) - spawnEnemyFrom);
  const int count = std::min({numberOfEnemiestoSpawn, static_cast<int>(spawnedEnemies.size()), usable});
  if (count < numberOfEnemiestoSpawn && !spawnedEnemies.empty())
    spdlog::warn("Only {} of {} enemies fit on the {} free cells from index {}", count,
                 numberOfEnemiestoSpawn, cells.size(), spawnEnemyFrom);

  // Distinct cells, never among the first spawnEnemyFrom (the list runs column by
  // column, so those are the grid's first columns, kept clear of enemies).
  engine::Random& random = GetScene().GetRandom();
  chosenCells.clear();
  for (int i = 0; i < count; ++i) {
    int cell = 0;
    do {
      cell = random.Range(spawnEnemyFrom, static_cast<int>(cells.size()));
    } while (std::find(chosenCells.begin(), chosenCells.end(), cell) != chosenCells.end());
    chosenCells.push_back(cell);
  }
  for (int i = 0; i < count; ++i) {
    const engine::Vec3 cell = cells[static_cast<std::size_t>(chosenCells[static_cast<std::size_t>(i)])];
    engine::GameObject& enemy = *spawnedEnemies[static_cast<std::size_t>(i)];
    enemy.GetTransform().SetPosition({cell.x, elevatedHeightY, cell.z});
    enemy.SetActive(true);
  }
  if (EventManager* bus = EventManager::GetEventManager()) bus->FireEvent(EnemiesSpawned{});
}

}  // namespace game
