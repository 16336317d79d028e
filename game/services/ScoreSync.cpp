/*
 * Answers SyncScore by comparing the uploaded values in UiUpdatedStaticValues with two separate
 * records: the leaderboard file and the device's own best. Those shared values must be written
 * before the event is fired. Each record is replaced only by a higher server score, and its level
 * never drops.
 */
#include "game/services/ScoreSync.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "game/core/bus/UIEventManager.h"
#include "game/core/records/UIEventsLeaderboards.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/LeaderBoardData.h"
#include "game/persistence/ScoreData.h"

namespace game {

namespace {

using Shared = UiUpdatedStaticValues;

// The service's values are 64-bit and outside input; the save records hold ints.
int ToSaved(std::int64_t value) {
  // Clamping comes before the narrowing: -5 becomes 0, and 3,000,000,000 becomes the largest int
  // instead of wrapping.
  return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}

}  // namespace

void ScoreSync::OnEnable() {
  uiEventManager = UIEventManager::GetUIEventManager();
  // Without a bus the flag stays false, so a later enabling tries again.
  if (isAlreadyRegistered || !uiEventManager) return;
  isAlreadyRegistered = true;
  uiEventManager->RegisterListener<&ScoreSync::SetUpdatedUploadedScores>(this);
}

void ScoreSync::SetUpdatedUploadedScores(const SyncScore&) {
  const int serverScore = ToSaved(Shared::leaderBoardUploadedScore);
  const int serverLevel = ToSaved(Shared::leaderBoardUploadedLevel);
  const LeaderBoardData stored = DataManager::LoadLBDataFromDisk().value_or(LeaderBoardData{0, 1});
  if (stored.uploadedBestScore < serverScore) {
    // Stored 900 with level 7 against a server 1200 with level 5 saves 1200 with level 7. A higher
    // level alone does not cause a write.
    const LeaderBoardData updated{serverScore, std::max(stored.UploadedMaxLevel, serverLevel)};
    DataManager::SaveLeaderBoardDataToDisk(&updated);
  }
  if (Shared::bestScore >= serverScore) return;

  // The service holds a better score than this device: it becomes the local best.
  const int level = std::max(Shared::bestLevel, serverLevel);
  const ScoreData best{serverScore, level};
  DataManager::SaveDataToDisk(&best);
  // The shared values change before the events go out, since the message below is built from them.
  Shared::bestScore = serverScore;
  Shared::bestLevel = level;
  if (!uiEventManager) return;
  uiEventManager->FireEvent(UpdateScoreAndLevelDataComingFromServer{});
  uiEventManager->FireEvent(ShowGameGreenMessage{
      .messageToDisplay =
          "Score synced with your Fernhollow account. Best score : " + std::to_string(Shared::bestScore) +
          " Best Level : " + std::to_string(Shared::bestLevel)});
}

}  // namespace game
