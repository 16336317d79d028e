#pragma once
// Watches the rules of the menu screens for soak tests (--check-invariants), as each
// frame leaves the scene: some screen is on show (none only for a moment, between
// two); a loading dialog never outstays its way-out time (plus a margin); no screen
// stays up without a way out (a clickable button) unless it is the loading dialog,
// whose timer is its way out; the notices screen asking for a forced update has no way
// back but must offer the way out of the game (its quit button); enemies stand still
// while a podium screen (About, Leaderboard) is up; the animal stands still while any
// screen other than the game screen is up; at most one screenshot file in the data
// folder, and none empty; no screen is opened over itself (it would start again from
// its beginning, a leaderboard back on its first page). A broken rule is one error line
// "Invariant broken: ..." in the log, once for each time it begins to break (each time,
// for a screen opened over itself). The first time each screen is on show is an info
// line "Screen N on show" (soak tests check that every screen was visited).

#include <bitset>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace game {
class DialogScreenSript;
class EnemySpawner;
class UIManager;
}  // namespace game

namespace app {

class ScreenRulesChecker final : public engine::Component {
 public:
  // Extra game seconds a loading dialog may stay past its own way-out time.
  static constexpr double kWayOutMargin = 2.0;
  // Game seconds a screen may show no clickable button (its entry grows them from
  // nothing, a pressed button hides itself while its answer is awaited).
  static constexpr double kNoWayOutGrace = 8.0;
  // Game seconds with no screen on show at all.
  static constexpr double kNoScreenGrace = 1.0;

  // The animal on the field (null: none); the data folder, where screenshots are kept.
  using AnimalFinder = std::function<const engine::GameObject*()>;

  ScreenRulesChecker(const game::UIManager& screens, const game::DialogScreenSript* dialog,
                     const game::EnemySpawner& enemies, AnimalFinder animal, std::filesystem::path dataFolder)
      : screens(screens),
        dialog(dialog),
        enemies(enemies),
        animal(std::move(animal)),
        dataFolder(std::move(dataFolder)) {}

  void LateUpdate() override;

 private:
  void CheckSomeScreen(double now, bool anyShown);
  void CheckLoadingDialog(double now, bool loadingShown);
  void CheckWayOut(double now, int shownId, const engine::GameObject* shown, bool loadingShown);
  void CheckEnemiesStill(bool podiumUp);
  void CheckAnimalStill(bool menuUp);
  void CheckScreenshotFiles(double now);
  void CheckNotReopened();
  // A clickable button under root; with a handler, one that calls it.
  [[nodiscard]] bool HasClickableButton(const engine::GameObject& root, std::string_view handler = {});

  const game::UIManager& screens;
  const game::DialogScreenSript* dialog;
  const game::EnemySpawner& enemies;
  AnimalFinder animal;
  std::filesystem::path dataFolder;

  std::bitset<32> visited;
  double noScreenSince = -1;
  bool noScreenReported = false;
  double loadingSince = -1;  // game time the loading dialog came up, -1 while it is not up
  bool loadingReported = false;
  int wayOutScreen = -1;  // the screen whose lack of a way out is being timed
  double noWayOutSince = -1;
  bool wayOutReported = false;
  std::vector<engine::Button*> buttons;  // the shown screen's, gathered again each frame, kept for its room
  std::vector<engine::Vec3> enemyPositions;  // last frame's, while a podium screen is up
  bool enemiesReported = false;
  bool hasAnimalPosition = false;
  engine::Vec3 animalPosition;
  bool animalReported = false;
  double nextFileCount = 0;
  bool filesReported = false;
  bool emptyReported = false;
  std::size_t stackSeen = 0;  // the screen stack's length last frame
};

}  // namespace app
