#pragma once
// One downloaded top-player row of the best-score leaderboard. The games-service
// client fills UiUpdatedStaticValues::topPlayerScoreList with these, best first.

#include <cstdint>
#include <string>

namespace game {

struct MyLeaderBoardData {
  std::string playerName;  // the user id until the display name is looked up
  std::int64_t score = 0;
};

}  // namespace game
