#pragma once
// Watches rules that must hold whatever happens, for soak tests
// (--check-invariants): health never above its maximum, one player animal at most,
// no two enemies of a build on one cell, every hand-out of free cells carrying all
// of them, no animal or enemy on a cell that holds a tower, no special collectable on
// show off the free cells of the build, every object at a finite position. A broken
// rule is one error line "Invariant broken: ..." in the log.

#include <vector>

#include "engine/runtime/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class EnemiesSpawned;
class ReadyToSpawnCarrots;
class UpdateHealth;

class EnemySpawner;
class GameManager;
class PlayerSpawner;
class WorldGeneratorScript;
}  // namespace game

namespace app {

class InvariantChecker final : public engine::Component {
 public:
  InvariantChecker(const game::GameManager& run, const game::EnemySpawner& enemies,
                   const game::WorldGeneratorScript& generator)
      : run(run), enemies(enemies), generator(generator) {}

  void OnEnable() override;
  void LateUpdate() override;

  // Where the animal is found for the tower check; without it only enemies are watched.
  const game::PlayerSpawner* playerSpawner = nullptr;
  // The pools of the timed special collectables, one per kind.
  std::vector<const std::vector<engine::GameObject*>*> specialPools;

  void OnHealth(const game::UpdateHealth& record);
  void OnEnemiesSpawned(const game::EnemiesSpawned& record);
  void OnCarrots(const game::ReadyToSpawnCarrots& record);

 private:
  void CheckActorsOffTowers();
  void CheckSpecialsOnFreeCells();
  void CheckPositionsFinite();

  const game::GameManager& run;
  const game::EnemySpawner& enemies;
  const game::WorldGeneratorScript& generator;
  bool isAlreadyRegistered = false;
  double nextPlayerCount = 0;
  bool towerCellReported = false;  // once a build: an actor stuck in a tower would flood the log
  bool strayReported = false;      // once a build, likewise
};

}  // namespace app
