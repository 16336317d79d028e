/*
 * Turns event records into JSON and builds them from script words, both through visitors that a
 * RecordInfo leads over the record's fields. For output, JsonWriter gathers the visited fields
 * into one object. For input, ScriptRecord::Build makes a record and runs one Setter per
 * assignment; the Setter acts on the field with its name and reports back through found and error.
 * Fields that point to position lists or tables get their targets from Storage, which the
 * ScriptRecord holds beside the record.
 */
#include "app/headless/RecordText.h"

#include <charconv>
#include <cmath>
#include <list>
#include <nlohmann/json.hpp>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/ParseNumber.h"
#include "game/core/records/DialogData.h"
#include "game/core/records/UnlockedWorldsTable.h"
#include "game/core/records/WorldData.h"

namespace app {

using nlohmann::ordered_json;

ordered_json FloatJson(float value) {
  // JSON has no NaN or infinity, so those become null.
  if (!std::isfinite(value)) return nullptr;
  char buffer[32];
  // With no precision given, to_chars writes the fewest digits that read back as the same float.
  // Reading them as a double gives the value JSON then prints: 0.3f becomes "0.3" and then the
  // double 0.3, where plain widening would keep the float's rounding error.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  double shortest = value;
  std::from_chars(buffer, end, shortest);
  return shortest;
}

namespace {

ordered_json Vec3Json(engine::Vec3 v) {
  return ordered_json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)});
}

class JsonWriter final : public game::FieldReader {
 public:
  // ordered_json keeps keys in the order they were added, so the output follows the order in which
  // the fields are visited.
  ordered_json out = ordered_json::object();

  void Field(std::string_view n, const int& v) override { out[std::string(n)] = v; }
  void Field(std::string_view n, const std::int64_t& v) override { out[std::string(n)] = v; }
  void Field(std::string_view n, const float& v) override { out[std::string(n)] = FloatJson(v); }
  void Field(std::string_view n, const bool& v) override { out[std::string(n)] = v; }
  void Field(std::string_view n, const std::string& v) override { out[std::string(n)] = v; }
  void Field(std::string_view n, const engine::Vec3& v) override { out[std::string(n)] = Vec3Json(v); }
  // A null pointer still writes its key, with JSON null as the value, so an unset field can be
  // told from one the record does not have. The other pointer overloads do the same.
  void Field(std::string_view n, engine::GameObject* const& v) override {
    out[std::string(n)] = v ? ordered_json(v->Name()) : ordered_json(nullptr);
  }
  void Field(std::string_view n, const game::WorldData* const& v) override {
    out[std::string(n)] = v ? ordered_json(v->worldID) : ordered_json(nullptr);
  }
  void Field(std::string_view n, const std::vector<engine::Vec3>* const& v) override {
    out[std::string(n)] = v ? Positions(*v) : ordered_json(nullptr);
  }
  void Field(std::string_view n, const std::vector<engine::Vec3>& v) override {
    out[std::string(n)] = Positions(v);
  }
  void Field(std::string_view n, const std::vector<std::string>& v) override { out[std::string(n)] = v; }
  void Field(std::string_view n, const std::vector<int>& v) override { out[std::string(n)] = v; }
  void Field(std::string_view n, const game::UnlockedWorldsTable* const& v) override {
    ordered_json table = ordered_json::object();
    // Null and empty stay distinct: a null table ends up as null, an empty one as {}.
    if (v)
      for (const auto& [id, widths] : *v) table[id] = widths;
    out[std::string(n)] = v ? table : ordered_json(nullptr);
  }
  void Field(std::string_view n, const game::DialogData& v) override {
    ordered_json d = ordered_json::object();
    d["typeOfAction"] = v.typeOfAction;
    // Only the size of the texture is written, as [width, height], not its pixels.
    d["texture"] =
        v.texture ? ordered_json::array({v.texture->width, v.texture->height}) : ordered_json(nullptr);
    out[std::string(n)] = d;
  }
  void Field(std::string_view n, const game::MyAllRemoteConfigData* const& v) override {
    // Marks only that a config is present; none of its contents are written.
    out[std::string(n)] = v ? ordered_json("MyAllRemoteConfigData") : ordered_json(nullptr);
  }

 private:
  static ordered_json Positions(const std::vector<engine::Vec3>& list) {
    ordered_json a = ordered_json::array();
    for (const auto& p : list) a.push_back(Vec3Json(p));
    return a;
  }
};

// Empty text gives no parts, but empty parts beside a separator are kept: "1,,2" gives "1", "" and
// "2", and "1," gives "1" and "". The parts are views into text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  if (text.empty()) return parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    // For the last part at is npos, and npos - start is at least the length that is left, so
    // substr stops at the end of the text.
    parts.push_back(text.substr(start, at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

using engine::ParseNumber;

// Coordinates are read left to right up to the first bad one, so after a false result out may
// already hold some new values.
bool ParseVec3(std::string_view s, engine::Vec3& out) {
  const auto parts = Split(s, ',');
  return parts.size() == 3 && ParseNumber(parts[0], out.x) && ParseNumber(parts[1], out.y) &&
         ParseNumber(parts[2], out.z);
}

}  // namespace

// A std::list does not move its elements as it grows, so a pointer a record holds to one entry
// stays good when later assignments add more.
struct ScriptRecord::Storage {
  std::list<std::vector<engine::Vec3>> positionLists;
  std::list<game::UnlockedWorldsTable> tables;
};

namespace {

// Sets the one field named in "name=value"; everything else keeps its default.
class Setter final : public game::FieldVisitor {
 public:
  Setter(std::string_view name, std::string_view text, const NameResolvers& resolvers,
         ScriptRecord::Storage& storage)
      : name(name), text(text), resolvers(resolvers), storage(storage) {}

  // Stays false when no visited field has the wanted name, which Build reports as an unknown
  // field.
  bool found = false;
  std::optional<std::string> error;

  void Field(std::string_view n, int& v) override { Number(n, v, "an int"); }
  void Field(std::string_view n, std::int64_t& v) override { Number(n, v, "a long"); }
  void Field(std::string_view n, float& v) override { Number(n, v, "a float"); }
  void Field(std::string_view n, bool& v) override {
    if (!Mine(n)) return;
    if (text == "true" || text == "1") {
      v = true;
    } else if (text == "false" || text == "0") {
      v = false;
    } else {
      Bad("true or false");
    }
  }
  void Field(std::string_view n, std::string& v) override {
    if (Mine(n)) v = std::string(text);
  }
  void Field(std::string_view n, engine::Vec3& v) override {
    if (Mine(n) && !ParseVec3(text, v)) Bad("a position x,y,z");
  }
  void Field(std::string_view n, engine::GameObject*& v) override {
    // Mine has to come first: it marks the field as found even when there is no resolver, so a
    // check without a scene accepts the word and leaves the field as it was.
    if (!Mine(n) || !resolvers.sceneObject) return;
    v = resolvers.sceneObject(text);
    if (!v) error = "no active scene object named '" + std::string(text) + "' for " + std::string(n);
  }
  void Field(std::string_view n, const game::WorldData*& v) override {
    if (!Mine(n) || !resolvers.world) return;
    v = resolvers.world(text);
    if (!v) error = "no world with id '" + std::string(text) + "' for " + std::string(n);
  }
  void Field(std::string_view n, const std::vector<engine::Vec3>*& v) override {
    if (!Mine(n)) return;
    auto& list = storage.positionLists.emplace_back();
    // The field is pointed at the list only after every position has parsed. Empty text gives a
    // pointer to an empty list, not null.
    if (ParsePositions(list)) v = &list;
  }
  void Field(std::string_view n, std::vector<engine::Vec3>& v) override {
    if (Mine(n)) ParsePositions(v);
  }
  void Field(std::string_view n, std::vector<std::string>& v) override {
    if (!Mine(n)) return;
    v.clear();
    for (auto part : Split(text, ',')) v.emplace_back(part);
  }
  void Field(std::string_view n, std::vector<int>& v) override {
    if (!Mine(n)) return;
    // The words replace what the list held rather than adding to it, and empty text leaves it
    // empty.
    v.clear();
    for (auto part : Split(text, ',')) {
      int i = 0;
      if (!ParseNumber(part, i)) return Bad("a list of ints 1,2,3");
      v.push_back(i);
    }
  }
  void Field(std::string_view n, const game::UnlockedWorldsTable*& v) override {
    if (!Mine(n)) return;
    // x1:6,8,10;x7:6,8
    auto& table = storage.tables.emplace_back();
    for (auto entry : Split(text, ';')) {
      const std::size_t colon = entry.find(':');
      if (colon == std::string_view::npos) return Bad("a table id:w,w;id:w");
      // For the entry x1:6,8,10 the key is x1 and the widths become 6, 8 and 10. Nothing after the
      // colon, as in "x1:", is accepted and adds no widths.
      auto& widths = table[std::string(entry.substr(0, colon))];
      for (auto part : Split(entry.substr(colon + 1), ',')) {
        int i = 0;
        if (!ParseNumber(part, i)) return Bad("a table id:w,w;id:w");
        widths.push_back(i);
      }
    }
    v = &table;
  }
  void Field(std::string_view n, game::DialogData& v) override {
    if (Mine(n) && !ParseNumber(text, v.typeOfAction)) Bad("a dialog action type (an int)");
  }
  void Field(std::string_view n, const game::MyAllRemoteConfigData*&) override {
    if (Mine(n)) error = std::string(n) + " cannot be set from a script";
  }

 private:
  // Each Field overload asks this first, since the record shows the Setter all its fields and just
  // the one named in the assignment may change. The match is noted here, so found is true even if
  // the value is then refused.
  bool Mine(std::string_view n) {
    if (n != name) return false;
    found = true;
    return true;
  }
  template <class T>
  void Number(std::string_view n, T& v, const char* what) {
    if (Mine(n) && !ParseNumber(text, v)) Bad(what);
  }
  void Bad(const char* what) {
    error = "'" + std::string(text) + "' is not " + what + " for " + std::string(name);
  }
  bool ParsePositions(std::vector<engine::Vec3>& out) {
    out.clear();
    for (auto part : Split(text, ';')) {
      engine::Vec3 p;
      if (!ParseVec3(part, p)) {
        Bad("a list of positions x,y,z;x,y,z");
        return false;
      }
      out.push_back(p);
    }
    return true;
  }

  // These are views and references into what Build was given or holds, so a Setter must not
  // outlive the assignment it was made for.
  std::string_view name, text;
  const NameResolvers& resolvers;
  ScriptRecord::Storage& storage;
};

}  // namespace

ordered_json FieldsToJson(const game::RecordInfo& info, const game::EventInfo& record) {
  JsonWriter w;
  // A record class with no reader for its fields gives an empty object.
  if (info.readGameFields) info.readGameFields(record, w);
  // out is a member of a local, which a plain return would copy; the move hands over the JSON tree
  // instead.
  return std::move(w.out);
}

ordered_json FieldsToJson(const game::RecordInfo& info, const game::UIEventInfo& record) {
  JsonWriter w;
  if (info.readUIFields) info.readUIFields(record, w);
  return std::move(w.out);
}

// Assignments apply in order, so a field named twice ends with its last value. The first problem
// ends the build and leaves the earlier fields set, so a record whose build failed should not be
// fired.
std::optional<std::string> ScriptRecord::Build(const game::RecordInfo& info,
                                               const std::vector<std::string>& assignments,
                                               const NameResolvers& resolvers) {
  // Must exist before any field is visited, because each Setter keeps a reference to it.
  storage = std::make_shared<Storage>();
  const bool game = info.bus == game::BusKind::Game;
  if (game) {
    gameRecord = info.makeGameRecord();
  } else {
    uiRecord = info.makeUIRecord();
  }
  for (const std::string& a : assignments) {
    const std::size_t eq = a.find('=');
    // Only the first '=' splits the word, so a value may contain more of them: "text=a=b" sets
    // text to "a=b". ParseScript has already refused fire words without one.
    const std::string_view field = std::string_view(a).substr(0, eq);
    const std::string_view value = std::string_view(a).substr(eq + 1);
    Setter setter(field, value, resolvers, *storage);
    if (game) {
      info.visitGameFields(*gameRecord, setter);
    } else {
      info.visitUIFields(*uiRecord, setter);
    }
    // Tested before error, because a Setter that matched no field has no error to give.
    if (!setter.found) return "unknown field '" + std::string(field) + "' of " + std::string(info.name);
    if (setter.error) return setter.error;
  }
  return std::nullopt;
}

}  // namespace app
