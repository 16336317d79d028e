#pragma once
// A simple bot that plays the game through its input, for soak tests, benchmarks
// and watching the game play itself (--autoplay). It starts a run once a world is
// on show (firing StartGameOrLoadGame, as the home screen's start button does),
// steers the animal with the arrow keys along a shortest way over free cells (round
// the towers) to the nearest collectable, keeps clear of enemies now and then, and
// starts a new run after each game over.

#include <vector>

#include "engine/platform/Input.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {
class GameObject;
}

namespace game {

class GameOverUI;
class PlatFormType;
class StartOrLoadGameFromGameManager;

class PlayerMovement;
class PlayerSpawner;
class WorldGeneratorScript;
}  // namespace game

namespace app {

class AutoPlayer final : public engine::Component {
 public:
  // Where the bot finds the actors: the spawners' pools and the player.
  struct Sources {
    game::PlayerSpawner* player = nullptr;
    std::vector<const std::vector<engine::GameObject*>*> collectables;  // pools of every kind
    const std::vector<engine::GameObject*>* enemies = nullptr;
    const int* health = nullptr;                       // the run's health, from the shared UI state
    const game::WorldGeneratorScript* grid = nullptr;  // the cells and which of them hold towers
  };

  AutoPlayer(engine::Input& input, Sources sources) : input(input), sources(std::move(sources)) {}

  void OnEnable() override;
  void Update() override;

  void OnPlatFormType(const game::PlatFormType& record);
  void OnGameOver(const game::GameOverUI& record);
  void OnStarted(const game::StartOrLoadGameFromGameManager& record);

 private:
  struct Cell {
    int column = -1;
    int row = -1;
  };

  void Steer(engine::GameObject& player, bool decide);
  // The first way of a shortest walk over free cells from the animal's cell to the
  // nearest collectable, or -1 when none can be reached.
  [[nodiscard]] int WayToNearestCollectable(engine::Vec3 from);
  [[nodiscard]] Cell CellAt(engine::Vec3 position) const;
  [[nodiscard]] bool Free(Cell c) const;
  [[nodiscard]] bool Dangerous(engine::Vec3 from, int direction) const;
  void Turn(const game::PlayerMovement& movement, int way);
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
  double lastPressAt = -1;
  bool careless = true;
  std::vector<char> blocked;  // per cell, column by column: a tower stands on it
  std::vector<int> distance;  // per cell: steps from the animal's cell, -1 unreached
  std::vector<int> firstWay;  // per cell: the first way of a shortest walk to it
  std::vector<int> frontier;
  engine::Vec3 lastPosition;
  bool releasePending = false;
  engine::Key pressed = engine::Key::Up;
};

}  // namespace app
