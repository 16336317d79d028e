#pragma once
// The rules and the lifecycle of a run: score, combo, health, area number, the
// target score of the area, the worlds and widths the run has unlocked; start-up
// from disk, new game, continue, save to play later, game over, reset, going
// home. One lives in the game scene. It reacts only to records on the two buses
// and answers with records; it never builds worlds itself.

#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Routine.h"
#include "game/core/records/UnlockedWorldsTable.h"
#include "game/core/util/OrderedMap.h"
#include "game/core/util/SaturatingMath.h"
#include "game/persistence/PlayLaterData.h"

namespace game {

class AllMainObjectsAreReady;
class BackFromPreview;
class Collectable2Collected;
class Collectable3Collected;
class Collectable4Collected;
class Collectable5Collected;
class CollectableCollected;
class EnemyHit;
class GoToHome;
class NewUnlockedLevelAsPerScore;
class PlatFormType;
class ReadyToReGenerateWorld;
class SaveCurrentProgress;
class StartGameOrLoadGame;
class UpdateScoreAndLevelDataComingFromServer;

class EventManager;
class UIEventManager;

// Per world id, per grid width, the area completions counted toward unlocking it.
using TargetScoreTable = OrderedMap<std::string, OrderedMap<int, int>>;

class GameManager final : public engine::Component {
 public:
  // Editor-set values (data/tunables.toml, table GameManager).
  int initialhealth = 3;            // health at the start of a run
  int maxHealth = 5;                // cap for healing, and the health bar's full value
  int bonusForSpecial3 = 6;         // seconds of invulnerability from a kind-4 collectable
  float comboPeriod = 1.2f;         // seconds a combo waits for the next collect
  int defaultGridX = 6;             // width given to a newly unlocked world
  bool erasePlayLaterData = false;  // delete the saved game when the scene starts
  bool eraseScoreData = false;      // delete the best score (and what was uploaded) when the scene starts

  void OnEnable() override;
  // Also registers the two handlers that rebuild the world on show (going home,
  // leaving the worlds preview): on the first frame, after every screen, so that the
  // screen shell has left the game screen and the world manager has gone back to
  // previews before that build runs.
  void Start() override;

  // Handlers, one per record heard.
  void CalculateScore1(const CollectableCollected& record);
  void CalculateScore2(const Collectable2Collected& record);
  void CalculateScore3(const Collectable3Collected& record);
  void CalculateScore4(const Collectable4Collected& record);
  void CalculateScore5(const Collectable5Collected& record);
  void PlayerHitByEnemy(const EnemyHit& record);
  void GeneratedPlatformType(const PlatFormType& record);
  void UpdateUnlockedWorldList(const NewUnlockedLevelAsPerScore& record);
  void OnReadyToReGenerateWorld(const ReadyToReGenerateWorld& record);
  void SaveValuesToDisk(const SaveCurrentProgress& record);
  void OrderToBuildWorld(const AllMainObjectsAreReady& record);
  void UserGoingToHome(const GoToHome& record);
  void OnBackFromPreview(const BackFromPreview& record);
  void GameLoadedWithPlayLaterData(const StartGameOrLoadGame& record);
  void OnScoreAndLevelFromServer(const UpdateScoreAndLevelDataComingFromServer& record);

  // Run state, for the screens' tests and tools; only the handlers change it.
  [[nodiscard]] int CurrentScore() const noexcept { return currentScore; }
  [[nodiscard]] int BonusScore() const noexcept { return bonusScore; }
  [[nodiscard]] int TotalScore() const noexcept { return SaturatingAdd(currentScore, bonusScore); }
  [[nodiscard]] int CurrentLevel() const noexcept { return currentLevel; }
  [[nodiscard]] int Health() const noexcept { return health; }
  [[nodiscard]] int GridX() const noexcept { return gridX; }
  [[nodiscard]] const std::string& WorldID() const noexcept { return worldID; }
  [[nodiscard]] int NextTargetScore() const noexcept { return nextTargetScore; }
  [[nodiscard]] int FillScore() const noexcept { return fillScore; }
  [[nodiscard]] int ScoreAddedToNextTarget() const noexcept { return scoreAddedToNextTarget; }
  [[nodiscard]] int ComboScore() const noexcept { return comboScore; }
  [[nodiscard]] const UnlockedWorldsTable& UnlockedWorldsAndGridX() const noexcept {
    return unlockedWorldsAndGridX;
  }
  [[nodiscard]] const TargetScoreTable& TargetScoreReachedPerGrid() const noexcept {
    return targetScoreReachedPerGrid;
  }

  // The counters a world starts with. Width 8 starts at 1, so completing areas of
  // width 6 (which need exactly 1) never unlocks 8 through the counter: 8 and 10
  // come with every world from the start.
  [[nodiscard]] static OrderedMap<int, int> StartingCounters();
  // Rounds to 2 decimals, halves to even, as the bars' fill amounts are shown.
  [[nodiscard]] static float RoundTo2(float value) noexcept;

 private:
  // Rules.
  [[nodiscard]] int GetNextTargetScore();
  void RecordComboScore(engine::Vec3 position);
  engine::Routine ComboTimer();
  [[nodiscard]] bool IsTargetScoreAchieved();
  void IsGridBeaten();
  void UpdateOnGoingWorldAndGridX(const std::string& id, int width);
  void InitializeData();
  void UpdateWidgetsWithNewValues();
  void PublishScoreFill();
  void EnsureWorld(const std::string& id);
  // Lifecycle.
  void StepsBeforeBuildAWorldWithDiskData();
  void SetValuesFromDisk(bool load);
  void ResetValues(bool isGameOver);
  void GoingHome();
  // Stops a combo still counting without paying it.
  void DropCombo();
  void SaveScore();
  [[nodiscard]] bool CheckWhetherNewWorldUnlockedOrNot() const;
  void LoadFromDiskAndBuild();
  void ShowMessage(std::string text);

  EventManager* eventManager = nullptr;
  UIEventManager* uiEventManager = nullptr;
  bool isAlreadyRegistered = false;

  int currentScore = 0;
  int bonusScore = 0;
  int currentLevel = 1;
  int gridX = 6;
  std::string worldID = "x1";
  UnlockedWorldsTable unlockedWorldsAndGridX;
  TargetScoreTable targetScoreReachedPerGrid;
  int nextTargetScore = 0;
  int fillScore = 0;
  int scoreAddedToNextTarget = 0;
  int health = 3;
  int comboScore = 0;
  engine::RoutineHandle comboTimer;
  int currentBestScore = 0;
  int currentBestLevel = 0;

  std::optional<PlayLaterData> playLaterData;
  bool isLoadGame = true;
  // From a game over or a return home until the next start: hits are not counted.
  bool isRunEnded = false;
  std::vector<int> worldScoreList;
};

}  // namespace game
