#pragma once
// A simple bot that plays the game through its input, for soak tests, benchmarks
// and watching the game play itself (--autoplay). It starts a run once a world is
// on show (firing StartGameOrLoadGame, as the home screen's start button does),
// steers the animal with the arrow keys toward the nearest collectable while
// keeping clear of enemies, and starts a new run after each game over.

#include <vector>

#include "engine/platform/Input.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "game/core/GameEvents.h"
#include "game/core/UIEvents.h"

namespace engine {
class GameObject;
}

namespace game {
class PlayerSpawner;
}

namespace app {

class AutoPlayer final : public engine::Component {
 public:
  // Where the bot finds the actors: the spawners' pools and the player.
  struct Sources {
    game::PlayerSpawner* player = nullptr;
    std::vector<const std::vector<engine::GameObject*>*> collectables;  // pools of every kind
    const std::vector<engine::GameObject*>* enemies = nullptr;
    const int* health = nullptr;  // the run's health, from the shared UI state
  };

  AutoPlayer(engine::Input& input, Sources sources) : input(input), sources(std::move(sources)) {}

  void OnEnable() override;
  void Update() override;

  void OnPlatFormType(const game::PlatFormType& record);
  void OnGameOver(const game::GameOverUI& record);
  void OnStarted(const game::StartOrLoadGameFromGameManager& record);

 private:
  void Steer(engine::GameObject& player);
  [[nodiscard]] bool Dangerous(engine::Vec3 from, int direction) const;
  void Press(engine::Key key);
  void StartRun();

  engine::Input& input;
  Sources sources;
  bool isAlreadyRegistered = false;
  bool worldOnShow = false;
  bool inRun = false;
  bool afterGameOver = false;
  double nextStartAt = 0;
  double nextDecisionAt = 0;
  double lastMoveAt = 0;
  engine::Vec3 lastPosition;
  bool releasePending = false;
  engine::Key pressed = engine::Key::Up;
};

}  // namespace app
