#pragma once
// One unfinished run saved to be continued later: the play-later file's record. The game
// manager fills it from its own fields when the player saves, and reads it back when the
// run is continued; each field means what the game manager's field of the same name does.
// Maps keep insertion order, because the file lists worlds in the order the run met them.

#include <string>
#include <vector>

#include "game/core/records/UnlockedWorldsTable.h"
#include "game/core/util/OrderedMap.h"

namespace game {

class PlayLaterData {
 public:
  // Timed collectable kinds 2, 3, 4 and 5, one entry each.
  static constexpr std::size_t kCollectableKinds = 4;

  int currentScore = 0;            // normal score of the saved run
  int bonusScore = 0;              // bonus score of the saved run
  int fillScore = 0;               // normal points gathered toward the current area target
  int level = 0;                   // area number
  int lastPlayedGridX = 0;         // grid width of the area in play; never 0 in a written file
  int nextTargetScore = 0;         // normal score that completes the area
  int scoreAddedToNextTarget = 0;  // points the area asks for
  int health = 0;
  // World id of the area in play. The file may hold a null here (a record saved before a
  // world was chosen); it reads as empty, and an empty id is written as an empty string.
  std::string lastPlayedWorldID;
  // The normal score at which each timed kind (2, 3, 4, 5) appears next; exactly
  // kCollectableKinds entries, or the record is refused on save; a file with more loads
  // with the first four, one with fewer is refused.
  std::vector<int> nextAppearanceOfCollectables;
  // Per world id, per grid width: area completions counted toward that width.
  OrderedMap<std::string, OrderedMap<int, int>> targetScoreReachedPerGrid;
  // Per world id: the grid widths unlocked in the run, in the order unlocked.
  UnlockedWorldsTable unlockedWorldsAndGridX;

  friend bool operator==(const PlayLaterData&, const PlayLaterData&) = default;
};

}  // namespace game
