#pragma once
// Makes the roaming enemies of each build: how many (more on wider grids), which
// kinds (the world's enemy templates), and on which free cells they start. Enemies
// live for one build: made inactive when a build starts, placed and activated once
// the free cells are known, destroyed when the next build is ordered. One in the
// game scene; it owns the enemies of the current build.

#include <vector>

#include "engine/runtime/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class PlatFormType;
class ReadyToReGenerateWorld;
class ReadyToSpawnEnemies;

class EnemySpawner final : public engine::Component {
 public:
  // Editor-set (data/tunables.toml, table EnemySpawner).
  int spawnEnemyFrom = 0;          // first index of the free-cell list enemies may start on
  float elevatedHeightY = 1.35f;   // world height at which enemies are placed
  int numberOfEnemiestoSpawn = 4;  // enemies of the current build
  std::vector<engine::GameObject*> spawnedEnemies;
  // Divisors of the grid width; reset on every activation, whatever the scene held.
  std::vector<float> enemyConcentrationList;

  void OnEnable() override;

  void DestroyEnemies(const ReadyToReGenerateWorld& record);
  void PreGenerateEnemies(const PlatFormType& record);
  void ReadyToSpawnEnemies(const game::ReadyToSpawnEnemies& record);

  // Enemies for a grid of `gridX` columns and a divisor: the quotient in single
  // precision, truncated (18 / 1.2 is 14.999999 there, so 14).
  [[nodiscard]] static int EnemyCount(int gridX, float divisor) noexcept;

 private:
  std::vector<int> chosenCells;  // indices into the free-cell list, reused by every build
  bool isAlreadyRegistered = false;
};

}  // namespace game
