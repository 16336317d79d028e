#pragma once
// Save records as JSON for the save tool: one object per record, members under the names
// the file gives them (property names for the score and leaderboard records), maps as
// objects in stored order, absent texts and entries as null. Reading is strict, because
// what it builds is written to a save file: every member present with its type, nothing
// unknown, integers in range.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "game/persistence/SaveRecordCodec.h"

namespace game::savetool {

// The record kinds as the command line names them.
enum class RecordKind { Score, LeaderBoard, PlayLater, RemoteConfig };

// "score", "leaderboard", "playlater", "remoteconfig"; nullopt for anything else.
[[nodiscard]] std::optional<RecordKind> ParseRecordKind(std::string_view name);
[[nodiscard]] std::string_view RecordKindName(RecordKind kind);
[[nodiscard]] RecordKind KindOf(const SaveRecord& record);

[[nodiscard]] nlohmann::ordered_json ToJson(const SaveRecord& record);

struct RecordFromJson {
  std::optional<SaveRecord> record;
  std::string error;  // set when record is empty: which member is wrong and how
};
[[nodiscard]] RecordFromJson FromJson(RecordKind kind, const nlohmann::ordered_json& json);

// Parses JSON text keeping each object's members in their order, in time in proportion to
// the text (the library's own parser looks every member up among those before it, which
// a table of many thousands of worlds makes quadratic). A member named twice keeps its
// first place and its last value, as the library's parser does. Discarded on bad JSON.
[[nodiscard]] nlohmann::ordered_json ParseOrdered(std::string_view text);

}  // namespace game::savetool
