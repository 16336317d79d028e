#pragma once
// Records as text: their fields written as JSON for the trace, and set from
// "field=value" words for scripts. Positions are [x, y, z] in JSON and "x,y,z" in
// scripts; a scene object is written and found by its name, a world by its id.

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/records/RecordRegistry.h"

namespace engine {
class GameObject;
}

namespace game {
struct WorldData;
}

namespace app {

// The fields of a record as a JSON object, in declaration order.
[[nodiscard]] nlohmann::ordered_json FieldsToJson(const game::RecordInfo& info,
                                                  const game::EventInfo& record);
[[nodiscard]] nlohmann::ordered_json FieldsToJson(const game::RecordInfo& info,
                                                  const game::UIEventInfo& record);

// A float as JSON with the digits it was written with (0.3, not 0.30000001192092896).
[[nodiscard]] nlohmann::ordered_json FloatJson(float value);

// How script words name things that live in the scene or the content. An empty
// resolver accepts any name without looking it up (checking a script before the
// scene exists).
struct NameResolvers {
  std::function<engine::GameObject*(std::string_view)> sceneObject;
  std::function<const game::WorldData*(std::string_view)> world;
};

// Builds a record of a class from "field=value" words. The record owns any lists
// the words give (kept alive until the record is dropped).
class ScriptRecord {
 public:
  // An error message ("unknown field 'x' of UpdateScore", "'abc' is not an int
  // for score") or nothing.
  [[nodiscard]] std::optional<std::string> Build(const game::RecordInfo& info,
                                                 const std::vector<std::string>& assignments,
                                                 const NameResolvers& resolvers);
  [[nodiscard]] const game::EventInfo* GameRecord() const noexcept { return gameRecord.get(); }
  [[nodiscard]] const game::UIEventInfo* UIRecord() const noexcept { return uiRecord.get(); }

  struct Storage;  // lists and tables a record points to

 private:
  std::shared_ptr<game::EventInfo> gameRecord;
  std::shared_ptr<game::UIEventInfo> uiRecord;
  std::shared_ptr<Storage> storage;
};

}  // namespace app
