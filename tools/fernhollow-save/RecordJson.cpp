/*
 * Turns save records into JSON that keeps member order and reads them back strictly. ToJson picks
 * an overload by the variant's type. FromJson hands the root to an ObjectReader, which checks each
 * member as it is asked for. One problem string is shared by the root reader and any nested
 * readers: the first failure stays in it and later reads give defaults, so the string must be
 * checked before the record is used. ParseOrdered is the separate step from text to document, and
 * a syntax error gives a discarded value instead of an exception.
 */
#include "RecordJson.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace game::savetool {
namespace {

using Json = nlohmann::ordered_json;

// An absent text is written as null, so it stays distinct from an empty string when OptionalString
// reads it back.
Json Text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// Adds a member the object does not hold yet, without looking for it first: the maps of a
// record have unique keys, and a look-up per member would make large tables quadratic.
void AppendMember(Json& object, std::string key, Json value) {
  // The cast reaches the vector beneath the ordered map, whose emplace_back does not compare keys.
  // A key already present would therefore end up in the object twice.
  static_cast<Json::object_t::Container&>(object.get_ref<Json::object_t&>())
      .emplace_back(std::move(key), std::move(value));
}

// A braced list whose items are all pairs starting with a string becomes a JSON object, not an
// array of arrays.
Json ToJsonOf(const ScoreData& r) { return Json{{"highScore", r.highScore}, {"highLevel", r.highLevel}}; }

Json ToJsonOf(const LeaderBoardData& r) {
  return Json{{"uploadedBestScore", r.uploadedBestScore}, {"UploadedMaxLevel", r.UploadedMaxLevel}};
}

Json ToJsonOf(const PlayLaterData& r) {
  Json j = Json::object();
  j["currentScore"] = r.currentScore;
  j["bonusScore"] = r.bonusScore;
  j["fillScore"] = r.fillScore;
  j["level"] = r.level;
  j["lastPlayedGridX"] = r.lastPlayedGridX;
  j["nextTargetScore"] = r.nextTargetScore;
  j["scoreAddedToNextTarget"] = r.scoreAddedToNextTarget;
  j["health"] = r.health;
  j["lastPlayedWorldID"] = r.lastPlayedWorldID;
  j["nextAppearanceOfCollectables"] = r.nextAppearanceOfCollectables;
  Json reached = Json::object();
  for (const auto& [world, grids] : r.targetScoreReachedPerGrid) {
    Json perGrid = Json::object();
    for (const auto& [grid, count] : grids) AppendMember(perGrid, std::to_string(grid), count);
    AppendMember(reached, world, std::move(perGrid));
  }
  j["targetScoreReachedPerGrid"] = std::move(reached);
  // Starting from an explicit object makes an empty map come out as {}. A default Json would be
  // null, which PlayLaterFrom refuses.
  Json unlocked = Json::object();
  for (const auto& [world, grids] : r.unlockedWorldsAndGridX) AppendMember(unlocked, world, grids);
  j["unlockedWorldsAndGridX"] = std::move(unlocked);
  return j;
}

Json ToJsonOf(const MyAllRemoteConfigData& r) {
  Json j = Json::object();
  j["last_date"] = r.last_date;
  // RemoteConfigFrom walks the same Entries, so both directions use the same member names. An
  // entry without a value becomes null, while an entry whose three texts are all absent becomes an
  // object holding three nulls.
  MyAllRemoteConfigData::Entries(r, [&](std::string_view name, const std::optional<MyRemoteConfigValues>& v) {
    j[std::string(name)] =
        v ? Json{{"state", Text(v->state)}, {"content", Text(v->content)}, {"extras", Text(v->extras)}}
          : Json(nullptr);
  });
  return j;
}

// Reads the members of one JSON object, checking names and types; keeps the first
// problem with the path to the member, and gives safe values after it.
class ObjectReader {
 public:
  // The reader keeps references to the object and the problem string, so both must outlive it. A
  // value that is not an object is recorded as a problem at once, after which Member returns null
  // for every name.
  ObjectReader(const Json& object, std::string path, std::string& problem)
      : object(object), path(std::move(path)), problem(problem) {
    if (!object.is_object()) Fail(Where() + " is not an object");
  }
  ObjectReader(const ObjectReader&) = delete;
  ObjectReader& operator=(const ObjectReader&) = delete;

  // Must be called last: every member of the object must have been read.
  void RejectUnknown() {
    if (!problem.empty() || !object.is_object()) return;
    for (const auto& [key, value] : object.items()) {
      if (!seen.contains(key)) {
        Fail("unknown member " + Path(key));
        return;
      }
    }
  }

  // Null means the member is missing or an earlier problem stopped the reading; a member holding
  // JSON null still gives a valid pointer. The name is marked as seen here, so reading the object
  // by another route would make RejectUnknown refuse it.
  [[nodiscard]] const Json* Member(std::string_view name) {
    if (!problem.empty() || !object.is_object()) return nullptr;
    seen.emplace(name);
    const auto it = object.find(name);
    if (it == object.end()) {
      Fail("member " + Path(name) + " is missing");
      return nullptr;
    }
    return &*it;
  }

  // Gives 0 on failure, which cannot be told from a stored 0 without looking at the problem
  // string.
  template <class Int>
  [[nodiscard]] Int Integer(std::string_view name) {
    const Json* v = Member(name);
    return v != nullptr ? IntegerOf<Int>(*v, Path(name)) : Int{};
  }

  [[nodiscard]] std::string String(std::string_view name) {
    const Json* v = Member(name);
    if (v == nullptr) return {};
    if (!v->is_string()) {
      Fail(Path(name) + " must be a string");
      return {};
    }
    return v->get<std::string>();
  }

  // Only the value may be null. A member left out altogether is still a problem, reported by
  // Member.
  [[nodiscard]] std::optional<std::string> OptionalString(std::string_view name) {
    const Json* v = Member(name);
    if (v == nullptr || v->is_null()) return std::nullopt;
    if (!v->is_string()) {
      Fail(Path(name) + " must be a string or null");
      return std::nullopt;
    }
    return v->get<std::string>();
  }

  [[nodiscard]] std::vector<int> IntArray(const Json& v, const std::string& where) {
    std::vector<int> items;
    if (!v.is_array()) {
      Fail(where + " must be an array of integers");
      return items;
    }
    // A bad item is stored as 0 and the loop goes on, so the length matches the input even when
    // the reading has failed.
    for (const Json& item : v) items.push_back(IntegerOf<int>(item, where + "[]"));
    return items;
  }

  // Accepts a number only if it fits Int exactly. For int, 3000000000 is above 2147483647 and is
  // reported as out of range, -5 takes the signed branch, and 8.0 is refused because it is stored
  // as a float.
  template <class Int>
  [[nodiscard]] Int IntegerOf(const Json& v, const std::string& where) {
    constexpr auto kMin = std::numeric_limits<Int>::min();
    constexpr auto kMax = std::numeric_limits<Int>::max();
    // The unsigned test must come first, since is_number_integer is also true for unsigned values.
    // Reading one above the int64 maximum as signed would turn it negative.
    if (v.is_number_unsigned()) {
      const auto u = v.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(kMax)) return static_cast<Int>(u);
    } else if (v.is_number_integer()) {
      const auto i = v.get<std::int64_t>();
      if (i >= kMin && i <= kMax) return static_cast<Int>(i);
    } else {
      Fail(where + " must be an integer");
      return Int{};
    }
    Fail(where + " is out of range (" + std::to_string(kMin) + " to " + std::to_string(kMax) + ")");
    return Int{};
  }

  // A grid width written as an object key ("8").
  [[nodiscard]] int IntKey(const std::string& key, const std::string& where) {
    int value = 0;
    const char* end = key.data() + key.size();
    const auto [ptr, ec] = std::from_chars(key.data(), end, value);
    // from_chars stops at the first character it cannot use: "8x" gives 8 with ptr at the x, so
    // the comparison with end is what refuses it.
    if (ec != std::errc() || ptr != end || key.empty())
      Fail(where + ": key \"" + key + "\" is not an integer");
    return value;
  }

  // Later messages are dropped, because they are often only results of the first problem.
  void Fail(std::string message) {
    if (problem.empty()) problem = std::move(message);
  }
  [[nodiscard]] bool Failed() const noexcept { return !problem.empty(); }
  // The name as shown in messages: 'level' at the root, or 'outer.state' for a member state read
  // with the path outer.
  [[nodiscard]] std::string Path(std::string_view name) const {
    return path.empty() ? "'" + std::string(name) + "'" : "'" + path + "." + std::string(name) + "'";
  }

 private:
  [[nodiscard]] std::string Where() const { return path.empty() ? "the record" : "'" + path + "'"; }

  const Json& object;
  std::string path;
  std::string& problem;
  std::set<std::string, std::less<>> seen;
};

ScoreData ScoreFrom(ObjectReader& in) {
  ScoreData r;
  r.highScore = in.Integer<int>("highScore");
  r.highLevel = in.Integer<int>("highLevel");
  return r;
}

LeaderBoardData LeaderBoardFrom(ObjectReader& in) {
  LeaderBoardData r;
  r.uploadedBestScore = in.Integer<int>("uploadedBestScore");
  r.UploadedMaxLevel = in.Integer<int>("UploadedMaxLevel");
  return r;
}

PlayLaterData PlayLaterFrom(ObjectReader& in) {
  PlayLaterData r;
  r.currentScore = in.Integer<int>("currentScore");
  r.bonusScore = in.Integer<int>("bonusScore");
  r.fillScore = in.Integer<int>("fillScore");
  r.level = in.Integer<int>("level");
  r.lastPlayedGridX = in.Integer<int>("lastPlayedGridX");
  r.nextTargetScore = in.Integer<int>("nextTargetScore");
  r.scoreAddedToNextTarget = in.Integer<int>("scoreAddedToNextTarget");
  r.health = in.Integer<int>("health");
  r.lastPlayedWorldID = in.String("lastPlayedWorldID");
  if (const Json* v = in.Member("nextAppearanceOfCollectables")) {
    r.nextAppearanceOfCollectables = in.IntArray(*v, "'nextAppearanceOfCollectables'");
    // The length is checked only if the items were read without a problem.
    if (!in.Failed() && r.nextAppearanceOfCollectables.size() != PlayLaterData::kCollectableKinds) {
      in.Fail("'nextAppearanceOfCollectables' must hold " + std::to_string(PlayLaterData::kCollectableKinds) +
              " integers (the timed kinds 2, 3, 4 and 5)");
    }
  }
  // JSON objects cannot repeat a key once parsed, so the maps need no duplicate check.
  if (const Json* v = in.Member("targetScoreReachedPerGrid")) {
    if (!v->is_object()) {
      in.Fail("'targetScoreReachedPerGrid' must be an object of world ids");
    } else {
      for (const auto& [world, grids] : v->items()) {
        const std::string where = "'targetScoreReachedPerGrid." + world + "'";
        if (!grids.is_object()) {
          in.Fail(where + " must be an object of grid widths");
          break;
        }
        // Looking the world up before the loop creates its entry, so a world with an empty object
        // is kept.
        OrderedMap<int, int>& perGrid = r.targetScoreReachedPerGrid[world];
        for (const auto& [grid, count] : grids.items()) {
          perGrid[in.IntKey(grid, where)] = in.IntegerOf<int>(count, where);
        }
      }
    }
  }
  if (const Json* v = in.Member("unlockedWorldsAndGridX")) {
    if (!v->is_object()) {
      in.Fail("'unlockedWorldsAndGridX' must be an object of world ids");
    } else {
      for (const auto& [world, grids] : v->items()) {
        r.unlockedWorldsAndGridX[world] = in.IntArray(grids, "'unlockedWorldsAndGridX." + world + "'");
      }
    }
  }
  return r;
}

// Takes the problem string as well as the reader, because each entry that is an object gets a
// nested reader of its own. Sharing the string lets a failure inside one entry stop the outer
// reader too.
MyAllRemoteConfigData RemoteConfigFrom(ObjectReader& in, std::string& problem) {
  MyAllRemoteConfigData r;
  r.last_date = in.Integer<std::int64_t>("last_date");
  MyAllRemoteConfigData::Entries(r, [&](std::string_view name, std::optional<MyRemoteConfigValues>& entry) {
    const Json* v = in.Member(name);
    if (v == nullptr || v->is_null()) return;
    ObjectReader values(*v, std::string(name), problem);
    // The entry is made present before its texts are read, so three nulls give a present entry
    // with empty texts, unlike a null entry.
    MyRemoteConfigValues& out = entry.emplace();
    out.state = values.OptionalString("state");
    out.content = values.OptionalString("content");
    out.extras = values.OptionalString("extras");
    // The outer check sees only the entry names, so each nested object has to reject its own
    // unknown members.
    values.RejectUnknown();
  });
  return r;
}

}  // namespace

// Compares with the output of RecordKindName, so each spelling is kept in one place and the match
// is exact, including case. A new kind must also be added to this list, or its name will not be
// recognised.
std::optional<RecordKind> ParseRecordKind(std::string_view name) {
  for (const RecordKind kind :
       {RecordKind::Score, RecordKind::LeaderBoard, RecordKind::PlayLater, RecordKind::RemoteConfig}) {
    if (RecordKindName(kind) == name) return kind;
  }
  return std::nullopt;
}

std::string_view RecordKindName(RecordKind kind) {
  switch (kind) {
    case RecordKind::Score:
      return "score";
    case RecordKind::LeaderBoard:
      return "leaderboard";
    case RecordKind::PlayLater:
      return "playlater";
    case RecordKind::RemoteConfig:
      return "remoteconfig";
  }
  return "?";
}

// Works from the position alone: a PlayLaterData record has index 2 and gets the enumerator with
// value 2. A new record type needs the same place in both lists.
RecordKind KindOf(const SaveRecord& record) {
  // The variant lists the records in the enumeration's order.
  static_assert(std::is_same_v<std::variant_alternative_t<0, SaveRecord>, ScoreData>);
  static_assert(std::is_same_v<std::variant_alternative_t<1, SaveRecord>, LeaderBoardData>);
  static_assert(std::is_same_v<std::variant_alternative_t<2, SaveRecord>, PlayLaterData>);
  static_assert(std::is_same_v<std::variant_alternative_t<3, SaveRecord>, MyAllRemoteConfigData>);
  return static_cast<RecordKind>(record.index());
}

nlohmann::ordered_json ToJson(const SaveRecord& record) {
  return std::visit([](const auto& r) { return ToJsonOf(r); }, record);
}

RecordFromJson FromJson(RecordKind kind, const nlohmann::ordered_json& json) {
  std::string problem;
  ObjectReader in(json, "", problem);
  SaveRecord record;
  switch (kind) {
    case RecordKind::Score:
      record = ScoreFrom(in);
      break;
    case RecordKind::LeaderBoard:
      record = LeaderBoardFrom(in);
      break;
    case RecordKind::PlayLater:
      record = PlayLaterFrom(in);
      break;
    case RecordKind::RemoteConfig:
      record = RemoteConfigFrom(in, problem);
      break;
  }
  // Runs after the switch because it treats any member not yet asked for as unknown.
  in.RejectUnknown();
  // On failure the record may be partly filled with defaults, so it is dropped and only the
  // message is returned.
  if (!problem.empty()) return {std::nullopt, std::move(problem)};
  return {std::move(record), {}};
}

namespace {

// Builds the document from the parser's events, appending each member and keeping an
// index of the open object's names for the rare name given twice.
class OrderedBuilder {
 public:
  // Returning true tells the parser to carry on; every scalar event stores its value through Put.
  bool null() { return Put(Json(nullptr)); }
  bool boolean(bool value) { return Put(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return Put(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return Put(Json(value)); }
  bool number_float(Json::number_float_t value, const std::string&) { return Put(Json(value)); }
  bool string(Json::string_t& value) { return Put(Json(std::move(value))); }
  bool binary(Json::binary_t& value) { return Put(Json::binary(std::move(value))); }
  // The container is added to its parent first and then pushed, so that the values that follow go
  // into the stored copy.
  bool start_object(std::size_t) {
    Json* object = Add(Json::object());
    open.push_back(Open{object, {}, {}});
    return true;
  }
  // Only remembers the name; the member is created when its value arrives in the next event.
  bool key(Json::string_t& name) {
    open.back().name = std::move(name);
    return true;
  }
  bool end_object() {
    open.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    Json* array = Add(Json::array());
    open.push_back(Open{array, {}, {}});
    return true;
  }
  bool end_array() {
    open.pop_back();
    return true;
  }
  // Returning false makes sax_parse report failure without throwing.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  Json Take() { return std::move(root); }

 private:
  struct Open {
    Json* value;
    std::string name;                                 // the member the next value is for
    std::unordered_map<std::string, std::size_t> at;  // member name -> position
  };

  bool Put(Json value) {
    Add(std::move(value));
    return true;
  }
  // Only the innermost open value grows, so the pointers to the ones around it stay valid.
  Json* Add(Json value) {
    // With nothing open the value is the document itself, which may also be a bare number or
    // string.
    if (open.empty()) {
      root = std::move(value);
      return &root;
    }
    Open& parent = open.back();
    if (parent.value->is_array()) {
      Json::array_t& items = parent.value->get_ref<Json::array_t&>();
      items.push_back(std::move(value));
      return &items.back();
    }
    auto& members = static_cast<Json::object_t::Container&>(parent.value->get_ref<Json::object_t&>());
    // Records the position the member would get if new. For {"a":1,"b":2,"a":3}, a gets 0 and b
    // gets 1; the second a finds 0 and overwrites the value there, giving {"a":3,"b":2}. The last
    // value wins but keeps the first place.
    const auto [slot, added] = parent.at.try_emplace(parent.name, members.size());
    if (!added) {
      members[slot->second].second = std::move(value);
      return &members[slot->second].second;
    }
    // The name can be moved out because the index holds its own copy and key() sets a new one
    // before the next value.
    members.emplace_back(std::move(parent.name), std::move(value));
    return &members.back().second;
  }

  Json root;
  std::vector<Open> open;
};

}  // namespace

// Callers can test the result with is_discarded(). FromJson, given such a value, reports that the
// record is not an object.
Json ParseOrdered(std::string_view text) {
  OrderedBuilder builder;
  if (!Json::sax_parse(text, &builder)) return Json(Json::value_t::discarded);
  return builder.Take();
}

}  // namespace game::savetool
