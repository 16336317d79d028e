#pragma once
// Watches rules that must hold whatever happens, for soak tests
// (--check-invariants): health never above its maximum, one player animal at most,
// no two enemies of a build on one cell, every hand-out of free cells carrying all
// of them, every object at a finite position. A broken rule is one error line "Invariant broken: ..." in the
// log.

#include "engine/runtime/Component.h"
#include "game/core/GameEvents.h"

namespace game {
class EnemySpawner;
class GameManager;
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

  void OnHealth(const game::UpdateHealth& record);
  void OnEnemiesSpawned(const game::EnemiesSpawned& record);
  void OnCarrots(const game::ReadyToSpawnCarrots& record);

 private:
  void CheckPositionsFinite();

  const game::GameManager& run;
  const game::EnemySpawner& enemies;
  const game::WorldGeneratorScript& generator;
  bool isAlreadyRegistered = false;
  double nextPlayerCount = 0;
};

}  // namespace app
