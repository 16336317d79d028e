#include "game/core/state/UiUpdatedStaticValues.h"

namespace game {

// The same values as the initialisers in the header; a field added there is added here.
void UiUpdatedStaticValues::ResetToInitialValues() {
  currentScreenID = 0;
  currentGridX = 0;
  isNewBestScoreAchieved = false;
  isNewBestAreaAchieved = false;
  attempts = 0;
  isPlayLaterAvailable = false;
  playLaterScore = 0;
  playLaterArea = 0;
  isMute = false;
  currentHealth = 0;
  scoreFill = 0;
  maxHealth = 0;
  isMovablePlatform = true;
  totalFPSofAllAreas = 0;
  currentGameResolution = "0";
  screenShotImageURL.clear();
  score = 0;
  currentArea = 0;
  bestScore = 0;
  bestLevel = 0;
  rank = 0;
  leaderBoardBestScore = 0;
  leaderBoardBestLevel = 0;
  leaderBoardUploadedScore = 0;
  leaderBoardUploadedLevel = 0;
  topPlayerScoreList.clear();
  topPlayerScoreListFailed = false;
}

}  // namespace game
