#pragma once
// What this device last got onto the online leaderboards: the leaderboard file's record.
// Owned by whoever syncs the leaderboards; plain data. Stored, like ScoreData, as the
// storage of automatic properties ("<uploadedBestScore>k__BackingField", ...).

namespace game {

class LeaderBoardData {
 public:
  int uploadedBestScore = 0;  // best score known to be on the best-score leaderboard
  int UploadedMaxLevel = 0;   // best area known to be on the max-area leaderboard

  friend bool operator==(const LeaderBoardData&, const LeaderBoardData&) = default;
};

}  // namespace game
