#pragma once
// The process-wide UI state: values that screens read when they become active and
// that the run, the screen stack and the games-service client keep up to date. Set
// to these initial values once per process and never reset as a whole by the game;
// read and written directly, on the main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/records/MyLeaderBoardData.h"

namespace game {

class UiUpdatedStaticValues {
 public:
  static inline int currentScreenID = 0;              // screen now shown
  static inline int currentGridX = 0;                 // grid width of the world built last
  static inline bool isNewBestScoreAchieved = false;  // the last run set a new best score
  static inline bool isNewBestAreaAchieved = false;   // the last run set a new best area
  static inline int attempts = 0;                     // enemy hits taken since the last reset
  static inline bool isPlayLaterAvailable = false;    // an unfinished game is saved and loaded
  static inline int playLaterScore = 0;               // total score of the saved game
  static inline int playLaterArea = 0;                // area of the saved game
  static inline bool isMute = false;                  // sounds muted
  static inline int currentHealth = 0;
  static inline int maxHealth = 0;
  static inline float scoreFill = 0;            // the run's progress toward the area's target, 0..1
  static inline bool isMovablePlatform = true;  // enemies may move (false while a podium scene shows)
  static inline int totalFPSofAllAreas = 0;     // sum of the frame rates measured per area of the run
  static inline std::string currentGameResolution = "0";  // width, " * ", height
  static inline std::string screenShotImageURL;           // file path of the screenshot kept last
  static inline int score = 0;                            // total score of the last finished run
  static inline int currentArea = 0;
  static inline int bestScore = 0;
  static inline int bestLevel = 0;                          // best area
  static inline int rank = 0;                               // the player's rank on the best-score leaderboard
  static inline std::int64_t leaderBoardBestScore = 0;      // top score on the leaderboard
  static inline std::int64_t leaderBoardBestLevel = 0;      // top area on the leaderboard
  static inline std::int64_t leaderBoardUploadedScore = 0;  // the player's score as the service holds it
  static inline std::int64_t leaderBoardUploadedLevel = 0;  // the player's area as the service holds it
  static inline std::vector<MyLeaderBoardData> topPlayerScoreList;  // best first
  static inline bool topPlayerScoreListFailed = false;              // the last download of the list failed

  // Every field back to its initial value (program start), for tests.
  static void ResetToInitialValues();
};

}  // namespace game
