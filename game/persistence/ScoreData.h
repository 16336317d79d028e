#pragma once
// The best run ever played on this device: the score file's record. Built by the game
// manager at the end of a run and handed to DataManager; plain data, copied freely.
// In the file both values are the storage of automatic properties
// ("<highScore>k__BackingField", ...), as the game's first versions wrote them.

namespace game {

class ScoreData {
 public:
  int highScore = 0;  // best total score ever reached
  int highLevel = 0;  // best area ever reached

  friend bool operator==(const ScoreData&, const ScoreData&) = default;
};

}  // namespace game
