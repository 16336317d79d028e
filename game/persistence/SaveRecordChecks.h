#pragma once
// Whether a record read from a file holds values the game can play. A file can be well
// formed and still hold a width the game never builds, a health above the bar's maximum
// or a negative score; such a record is as damaged as one that cannot be read, and
// loading it would hang the build or leave a run that can never progress.

#include <climits>
#include <optional>
#include <string>

#include "game/persistence/LeaderBoardData.h"
#include "game/persistence/MyAllRemoteConfigData.h"
#include "game/persistence/PlayLaterData.h"
#include "game/persistence/ScoreData.h"

namespace game {

// What is wrong, naming the field and its value, or nullopt when the game can play it.
[[nodiscard]] std::optional<std::string> UnplayableValue(const ScoreData& record);
[[nodiscard]] std::optional<std::string> UnplayableValue(const LeaderBoardData& record);
// maxHealth is the run's health cap; a saved health must lie within 1..maxHealth.
[[nodiscard]] std::optional<std::string> UnplayableValue(const PlayLaterData& record,
                                                         int maxHealth = INT_MAX);
// The configuration cache holds texts only; every value is usable.
[[nodiscard]] inline std::optional<std::string> UnplayableValue(const MyAllRemoteConfigData&) {
  return std::nullopt;
}

}  // namespace game
