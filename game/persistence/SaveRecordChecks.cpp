/*
 * Decides whether a decoded record holds values the game can play. Each UnplayableValue overload
 * here tests one record type field by field and returns a message for the first value that fails,
 * or nullopt when all pass. DataManager's Load picks the overload by record type and sets the file
 * aside with that message as the reason.
 */
#include "game/persistence/SaveRecordChecks.h"

#include "game/core/constants/GridWidths.h"

namespace game {
namespace {

// Copies its views into a new string, so callers may pass temporaries. A health of 0 with a
// maximum of 5 gives "health is 0, outside 1..5".
std::string Named(std::string_view field, long long value, std::string_view wanted) {
  return std::string(field) + " is " + std::to_string(value) + ", " + std::string(wanted);
}

constexpr std::string_view kWidths = "not a width the game builds";

}  // namespace

std::optional<std::string> UnplayableValue(const ScoreData& record) {
  if (record.highScore < 0) return Named("highScore", record.highScore, "below 0");
  if (record.highLevel < 0) return Named("highLevel", record.highLevel, "below 0");
  return std::nullopt;
}

std::optional<std::string> UnplayableValue(const LeaderBoardData& record) {
  if (record.uploadedBestScore < 0) return Named("uploadedBestScore", record.uploadedBestScore, "below 0");
  if (record.UploadedMaxLevel < 0) return Named("UploadedMaxLevel", record.UploadedMaxLevel, "below 0");
  return std::nullopt;
}

std::optional<std::string> UnplayableValue(const PlayLaterData& r, int maxHealth) {
  if (!IsBuiltGridWidth(r.lastPlayedGridX)) return Named("lastPlayedGridX", r.lastPlayedGridX, kWidths);
  // With maxHealth at INT_MAX, the default in DataManager, only the lower bound can fail.
  if (r.health < 1 || r.health > maxHealth) {
    return Named("health", r.health, "outside 1.." + std::to_string(maxHealth));
  }
  if (r.level < 1) return Named("level", r.level, "below 1");
  const struct {
    std::string_view name;
    int value;
  } counts[] = {{"currentScore", r.currentScore},
                {"bonusScore", r.bonusScore},
                {"fillScore", r.fillScore},
                {"nextTargetScore", r.nextTargetScore},
                {"scoreAddedToNextTarget", r.scoreAddedToNextTarget}};
  // scoreAddedToNextTarget is in this list as well, so -1 is reported as below 0 and only a 0 is
  // left for the next check to refuse.
  for (const auto& [name, value] : counts)
    if (value < 0) return Named(name, value, "below 0");
  // The area's progress bar divides by the points the area asks for.
  if (r.scoreAddedToNextTarget < 1)
    return Named("scoreAddedToNextTarget", r.scoreAddedToNextTarget, "below 1");
  // Equality passes: 50 points of 50 are accepted, 51 of 50 are not.
  if (r.fillScore > r.scoreAddedToNextTarget) {
    return Named("fillScore", r.fillScore,
                 "more than the " + std::to_string(r.scoreAddedToNextTarget) + " points the area asks for");
  }
  // Tests the values, not how many there are; an empty list passes.
  for (std::size_t i = 0; i < r.nextAppearanceOfCollectables.size(); ++i) {
    if (r.nextAppearanceOfCollectables[i] < 0) {
      return Named("nextAppearanceOfCollectables[" + std::to_string(i) + "]",
                   r.nextAppearanceOfCollectables[i], "below 0");
    }
  }
  for (const auto& [world, widths] : r.unlockedWorldsAndGridX) {
    for (const int width : widths)
      if (!IsBuiltGridWidth(width))
        return Named("unlockedWorldsAndGridX[\"" + world + "\"] holds", width, kWidths);
  }
  // A world with no counters passes; otherwise both the width and its count must be valid.
  for (const auto& [world, counters] : r.targetScoreReachedPerGrid) {
    for (const auto& [width, count] : counters) {
      const std::string where = "targetScoreReachedPerGrid[\"" + world + "\"]";
      if (!IsBuiltGridWidth(width)) return Named(where + " counts toward", width, kWidths);
      if (count < 0) return Named(where + "[" + std::to_string(width) + "]", count, "below 0");
    }
  }
  return std::nullopt;
}

}  // namespace game
