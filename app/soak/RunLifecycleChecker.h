#pragma once
// Watches the run's lifecycle for soak tests (--check-invariants): from the end of a
// run (game over, going home) until the next run starts, no enemy hit, no revival, no
// spawn and no special collectable on show; and never two screens on show at once. A
// broken rule is one error line "Invariant broken: ..." in the log. The scene assembly
// builds it right after the buses, so that it hears every record before anyone answers
// it and so sees records in the order they were fired, not in the order their answers
// nest.

#include <string_view>
#include <vector>

#include "engine/runtime/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class ContinuePlaying;
class EnemyHit;
class GameOverUI;
class GoToHome;
class SpawnPlayer;
class StartGameOrLoadGame;

class PlayerSpawner;
class UIManager;
}  // namespace game

namespace app {

class RunLifecycleChecker final : public engine::Component {
 public:
  // Set by the scene assembly once they exist; until then their checks are skipped.
  const game::PlayerSpawner* spawner = nullptr;
  const game::UIManager* screens = nullptr;
  // The pools of the timed special collectables, one per kind.
  std::vector<const std::vector<engine::GameObject*>*> specialPools;

  void OnEnable() override;
  // The animal and the screens as each frame leaves them.
  void LateUpdate() override;

  void OnRunStarts(const game::StartGameOrLoadGame& record);
  void OnGameOver(const game::GameOverUI& record);
  void OnGoToHome(const game::GoToHome& record);
  void OnEnemyHit(const game::EnemyHit& record);
  void OnContinuePlaying(const game::ContinuePlaying& record);
  void OnSpawnPlayer(const game::SpawnPlayer& record);

  [[nodiscard]] bool IsRunInPlay() const noexcept { return isRunInPlay; }

 private:
  void AfterTheRun(std::string_view what) const;

  // No run before the first start: the home screen shows a world without an animal.
  bool isRunInPlay = false;
  bool isAlreadyRegistered = false;
  // A state that lasts is reported once, when it begins.
  bool isAnimalReported = false;
  bool isSpecialReported = false;
  bool isScreensReported = false;
};

}  // namespace app
