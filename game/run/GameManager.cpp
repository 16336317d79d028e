#include "game/run/GameManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "game/core/bus/EventManager.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/records/GameEventsCollectables.h"
#include "game/core/records/GameEventsPlayer.h"
#include "game/core/records/GameEventsScore.h"
#include "game/core/records/GameEventsServices.h"
#include "game/core/records/GameEventsWorld.h"
#include "game/core/records/UIEventsLeaderboards.h"
#include "game/core/records/UIEventsRun.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/records/WorldData.h"
#include "game/core/state/CollectableNextAppearanceData.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/core/util/SaturatingMath.h"
#include "game/persistence/DataManager.h"
#include "game/world/WorldDetails.h"

namespace game {

namespace {

// Area completion at a width counts toward unlocking a wider one.
struct UnlockRule {
  int playedWidth;
  int countsToward;
  int completionsNeeded;
};
// For example, {10, 12, 2} means that two areas completed at width 10 unlock width 12 in the same
// world. Width 20 has no entry, so completing it unlocks nothing.
constexpr UnlockRule kUnlockRules[] = {{6, 8, 1},   {8, 10, 1},  {10, 12, 2},
                                       {12, 16, 3}, {16, 18, 5}, {18, 20, 10}};

// Given to the world a run starts with and to one built before it was listed. A world opened by
// score gets only defaultGridX instead.
const std::vector<int> kFirstWidths = {6, 8, 10};

}  // namespace

// The keys are the countsToward widths of kUnlockRules, so a new rule for another width needs an
// entry here too.
OrderedMap<int, int> GameManager::StartingCounters() {
  return {{8, 1}, {10, 0}, {12, 0}, {16, 0}, {18, 0}, {20, 0}};
}

float GameManager::RoundTo2(float value) noexcept {
  // On the float's exact value, widened, as a double rounding would see it: 0.125
  // gives 0.12 and 0.375 gives 0.38. nearbyint rounds halves to even.
  const double scaled = static_cast<double>(value) * 100.0;
  // A health of 2 out of 3 gives about 66.67, which rounds to 67 and returns 0.67.
  return static_cast<float>(std::nearbyint(scaled) / 100.0);
}

void GameManager::OnEnable() {
  // Registered once, on the first activation, and kept for the app's lifetime.
  if (isAlreadyRegistered) return;
  // Raised before the buses are checked, so a later activation does not try again when one was
  // missing.
  isAlreadyRegistered = true;
  eventManager = EventManager::GetEventManager();
  uiEventManager = UIEventManager::GetUIEventManager();
  if (!eventManager || !uiEventManager) {
    spdlog::error("GameManager needs both event buses in the scene; the run will not start");
    return;
  }
  eventManager->RegisterListener<&GameManager::GeneratedPlatformType>(this);
  eventManager->RegisterListener<&GameManager::PlayerHitByEnemy>(this);
  eventManager->RegisterListener<&GameManager::CalculateScore1>(this);
  eventManager->RegisterListener<&GameManager::CalculateScore2>(this);
  eventManager->RegisterListener<&GameManager::CalculateScore3>(this);
  eventManager->RegisterListener<&GameManager::CalculateScore4>(this);
  eventManager->RegisterListener<&GameManager::CalculateScore5>(this);
  eventManager->RegisterListener<&GameManager::SaveValuesToDisk>(this);
  eventManager->RegisterListener<&GameManager::OrderToBuildWorld>(this);
  eventManager->RegisterListener<&GameManager::UpdateUnlockedWorldList>(this);
  uiEventManager->RegisterListener<&GameManager::GameLoadedWithPlayLaterData>(this);
  uiEventManager->RegisterListener<&GameManager::OnScoreAndLevelFromServer>(this);
  eventManager->RegisterListener<&GameManager::OnReadyToReGenerateWorld>(this);

  // A null pointer deletes the file. Both deletions come before the first load, which waits for
  // AllMainObjectsAreReady, so that load finds nothing.
  if (erasePlayLaterData) DataManager::SavePlayLaterDataToDisk(nullptr);
  if (eraseScoreData) DataManager::SaveDataToDisk(nullptr);
  // Draws a first target and fills both tables, so the run state is usable even before the disk
  // has been read.
  InitializeData();
  UiUpdatedStaticValues::maxHealth = maxHealth;
  UiUpdatedStaticValues::currentHealth = initialhealth;
}

void GameManager::Start() {
  // Kept for CheckWhetherNewWorldUnlockedOrNot, which looks for score marks passed at game over.
  worldScoreList.assign(Constants::WorldDetails::scoreList.begin(), Constants::WorldDetails::scoreList.end());
  // Heard after the screen shell: built while the game screen still showed, the world
  // on show would be announced with an "Area N" caption over the home screen.
  if (!eventManager || !uiEventManager) return;
  uiEventManager->RegisterListener<&GameManager::UserGoingToHome>(this);
  uiEventManager->RegisterListener<&GameManager::OnBackFromPreview>(this);
}

// ---- Rules ----------------------------------------------------------------

int GameManager::GetNextTargetScore() {
  // The three target values move together: fillScore counts normal points since the draw,
  // scoreAddedToNextTarget is the distance drawn, and the returned target is their end point. With
  // 10 points and a draw of 9, the target is 19 and the bar fills in ninths.
  fillScore = 0;
  // The width in force when the target is drawn: at an area's completion, the
  // width of the area just completed (the wider grid is built later).
  int lo = 20, hi = 29;
  if (gridX == 6) {
    lo = 8, hi = 11;
  } else if (gridX == 8 || gridX == 10) {
    lo = 12, hi = 15;
  } else if (gridX == 16) {
    lo = 12, hi = 17;
  } else if (gridX == 18) {
    lo = 15, hi = 21;
  }
  scoreAddedToNextTarget = GetScene().GetRandom().Range(lo, hi);
  // Built on currentScore alone: bonus points raise the total but never bring an area's end
  // nearer.
  return SaturatingAdd(currentScore, scoreAddedToNextTarget);
}

void GameManager::CalculateScore1(const CollectableCollected& record) {
  const int f = fillScore;
  const int t = scoreAddedToNextTarget;
  currentScore = SaturatingAdd(currentScore, 1);
  fillScore = SaturatingAdd(fillScore, 1);
  RecordComboScore(record.position);
  const bool done = IsTargetScoreAchieved();
  eventManager->FireEvent(
      UpdateScore{.score = TotalScore(),
                  .normalScore = done ? 0 : currentScore,
                  .bonusScore = bonusScore,
                  .fillAmount = RoundTo2(static_cast<float>(SaturatingAdd(f, 1)) / static_cast<float>(t))});
  eventManager->FireEvent(DeactivateCollectedNormalCollectable{.obj = record.obj});
  PublishScoreFill();
}

// Pays bonus points only, so neither fillScore nor the target check is involved. The fixed 5
// points are shown apart from the combo, which RecordComboScore then starts or extends.
void GameManager::CalculateScore2(const Collectable2Collected& record) {
  bonusScore = SaturatingAdd(bonusScore, 5);
  eventManager->FireEvent(UpdateScore{.score = TotalScore()});
  eventManager->FireEvent(SetComboScoreToUI{.comboScore = 5, .type = 2, .pos = record.position});
  RecordComboScore(record.position);
}

void GameManager::CalculateScore3(const Collectable3Collected& record) {
  bonusScore = SaturatingAdd(bonusScore, 10);
  eventManager->FireEvent(UpdateScore{.score = TotalScore()});
  eventManager->FireEvent(SetComboScoreToUI{.comboScore = 10, .type = 3, .pos = record.position});
  RecordComboScore(record.position);
}

void GameManager::CalculateScore4(const Collectable4Collected&) {
  // Protection only: no score and no part in a combo.
  eventManager->FireEvent(EnableInvulnerablility{.durationOfEffect = bonusForSpecial3});
}

// A heal neither starts nor extends a combo, as RecordComboScore is not called. Going from 3 to 4
// health with a maximum of 5 sends a fill of 0.8.
void GameManager::CalculateScore5(const Collectable5Collected& record) {
  if (health < maxHealth) {
    health += 1;
    UiUpdatedStaticValues::currentHealth = health;
    eventManager->FireEvent(
        UpdateHealth{.health = health,
                     .fillAmount = RoundTo2(static_cast<float>(health) / static_cast<float>(maxHealth))});
  } else {
    // At full health the heal becomes bonus points; the widget still shows "+1 Hp".
    bonusScore = SaturatingAdd(bonusScore, GetScene().GetRandom().Range(25, 50));
    eventManager->FireEvent(UpdateScore{.score = TotalScore()});
  }
  eventManager->FireEvent(SetComboScoreToUI{.comboScore = 1, .type = 5, .pos = record.position});
}

// The first collect only starts the wait; each further one within comboPeriod adds 5 and starts
// the wait again. Three quick collects show 5, then 10, and ComboTimer pays 10 bonus points once
// the chain ends.
void GameManager::RecordComboScore(engine::Vec3 position) {
  // A handle alone does not prove that the wait is still going, so both are tested.
  if (comboTimer && GetScene().Routines().IsRunning(comboTimer)) {
    comboScore = SaturatingAdd(comboScore, 5);
    eventManager->FireEvent(SetComboScoreToUI{.comboScore = comboScore, .type = 0, .pos = position});
    // The old wait must end before a new one starts, or it would pay out and clear comboScore in
    // the middle of the chain.
    StopCoroutine(comboTimer);
  }
  comboTimer = StartCoroutine(ComboTimer());
}

// Reaches its payout only if no further collect stops it during the wait. The amount is paid once,
// at the end of the chain, not at each collect.
engine::Routine GameManager::ComboTimer() {
  co_await engine::WaitForSeconds{comboPeriod};
  // The end of a run (game over, going home) stops this: a chain still counting then
  // belongs to the run that ended and must not pay into the next one.
  comboTimer = {};
  bonusScore = SaturatingAdd(bonusScore, comboScore);
  // A lone collect leaves comboScore at 0, so no score record is sent for it.
  if (comboScore > 0) {
    eventManager->FireEvent(UpdateScoreUI{
        .score = TotalScore(), .normalScore = currentScore, .bonusScore = bonusScore, .fillAmount = -1});
  }
  comboScore = 0;
}

bool GameManager::IsTargetScoreAchieved() {
  if (currentScore < nextTargetScore) return false;
  // A target stopped at the top of the int range is reached by a score pinned there
  // at every carrot; there the area's own count of points decides.
  if (nextTargetScore == std::numeric_limits<int>::max() && fillScore < scoreAddedToNextTarget) return false;
  IsGridBeaten();
  nextTargetScore = GetNextTargetScore();
  return true;
}

void GameManager::IsGridBeaten() {
  const auto rule = std::find_if(std::begin(kUnlockRules), std::end(kUnlockRules),
                                 [&](const UnlockRule& r) { return r.playedWidth == gridX; });
  if (rule != std::end(kUnlockRules)) {
    EnsureWorld(worldID);
    int& count = targetScoreReachedPerGrid[worldID][rule->countsToward];
    count = SaturatingAdd(count, 1);
    // Exactly: a counter that starts past the mark (width 8's) never unlocks.
    if (count == rule->completionsNeeded) {
      auto& widths = unlockedWorldsAndGridX[worldID];
      if (std::find(widths.begin(), widths.end(), rule->countsToward) == widths.end())
        widths.push_back(rule->countsToward);
    }
  }
  eventManager->FireEvent(TargetScoreIsAchieved{.currentScore = TotalScore(),
                                                .highScore = currentBestScore,
                                                .unlockedWorldsAndGridX = &unlockedWorldsAndGridX});
  currentLevel = SaturatingAdd(currentLevel, 1);
  eventManager->FireEvent(UpdateLevel{.level = currentLevel});
}

void GameManager::PlayerHitByEnemy(const EnemyHit&) {
  // A run that has ended takes no more hits: a late one would cost the next run's
  // health and bring the animal back behind the game over or home screen.
  if (isRunEnded) return;
  health -= 1;
  UiUpdatedStaticValues::currentHealth = health;
  UiUpdatedStaticValues::attempts += 1;
  if (health <= 0) {
    isRunEnded = true;
    DropCombo();
    eventManager->FireEvent(UpdateHealth{.health = 0, .fillAmount = 0});
    SaveScore();
    ResetValues(true);
    return;
  }
  eventManager->FireEvent(UpdateHealth{
      .health = health, .fillAmount = RoundTo2(static_cast<float>(health) / static_cast<float>(maxHealth))});
  eventManager->FireEvent(ContinuePlaying{});
}

void GameManager::GeneratedPlatformType(const PlatFormType& record) { gridX = record.platFormTypeGridX; }

void GameManager::EnsureWorld(const std::string& id) {
  // Existing counters are left alone, so calling this for a known world costs no progress.
  if (!targetScoreReachedPerGrid.contains(id)) targetScoreReachedPerGrid[id] = StartingCounters();
}

void GameManager::UpdateUnlockedWorldList(const NewUnlockedLevelAsPerScore& record) {
  for (const std::string& id : record.unlockedWorldIDs) {
    // Worlds the run already holds keep their widths and counters, so the same list can arrive
    // repeatedly without harm.
    if (unlockedWorldsAndGridX.contains(id)) continue;
    unlockedWorldsAndGridX[id] = {defaultGridX};
    EnsureWorld(id);
  }
}

void GameManager::OnReadyToReGenerateWorld(const ReadyToReGenerateWorld& record) {
  if (!record.worldData) {
    spdlog::warn("A world build was ordered without a world; the run keeps world {}", worldID);
    return;
  }
  UpdateOnGoingWorldAndGridX(record.worldData->worldID, record.eligibleGridX);
}

// The only place where worldID changes, so a world becomes the current one when its build is
// ordered. A width built in a known world is counted as unlocked there, whatever its counter says.
void GameManager::UpdateOnGoingWorldAndGridX(const std::string& id, int width) {
  gridX = width;
  worldID = id;
  if (auto it = unlockedWorldsAndGridX.find(id); it != unlockedWorldsAndGridX.end()) {
    if (std::find(it->second.begin(), it->second.end(), width) == it->second.end())
      it->second.push_back(width);
  } else {
    // A world met for the first time gets the first widths, not the one built.
    unlockedWorldsAndGridX[id] = kFirstWidths;
  }
  EnsureWorld(id);
}

// Rebuilds the tables for the current world alone. It leaves bonusScore and gridX as they are, so
// ResetValues sets those itself.
void GameManager::InitializeData() {
  unlockedWorldsAndGridX.clear();
  unlockedWorldsAndGridX[worldID] = kFirstWidths;
  targetScoreReachedPerGrid.clear();
  targetScoreReachedPerGrid[worldID] = StartingCounters();
  currentLevel = 1;
  currentScore = 0;
  // Must follow the zeroing of currentScore, which the target is added to, and relies on gridX
  // being set already, since the width picks the range.
  nextTargetScore = GetNextTargetScore();
  health = initialhealth;
  UiUpdatedStaticValues::currentHealth = initialhealth;
}

void GameManager::PublishScoreFill() {
  // What the score bar fills to when it slides in with the game screen.
  UiUpdatedStaticValues::scoreFill =
      scoreAddedToNextTarget > 0
          ? RoundTo2(static_cast<float>(fillScore) / static_cast<float>(scoreAddedToNextTarget))
          : 0;
}

void GameManager::UpdateWidgetsWithNewValues() {
  UiUpdatedStaticValues::currentHealth = health;
  PublishScoreFill();
  eventManager->FireEvent(UpdateHealth{
      .health = health, .fillAmount = RoundTo2(static_cast<float>(health) / static_cast<float>(maxHealth))});
  eventManager->FireEvent(UpdateLevel{.level = currentLevel});
  eventManager->FireEvent(UpdateScoreUI{
      .score = TotalScore(),
      .normalScore = currentScore,
      .bonusScore = bonusScore,
      .fillAmount = RoundTo2(static_cast<float>(fillScore) / static_cast<float>(scoreAddedToNextTarget))});
}

// ---- Lifecycle ------------------------------------------------------------

void GameManager::OrderToBuildWorld(const AllMainObjectsAreReady&) { LoadFromDiskAndBuild(); }

void GameManager::LoadFromDiskAndBuild() {
  // Skipped for a new game, which leaves playLaterData in memory as the sign that a save still
  // exists on disk.
  if (isLoadGame) playLaterData = DataManager::LoadPlayLaterDataFromDisk(maxHealth);
  // Best values already known (from the games service, say) stay; the file only
  // fills those still unknown.
  if (const std::optional<ScoreData> score = DataManager::LoadScoreDataFromDisk()) {
    // Zero stands for unknown, and the two values are filled independently of each other.
    if (currentBestLevel == 0) currentBestLevel = score->highLevel;
    if (currentBestScore == 0) currentBestScore = score->highScore;
  }
  StepsBeforeBuildAWorldWithDiskData();
}

void GameManager::StepsBeforeBuildAWorldWithDiskData() {
  uiEventManager->FireEvent(
      UpdateBestScoreAndLevel{.bestScore = currentBestScore, .bestLevel = currentBestLevel});
  SetValuesFromDisk(isLoadGame);
}

// Takes over the stored run only if one is wanted and was found; otherwise the fresh values from
// InitializeData stand. Either way one DiskDataFetchOperationCompleted goes out, followed by a
// full refresh of the widgets.
void GameManager::SetValuesFromDisk(bool load) {
  if (load && playLaterData) {
    const PlayLaterData& saved = *playLaterData;
    currentScore = saved.currentScore;
    bonusScore = saved.bonusScore;
    currentLevel = saved.level;
    gridX = saved.lastPlayedGridX;
    unlockedWorldsAndGridX = saved.unlockedWorldsAndGridX;
    targetScoreReachedPerGrid = saved.targetScoreReachedPerGrid;
    // The target is restored together with fillScore and scoreAddedToNextTarget rather than drawn
    // again, so the bar and the remaining distance continue where they were.
    nextTargetScore = saved.nextTargetScore;
    fillScore = saved.fillScore;
    scoreAddedToNextTarget = saved.scoreAddedToNextTarget;
    health = saved.health;
    eventManager->FireEvent(
        CollectableNextAppearance{.collectableNextAppearanceList = saved.nextAppearanceOfCollectables});
    // Carries the stored world id as well as the width. worldID is not set here; it follows when
    // the build order for a world arrives.
    eventManager->FireEvent(DiskDataFetchOperationCompleted{.highScore = currentBestScore,
                                                            .lastPlayedGridX = saved.lastPlayedGridX,
                                                            .lastPlayedWorldID = saved.lastPlayedWorldID});
    UiUpdatedStaticValues::currentHealth = health;
    UiUpdatedStaticValues::isPlayLaterAvailable = true;
    // Normal and bonus points together, matching what TotalScore gives for the restored run.
    UiUpdatedStaticValues::playLaterScore = SaturatingAdd(saved.currentScore, saved.bonusScore);
    UiUpdatedStaticValues::playLaterArea = saved.level;
  } else {
    eventManager->FireEvent(DiskDataFetchOperationCompleted{.highScore = currentBestScore});
  }
  UpdateWidgetsWithNewValues();
}

// Begins play on what is already on show. Continuing needs no reading here, since
// SetValuesFromDisk has filled the run; a new game may first have to clear a stored run or the
// remains of a finished one.
void GameManager::GameLoadedWithPlayLaterData(const StartGameOrLoadGame& record) {
  isRunEnded = false;
  if (record.isLoadGame) {
    // The run was taken from the save when its world was put on show; the file
    // goes now, so a crash from here on leaves no stale save behind.
    DataManager::SavePlayLaterDataToDisk(nullptr);
    playLaterData.reset();
    UiUpdatedStaticValues::isPlayLaterAvailable = false;
  } else {
    // Must come before ResetValues, which would otherwise read the stored run back in. It also
    // keeps a game over in this new run from deleting the older save.
    isLoadGame = false;
    // The save stays on disk: it is on show again after the next return home.
    if ((playLaterData && playLaterData->lastPlayedGridX != 0) || record.isGameOver) ResetValues(false);
  }
  eventManager->FireEvent(StartOrLoadGameFromGameManager{.isLoadGame = isLoadGame});
}

void GameManager::SaveValuesToDisk(const SaveCurrentProgress&) {
  // A run without health is refused before anything is written, so an earlier save is left
  // untouched.
  if (health < 1) {
    ShowMessage("Game over. Progress will not be saved");
    return;
  }
  PlayLaterData data;
  data.currentScore = currentScore;
  data.bonusScore = bonusScore;
  data.level = currentLevel;
  data.lastPlayedGridX = gridX;
  data.unlockedWorldsAndGridX = unlockedWorldsAndGridX;
  data.lastPlayedWorldID = worldID;
  data.targetScoreReachedPerGrid = targetScoreReachedPerGrid;
  data.nextTargetScore = nextTargetScore;
  data.fillScore = fillScore;
  data.scoreAddedToNextTarget = scoreAddedToNextTarget;
  data.health = health;
  // The order is kinds 2, 3, 4 and 5; the same order is used when the list is sent back on loading
  // and when ResetValues clears it.
  data.nextAppearanceOfCollectables = {CollectableNextAppearanceData::nextAppearanceCollectable2,
                                       CollectableNextAppearanceData::nextAppearanceCollectable3,
                                       CollectableNextAppearanceData::nextAppearanceCollectable4,
                                       CollectableNextAppearanceData::nextAppearanceCollectable5};
  if (!DataManager::SavePlayLaterDataToDisk(&data)) {
    // Saying "saved" when nothing reached the disk would lose the player's run.
    ShowMessage("Progress could not be saved");
    return;
  }
  // Memory is updated only after the write succeeded, so playLaterData never claims a save that
  // failed.
  playLaterData = std::move(data);
  // From here on this run counts as a stored one, so a game over deletes the save and reports the
  // loss.
  isLoadGame = true;
  ShowMessage("Progress saved !");
  uiEventManager->FireEvent(UpdatePlayLaterStatus{.isDataAvailable = true});
}

// Clears the run, then takes one of two ways: after a game over only the widgets are refreshed,
// while otherwise the load path runs again and announces a run to put on show.
void GameManager::ResetValues(bool isGameOver) {
  currentLevel = 1;
  currentScore = 0;
  bonusScore = 0;
  // Set before InitializeData below, so the first target is drawn from the range for width 6, not
  // from that of the width last played.
  gridX = 6;
  nextTargetScore = 0;
  fillScore = 0;
  scoreAddedToNextTarget = 0;
  health = initialhealth;
  UiUpdatedStaticValues::currentHealth = initialhealth;
  eventManager->FireEvent(CollectableNextAppearance{.collectableNextAppearanceList = {0, 0, 0, 0}});
  // True when the ended run was continued from a save or saved while playing. A new game that was
  // never saved skips this, so an older save survives its game over.
  if (isLoadGame && isGameOver) {
    playLaterData.reset();
    DataManager::SavePlayLaterDataToDisk(nullptr);
    UiUpdatedStaticValues::isPlayLaterAvailable = false;
    ShowMessage("All Progress Lost !");
  }
  // The tables restart with the world last played; worldID is kept.
  InitializeData();
  if (isGameOver) {
    UpdateWidgetsWithNewValues();
  } else {
    // With isLoadGame set, the stored run replaces the values just cleared; without it, the
    // cleared ones are announced.
    LoadFromDiskAndBuild();
  }
}

void GameManager::DropCombo() {
  // A chain still counting belongs to the run that ends: paid later, it would land in
  // the next run (the saved one on show, or a fresh one).
  if (comboTimer) StopCoroutine(comboTimer);
  comboTimer = {};
  comboScore = 0;
}

void GameManager::GoingHome() {
  isRunEnded = true;
  DropCombo();
  isLoadGame = playLaterData.has_value();
  ResetValues(false);
}

void GameManager::UserGoingToHome(const GoToHome&) { GoingHome(); }

void GameManager::OnBackFromPreview(const BackFromPreview&) { GoingHome(); }

void GameManager::OnScoreAndLevelFromServer(const UpdateScoreAndLevelDataComingFromServer&) {
  // The record's own content is not read: the values must be in UiUpdatedStaticValues before it is
  // fired. Once they are above zero, later loads from disk no longer fill them.
  currentBestScore = UiUpdatedStaticValues::bestScore;
  currentBestLevel = UiUpdatedStaticValues::bestLevel;
}

// Looks for a mark above the old best and at or below the new total. With a best of 100 and a
// total of 250, a mark of 200 or 250 counts, while one of 100 was passed before.
bool GameManager::CheckWhetherNewWorldUnlockedOrNot() const {
  const int s = TotalScore();
  if (currentBestScore >= s) return false;
  return std::any_of(worldScoreList.begin(), worldScoreList.end(),
                     [&](int w) { return currentBestScore < w && w <= s; });
}

void GameManager::SaveScore() {
  // Asked before the best score is raised below; afterwards the total would no longer exceed it
  // and the answer would be false.
  const bool isNewWorldUnlocked = CheckWhetherNewWorldUnlockedOrNot();
  const int s = TotalScore();
  bool isNewBest = false;
  bool isNewBestArea = false;
  if (s > currentBestScore) {
    currentBestScore = s;
    isNewBest = true;
  }
  if (currentLevel > currentBestLevel) {
    currentBestLevel = currentLevel;
    // A first run that ends in area 1 raises the best level from 0 to 1 but is not announced as a
    // new best area.
    isNewBestArea = currentLevel > 1;
  }
  const ScoreData best{.highScore = currentBestScore, .highLevel = currentBestLevel};
  // Written even without a new best, so the file also takes in best values that came from
  // elsewhere.
  DataManager::SaveDataToDisk(&best);
  uiEventManager->FireEvent(GameOverUI{.score = s,
                                       .highScore = currentBestScore,
                                       .highLevel = currentBestLevel,
                                       .isNewBest = isNewBest,
                                       .isNewBestArea = isNewBestArea,
                                       .isNewWorldUnlocked = isNewWorldUnlocked});
}

void GameManager::ShowMessage(std::string text) {
  uiEventManager->FireEvent(ShowGameMessage{.messageToDisplay = std::move(text)});
}

}  // namespace game
