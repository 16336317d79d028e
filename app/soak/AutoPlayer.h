#pragma once
// A simple bot that plays the game through its input, for soak tests, benchmarks
// and watching the game play itself (--autoplay). It starts a run once a world is
// on show (pressing the home screen's start button), steers the animal with the arrow
// keys along a shortest way over free cells (round the towers) to the nearest
// collectable, keeps clear of enemies now and then, and starts a new run after each
// game over. After the first run, between runs (at game over, and at home from there)
// it now and then wanders through the menus as a player would, by pressing their
// buttons, swiping and paging: the worlds, the quality settings, about, the notices,
// the achievements with an upload and the leaderboard, the game over screen's
// screenshot and its dialog. In some runs it takes a screenshot in play, and shares or
// deletes it from the screenshot bar. Every choice comes from the scene's random
// source, drawn only at the stops after a game over, so a seed replays it and a seed's
// first run is plain play.

#include <cstdint>
#include <deque>
#include <string>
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

  // One thing the bot does on its way through the menus.
  enum class Act : std::uint8_t { Press, SwipeLeft, SwipeRight, KeyUp, KeyDown };
  struct Step {
    Act act = Act::Press;
    std::string handler;    // the button's handler name, for Press
    int screen = -1;        // waits for this screen to be the current one (-1: any)
    double pause = 1.0;     // game seconds to look before the next step
    bool optional = false;  // skipped when it cannot be done in time, not a stuck menu
  };
  // What to do at a stop between runs, drawn when the stop begins.
  void PlanStop();
  // The steps of one tour, from home or game over.
  void PlanTour(int kind, int from);
  void Wander(double now);
  // Off any screen but home and game over (a tour given up, an unexpected turn): the
  // first back or home button on show, as a lost player would.
  void FindWayBack(double now);
  void TakeScreenshotInPlay(double now);

  std::deque<Step> tour;
  std::vector<int> deck;  // the tours still to come before all are dealt again
  bool stopPlanned = false;
  int bareStops = 0;  // stops in a row without a tour
  double stepAt = 0;
  int lastScreen = -1;
  double screenSince = 0;  // when the current screen came
  double stepSince = -1;
  double nextWayBackAt = 0;
  bool afterFirstRun = false;
  double shotDelay = -1;     // game seconds into the next run for a screenshot (-1: none)
  double shotAt = -1;        // when to take a screenshot in this run (-1: none)
  bool shotPending = false;  // a screenshot from play waits on the bar
  bool touchPending = false;
  engine::Vec2 touchEnd;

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
