/*
 * Converts the game's save records to MS-NRBF object graphs and back. Encoding builds a Graph from
 * its library and classes to the values and finally the root, then WriteGraph turns it into bytes.
 * Decoding parses the bytes with ReadGraph, matches the root's class name and runs the Map
 * overload for that record. Each Map call has its own FileMapper, which hands out fallback values
 * on bad data and remembers the first problem, so a filled record counts only once Finish has
 * found no problem. The name tables are shared by both directions and pair with values by
 * position, so their order is part of the format.
 */
#include "game/persistence/SaveRecordCodec.h"

#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/serialization/NrbfCollections.h"
#include "engine/serialization/NrbfGraph.h"
#include "engine/serialization/NrbfReader.h"
#include "engine/serialization/NrbfWriter.h"

namespace game {
namespace {

using engine::nrbf::ClassInfo;
using engine::nrbf::ClassObject;
using engine::nrbf::ElementType;
using engine::nrbf::Error;
using engine::nrbf::Graph;
using engine::nrbf::MemberInfo;
using engine::nrbf::PrimitiveType;
using engine::nrbf::Result;
using engine::nrbf::TypeInfo;
using engine::nrbf::Value;
using engine::nrbf::ValuePair;

// Used both to write the nested objects and to recognise them in ObjectOfClass, so the two
// directions cannot drift apart.
constexpr std::string_view kValuesClassName = "MyRemoteConfigScript+MyRemoteConfigValues";
// Paired by position with the ints array in Map and with the first eight values in
// EncodeSaveRecord; a name added or moved here needs the same change in both.
constexpr std::array<std::string_view, 8> kPlayLaterInts = {
    "currentScore",           "bonusScore", "fillScore", "level", "lastPlayedGridX", "nextTargetScore",
    "scoreAddedToNextTarget", "health"};
// Same order as the pieces array in Map and the three texts EncodeSaveRecord writes for an entry.
constexpr std::array<std::string_view, 3> kValuesPieces = {"state", "content", "extras"};

// Takes the name by value so that a temporary can be moved into the member.
MemberInfo Int32Member(std::string name) {
  return {std::move(name), TypeInfo::Primitive(PrimitiveType::Int32)};
}

// The record class and collection types of PlayLaterData. Their names are long and the
// same for every save, so they are spelled out once.
struct PlayLaterTypes {
  // Members are initialised in the order they are declared, and later ones use earlier ones:
  // reachedMap needs intMap, and root needs three of the collections. Keep that order.
  ElementType intType = engine::nrbf::PrimitiveElement(PrimitiveType::Int32);
  ElementType stringType = engine::nrbf::StringElement();
  engine::nrbf::ListType intList{intType};
  engine::nrbf::DictionaryType intMap{intType, intType};
  engine::nrbf::DictionaryType reachedMap{stringType, intMap.element};
  engine::nrbf::DictionaryType unlockedMap{stringType, intList.element};
  // The root class; its library is set per graph.
  ClassInfo root = RootClass();

 private:
  // Gives twelve members, the eight ints and then four others. EncodeSaveRecord must list its
  // values in exactly this order.
  [[nodiscard]] ClassInfo RootClass() const {
    // The 0 is a placeholder for the library, which each encoding fills in on its own copy.
    ClassInfo info{std::string(kSaveClassName<PlayLaterData>), 0, {}};
    info.members.reserve(kPlayLaterInts.size() + 4);
    for (const std::string_view name : kPlayLaterInts) info.members.push_back(Int32Member(std::string(name)));
    info.members.push_back({"lastPlayedWorldID", TypeInfo::String()});
    info.members.push_back({"nextAppearanceOfCollectables", intList.element.member});
    // The member type comes from the same dictionary type that MakeDictionary is given later, so
    // the declaration and the object agree.
    info.members.push_back({"targetScoreReachedPerGrid", reachedMap.element.member});
    info.members.push_back({"unlockedWorldsAndGridX", unlockedMap.element.member});
    return info;
  }
};

// Built on first use and then shared. It is const, so a caller that needs a library id copies root
// first.
const PlayLaterTypes& Types() {
  static const PlayLaterTypes types;
  return types;
}

// WriteTo returns an error only on failure; bytes gathered up to then are dropped with the local
// string, so no partial file gets out.
Result<std::string> WriteGraph(const Graph& graph) {
  std::string bytes;
  if (auto error = engine::nrbf::WriteTo(graph, bytes)) return *std::move(error);
  return bytes;
}

// Used in both directions: encoding refuses such a record before building anything, and decoding
// refuses it after cutting an overlong list.
std::optional<Error> CheckPlayLater(const PlayLaterData& record) {
  if (record.nextAppearanceOfCollectables.size() != PlayLaterData::kCollectableKinds) {
    return Error{"nextAppearanceOfCollectables holds " +
                 std::to_string(record.nextAppearanceOfCollectables.size()) + " entries, not " +
                 std::to_string(PlayLaterData::kCollectableKinds)};
  }
  return std::nullopt;
}

// Names the place in a record where a problem is found; spelled out only on failure, so
// reading a good file builds no messages.
struct Where {
  // Implicit: most places are a member.
  Where(std::string_view member) : member(member) {}
  // A literal needs its own constructor: going through string_view and then Where would take two
  // user-defined conversions, and an implicit conversion allows one. The std::string overload
  // exists for the same reason.
  Where(const char* member) : member(member) {}
  Where(const std::string& member) : member(member) {}
  // Adds the dictionary key, so a world "A" in member "m" is reported as m["A"].
  Where(std::string_view member, std::string_view world) : member(member), world(world) {}
  [[nodiscard]] std::string Text() const {
    std::string text(member);
    if (world) text += "[\"" + std::string(*world) + "\"]";
    return text;
  }
  // Both fields are views, so the texts they come from must outlive this object; it is meant to be
  // built for a single call.
  std::string_view member;
  std::optional<std::string_view> world;
};

// Reads the members of a file's objects into record fields. Every accessor gives a safe
// value when the file is wrong and keeps the first problem, so a mapper reads straight
// through and checks once at the end.
class FileMapper {
 public:
  // Keeps a reference, so the graph must outlive the mapper.
  explicit FileMapper(const Graph& graph) : graph(graph) {}

  // An empty message means no failure, so every call to Fail must pass some text.
  [[nodiscard]] bool Failed() const noexcept { return !problem.empty(); }
  // Moves the message out, so it is taken once, at the end. The offset is 0 because the accessors
  // keep no byte position.
  [[nodiscard]] Error TakeError() { return Error{std::move(problem), 0}; }
  // Later problems are often consequences of the first, so they are ignored.
  void Fail(std::string message) {
    if (problem.empty()) problem = std::move(message);
  }

  // A missing member comes back as null after the problem is recorded. Accessors that accept null
  // then return an empty value and add nothing.
  [[nodiscard]] Value Member(const ClassObject& object, std::string_view name) {
    if (const Value* v = graph.Member(object, name)) return *v;
    Fail("member '" + std::string(name) + "' is missing");
    return Value::Null();
  }

  [[nodiscard]] int Int32(const ClassObject& object, std::string_view name) {
    const auto v = Member(object, name).AsInt32();
    // When Member has already reported the name as missing, the Failed test avoids building a
    // second message that Fail would discard.
    if (!v && !Failed()) Fail("member '" + std::string(name) + "' is not an Int32");
    return v.value_or(0);
  }

  // Follows Int32 in every respect but the width: 0 on a problem, and one message for each missing
  // or mistyped member.
  [[nodiscard]] std::int64_t Int64(const ClassObject& object, std::string_view name) {
    const auto v = Member(object, name).AsInt64();
    if (!v && !Failed()) Fail("member '" + std::string(name) + "' is not an Int64");
    return v.value_or(0);
  }

  // A string that may be null.
  [[nodiscard]] std::optional<std::string> OptionalString(Value value, const Where& what) {
    // Null is a valid value here, not a problem. A missing member also arrives as null, but Member
    // has recorded it by then.
    if (value.IsNull()) return std::nullopt;
    if (const auto text = graph.StringOf(value)) return std::string(*text);
    Fail(what.Text() + " is not a string");
    return std::nullopt;
  }

  // A list of ints; null reads as empty.
  [[nodiscard]] std::vector<int> IntList(Value value, const Where& what) {
    if (value.IsNull()) return {};
    // On failure the result is empty, which looks the same as a null list; only Failed tells them
    // apart.
    if (auto items = engine::nrbf::ReadIntList(graph, value)) return *std::move(items);
    Fail(what.Text() + " is not a list of Int32");
    return {};
  }

  // Calls visit(key, value) for each pair of a dictionary, in stored order, while it
  // returns true; null reads as empty. The pairs are read in place, and all are checked
  // to be pairs before the first is visited, so a damaged dictionary is reported as such.
  template <class Visit>
  void EachPair(Value value, const Where& what, Visit&& visit) {
    if (value.IsNull()) return;
    const auto entries = engine::nrbf::DictionaryEntries(graph, value);
    engine::nrbf::PairReader pairs(graph);
    // Stays true only while each step succeeds. The loop tests it before entries->size(), so a
    // failed lookup is never dereferenced.
    bool whole = entries.has_value();
    for (std::size_t i = 0; whole && i < entries->size(); ++i) whole = pairs.Read((*entries)[i]).has_value();
    if (!whole) {
      Fail(what.Text() + " is not a dictionary");
      return;
    }
    for (const Value entry : *entries) {
      // The first pass has already read this same entry successfully, so the result is
      // dereferenced without a test.
      const ValuePair pair = *pairs.Read(entry);
      // A visitor returns false after recording its own problem, so nothing is added to the report
      // here.
      if (!visit(pair.first, pair.second)) return;
    }
  }

  // On a bad pair or a repeated key the map returned holds only the pairs before it; the recorded
  // problem makes Finish discard it.
  [[nodiscard]] OrderedMap<int, int> IntMap(Value value, const Where& what) {
    OrderedMap<int, int> map;
    EachPair(value, what, [&](Value k, Value v) {
      const auto key = k.AsInt32();
      const auto count = v.AsInt32();
      // Both halves are tested before either is used, since each is an optional.
      if (!key || !count) {
        Fail(what.Text() + " holds a pair that is not Int32 to Int32");
        return false;
      }
      return AddUnique(map, *key, *count, what);
    });
    return map;
  }

  // A dictionary keyed by world id, each value read by `read(value, where)`.
  template <class V, class Read>
  [[nodiscard]] OrderedMap<std::string, V> ByWorld(Value value, std::string_view what, Read&& read) {
    // Each value is read before its key is checked for repetition, so a fault inside a repeated
    // world is the one reported.
    OrderedMap<std::string, V> map;
    EachPair(value, what, [&](Value k, Value v) {
      const auto key = graph.StringOf(k);
      if (!key) {
        Fail(std::string(what) + " has a key that is not a string");
        return false;
      }
      // The key goes along in Where, so a fault deep inside the value names its world as well as
      // the member.
      V item = read(v, Where(what, *key));
      // After a failed read the item is only a fallback, so it is not stored. Failed also covers
      // members read earlier: if one of those was bad, the walk ends at the first world, since the
      // record is lost anyway.
      return !Failed() && AddUnique(map, std::string(*key), std::move(item), what);
    });
    return map;
  }

  // The class object `value` refers to, if its class is `className`; null gives nullptr
  // without a problem, anything else records one.
  [[nodiscard]] const ClassObject* ObjectOfClass(Value value, std::string_view className,
                                                 std::string_view what) {
    if (value.IsNull()) return nullptr;
    // The pointer test has to come first, because ClassOf needs a real object. Only the class name
    // is compared, so the object's library plays no part.
    const ClassObject* object = graph.ClassAt(value);
    if (object == nullptr || graph.ClassOf(*object).name != className) {
      Fail(std::string(what) + " is not a " + std::string(className));
      return nullptr;
    }
    return object;
  }

 private:
  // Tests before storing, because map[key] would silently replace the earlier value and hide the
  // repetition.
  template <class K, class V>
  bool AddUnique(OrderedMap<K, V>& map, const K& key, V value, const Where& what) {
    if (map.contains(key)) {
      // The choice is made at compile time because std::to_string has no overload for a string
      // key, so the other branch must not be compiled for it.
      if constexpr (std::is_same_v<K, std::string>) {
        Fail(what.Text() + " repeats the key \"" + key + "\"");
      } else {
        Fail(what.Text() + " repeats the key " + std::to_string(key));
      }
      return false;
    }
    map[key] = std::move(value);
    return true;
  }

  const Graph& graph;
  // The first problem found, or empty while there is none.
  std::string problem;
};

// The root object, if it is an instance of `className`.
Result<const ClassObject*> RootOfClass(const Graph& graph, std::string_view className) {
  // The pointer returned belongs to the graph and is valid only as long as the graph is.
  const ClassObject* root = graph.RootClass();
  if (root == nullptr) return Error{"the root object is not a class instance"};
  const std::string& name = graph.ClassOf(*root).name;
  if (name != className) {
    return Error{"the file holds a '" + name + "', not a '" + std::string(className) + "'"};
  }
  return root;
}

// The last step of every Map overload: the error wins over the record, however much of it was
// filled.
template <class Record>
Result<Record> Finish(FileMapper& mapper, Record record) {
  if (mapper.Failed()) return mapper.TakeError();
  return record;
}

// --- one mapper per record, chosen by overload ---

Result<ScoreData> Map(const Graph& graph, const ClassObject& root, std::type_identity<ScoreData>) {
  FileMapper m(graph);
  ScoreData record;
  // The property's storage name is looked up, not the plain name, and the encoder builds it with
  // the same helper.
  record.highScore = m.Int32(root, engine::nrbf::BackingFieldName("highScore"));
  record.highLevel = m.Int32(root, engine::nrbf::BackingFieldName("highLevel"));
  return Finish(m, record);
}

Result<LeaderBoardData> Map(const Graph& graph, const ClassObject& root,
                            std::type_identity<LeaderBoardData>) {
  FileMapper m(graph);
  LeaderBoardData record;
  // The two names start with different cases, in the file as in the record. The encoder spells
  // them the same way, so neither can be tidied alone.
  record.uploadedBestScore = m.Int32(root, engine::nrbf::BackingFieldName("uploadedBestScore"));
  record.UploadedMaxLevel = m.Int32(root, engine::nrbf::BackingFieldName("UploadedMaxLevel"));
  return Finish(m, record);
}

Result<PlayLaterData> Map(const Graph& graph, const ClassObject& root, std::type_identity<PlayLaterData>) {
  FileMapper m(graph);
  PlayLaterData record;
  // Targets in the order of kPlayLaterInts, so index 3 reads "level" into record.level. The loop
  // runs to the size of the name table, so this array must not be shorter.
  int* const ints[] = {&record.currentScore,
                       &record.bonusScore,
                       &record.fillScore,
                       &record.level,
                       &record.lastPlayedGridX,
                       &record.nextTargetScore,
                       &record.scoreAddedToNextTarget,
                       &record.health};
  for (std::size_t i = 0; i < kPlayLaterInts.size(); ++i) *ints[i] = m.Int32(root, kPlayLaterInts[i]);
  // A null id becomes an empty string, and encoding the record again writes an empty string object
  // rather than null.
  record.lastPlayedWorldID =
      m.OptionalString(m.Member(root, "lastPlayedWorldID"), "lastPlayedWorldID").value_or("");
  record.nextAppearanceOfCollectables =
      m.IntList(m.Member(root, "nextAppearanceOfCollectables"), "nextAppearanceOfCollectables");
  // The inner lambda receives the place including the world, so IntMap's messages point at one
  // world's dictionary.
  record.targetScoreReachedPerGrid = m.ByWorld<OrderedMap<int, int>>(
      m.Member(root, "targetScoreReachedPerGrid"), "targetScoreReachedPerGrid",
      [&](Value v, const Where& where) { return m.IntMap(v, where); });
  record.unlockedWorldsAndGridX =
      m.ByWorld<std::vector<int>>(m.Member(root, "unlockedWorldsAndGridX"), "unlockedWorldsAndGridX",
                                  [&](Value v, const Where& where) { return m.IntList(v, where); });
  // The first versions could read a list longer than the four timed kinds and used its
  // first four entries; such a file loads the same way. A shorter one stays damaged.
  auto& collectables = record.nextAppearanceOfCollectables;
  // The cut must come before CheckPlayLater, which wants the exact size: six entries become four
  // and pass, while three stay three and fail.
  if (collectables.size() > PlayLaterData::kCollectableKinds)
    collectables.resize(PlayLaterData::kCollectableKinds);
  // A null list reads as empty without a problem, so it is refused here for holding 0 entries. If
  // something failed earlier, that message stands and the check is skipped.
  if (!m.Failed()) {
    if (auto problem = CheckPlayLater(record)) m.Fail(std::move(problem->message));
  }
  return Finish(m, std::move(record));
}

Result<MyAllRemoteConfigData> Map(const Graph& graph, const ClassObject& root,
                                  std::type_identity<MyAllRemoteConfigData>) {
  FileMapper m(graph);
  MyAllRemoteConfigData record;
  // Read through the 64-bit accessor, matching the Int64 member the encoder declares.
  record.last_date = m.Int64(root, "last_date");
  MyAllRemoteConfigData::Entries(
      record, [&](std::string_view name, std::optional<MyRemoteConfigValues>& entry) {
        // A null member leaves the entry without a value, which the encoder writes as null again.
        const ClassObject* values = m.ObjectOfClass(m.Member(root, name), kValuesClassName, name);
        if (values == nullptr) return;
        // The entry gets a value even if all three pieces turn out null, which keeps an object
        // with null pieces distinct from a null object.
        MyRemoteConfigValues& out = entry.emplace();
        // Paired by index with kValuesPieces.
        std::optional<std::string>* const pieces[] = {&out.state, &out.content, &out.extras};
        for (std::size_t i = 0; i < kValuesPieces.size(); ++i) {
          // Where stores only a view, so the joined text is kept in a local that outlives the
          // call. It reads as the entry's name, a dot and the piece.
          const std::string where = std::string(name) + "." + std::string(kValuesPieces[i]);
          *pieces[i] = m.OptionalString(m.Member(*values, kValuesPieces[i]), where);
        }
      });
  return Finish(m, std::move(record));
}

// Puts the position into the message as well, for callers that show only the text, and keeps it in
// the error's offset.
Result<Graph> ReadGraph(std::string_view bytes) {
  auto graph = engine::nrbf::Read(bytes);
  if (!graph) {
    const Error& e = graph.error();
    return Error{e.message + " at byte " + std::to_string(e.offset), e.offset};
  }
  return graph;
}

template <class Record>
Result<Record> MapRoot(const Graph& graph) {
  // Tests the name before mapping, so another record's file is reported as such and not as a list
  // of missing members.
  auto root = RootOfClass(graph, kSaveClassName<Record>);
  if (!root) return root.error();
  // The first star opens the Result and the second follows the pointer. The empty tag argument
  // selects the overload.
  return Map(graph, **root, std::type_identity<Record>{});
}

}  // namespace

Result<std::string> EncodeSaveRecord(const ScoreData& record) {
  Graph graph;
  const std::int32_t library = graph.AddLibrary(kSaveLibraryName);
  // Members and values are matched by position: highScore comes first in this definition and first
  // in the values below.
  const std::uint32_t cls = graph.DefineClass({std::string(kSaveClassName<ScoreData>),
                                               library,
                                               {Int32Member(engine::nrbf::BackingFieldName("highScore")),
                                                Int32Member(engine::nrbf::BackingFieldName("highLevel"))}});
  graph.SetRoot(graph.AddClassObject(cls, {Value::Int32(record.highScore), Value::Int32(record.highLevel)}));
  return WriteGraph(graph);
}

Result<std::string> EncodeSaveRecord(const LeaderBoardData& record) {
  Graph graph;
  const std::int32_t library = graph.AddLibrary(kSaveLibraryName);
  const std::uint32_t cls =
      graph.DefineClass({std::string(kSaveClassName<LeaderBoardData>),
                         library,
                         {Int32Member(engine::nrbf::BackingFieldName("uploadedBestScore")),
                          Int32Member(engine::nrbf::BackingFieldName("UploadedMaxLevel"))}});
  // Best score first, then level, as the class above declares them.
  graph.SetRoot(graph.AddClassObject(
      cls, {Value::Int32(record.uploadedBestScore), Value::Int32(record.UploadedMaxLevel)}));
  return WriteGraph(graph);
}

Result<std::string> EncodeSaveRecord(const PlayLaterData& record) {
  // Stops before any graph is built, since decoding would refuse a file with another number of
  // entries.
  if (auto problem = CheckPlayLater(record)) return *std::move(problem);
  const PlayLaterTypes& t = Types();
  // For a sense of the reservation below: three worlds in both maps give 16 + 30 + 9 = 55.
  Graph graph;
  // Per world a dictionary (its object, pair array and pairs) and a list (its object and
  // array), and a few more for the root's own members.
  graph.Reserve(16 + record.targetScoreReachedPerGrid.size() * 10 + record.unlockedWorldsAndGridX.size() * 3,
                16);
  const std::int32_t library = graph.AddLibrary(kSaveLibraryName);
  // A copy, because the shared types are const and the library id belongs to this graph alone.
  ClassInfo rootClass = t.root;
  rootClass.library = library;
  const std::uint32_t cls = graph.DefineClass(std::move(rootClass));

  // World ids are the game's constant strings: one object wherever they appear (the
  // field and the keys of both dictionaries), as the earlier versions' files have them.
  std::vector<ValuePair> reached;
  reached.reserve(record.targetScoreReachedPerGrid.size());
  std::vector<ValuePair> perGrid;  // reused for every world
  for (const auto& [world, grids] : record.targetScoreReachedPerGrid) {
    // clear keeps the capacity, so a later world allocates only if it has more pairs than any
    // before it.
    perGrid.clear();
    for (const auto& [grid, count] : grids) perGrid.emplace_back(Value::Int32(grid), Value::Int32(count));
    reached.emplace_back(graph.InternedString(world), engine::nrbf::MakeDictionary(graph, t.intMap, perGrid));
  }
  std::vector<ValuePair> unlocked;
  unlocked.reserve(record.unlockedWorldsAndGridX.size());
  for (const auto& [world, grids] : record.unlockedWorldsAndGridX) {
    unlocked.emplace_back(graph.InternedString(world), engine::nrbf::MakeIntList(graph, grids));
  }
  const Value worldId = graph.InternedString(record.lastPlayedWorldID);
  const Value collectables = engine::nrbf::MakeIntList(graph, record.nextAppearanceOfCollectables);
  // The outer dictionaries come after the loops because their pairs hold the inner collections
  // made there.
  const Value reachedMap = engine::nrbf::MakeDictionary(graph, t.reachedMap, reached);
  const Value unlockedMap = engine::nrbf::MakeDictionary(graph, t.unlockedMap, unlocked);
  // Eight ints in the order of kPlayLaterInts, then the four members RootClass appends. Two ints
  // swapped here would still make a well-formed file, only with the wrong values.
  graph.SetRoot(graph.AddClassObject(
      cls, {Value::Int32(record.currentScore), Value::Int32(record.bonusScore),
            Value::Int32(record.fillScore), Value::Int32(record.level), Value::Int32(record.lastPlayedGridX),
            Value::Int32(record.nextTargetScore), Value::Int32(record.scoreAddedToNextTarget),
            Value::Int32(record.health), worldId, collectables, reachedMap, unlockedMap}));
  return WriteGraph(graph);
}

Result<std::string> EncodeSaveRecord(const MyAllRemoteConfigData& record) {
  Graph graph;
  const std::int32_t library = graph.AddLibrary(kSaveLibraryName);
  std::vector<MemberInfo> pieces;
  for (const std::string_view piece : kValuesPieces)
    pieces.push_back({std::string(piece), TypeInfo::String()});
  // Defined once and before the entries, since every entry object refers to it by this id.
  const std::uint32_t valuesClass =
      graph.DefineClass({std::string(kValuesClassName), library, std::move(pieces)});

  // These two lists grow in step: last_date is at index 0 in both, and each entry adds one member
  // and one value.
  std::vector<MemberInfo> members = {{"last_date", TypeInfo::Primitive(PrimitiveType::Int64)}};
  std::vector<Value> values = {Value::Int64(record.last_date)};
  members.reserve(1 + MyAllRemoteConfigData::kEntryCount);
  values.reserve(1 + MyAllRemoteConfigData::kEntryCount);
  // Each text is a string object of its own, even where two are equal: the values come
  // from splitting separate texts, and the earlier versions' files repeat them. The one
  // exception is the empty text, which the platform keeps as a single object that every
  // empty piece refers to.
  auto text = [&](const std::optional<std::string>& s) {
    // Null and empty stay different in the file, so an absent piece is still absent after loading.
    if (!s) return Value::Null();
    return s->empty() ? graph.InternedString("") : graph.NewString(*s);
  };
  MyAllRemoteConfigData::Entries(
      record, [&](std::string_view name, const std::optional<MyRemoteConfigValues>& entry) {
        // The member is declared before the entry is tested, so a null entry is still part of the
        // class; skipping it would make decoding report it as missing.
        members.push_back({std::string(name), TypeInfo::Class(std::string(kValuesClassName), library)});
        if (!entry) {
          values.push_back(Value::Null());
          return;
        }
        // A braced list is evaluated left to right, so the texts join the graph in the order
        // state, content, extras, before the object that holds them.
        values.push_back(Value::Object(graph.AddClassObject(
            valuesClass, {text(entry->state), text(entry->content), text(entry->extras)})));
      });
  // The root class comes last because its member list is complete only after the walk over the
  // entries.
  const std::uint32_t cls =
      graph.DefineClass({std::string(kSaveClassName<MyAllRemoteConfigData>), library, std::move(members)});
  graph.SetRoot(graph.AddClassObject(cls, std::move(values)));
  return WriteGraph(graph);
}

// Inside the visitor r has its concrete type, so the overload for that record is an exact match
// and this one is not called again.
Result<std::string> EncodeSaveRecord(const SaveRecord& record) {
  return std::visit([](const auto& r) { return EncodeSaveRecord(r); }, record);
}

// The body lives here and not in the header, so only the records instantiated below can be decoded
// from other sources.
template <class Record>
Result<Record> DecodeSaveRecord(std::string_view bytes) {
  auto graph = ReadGraph(bytes);
  if (!graph) return graph.error();
  return MapRoot<Record>(*graph);
}

// These match the extern declarations in the header. A new record needs a line in both places, a
// class name, a Map overload and a branch in DecodeAnySaveRecord.
template Result<ScoreData> DecodeSaveRecord<ScoreData>(std::string_view);
template Result<LeaderBoardData> DecodeSaveRecord<LeaderBoardData>(std::string_view);
template Result<PlayLaterData> DecodeSaveRecord<PlayLaterData>(std::string_view);
template Result<MyAllRemoteConfigData> DecodeSaveRecord<MyAllRemoteConfigData>(std::string_view);

// Parses once and then chooses by name, instead of trying one record type after another.
Result<SaveRecord> DecodeAnySaveRecord(std::string_view bytes) {
  auto graph = ReadGraph(bytes);
  if (!graph) return graph.error();
  const ClassObject* root = graph->RootClass();
  if (root == nullptr) return Error{"the root object is not a class instance"};
  const std::string& name = graph->ClassOf(*root).name;
  // Takes the tag both to select the Map overload and to name the variant's alternative. It
  // captures the graph and root by reference, so it is used only within this call.
  auto as = [&](auto tag) -> Result<SaveRecord> {
    using Record = typename decltype(tag)::type;
    auto record = Map(*graph, *root, tag);
    if (!record) return record.error();
    return SaveRecord(std::in_place_type<Record>, *std::move(record));
  };
  // Each comparison is on the whole name; a name that matches none falls through to the error,
  // which quotes it.
  if (name == kSaveClassName<ScoreData>) return as(std::type_identity<ScoreData>{});
  if (name == kSaveClassName<LeaderBoardData>) return as(std::type_identity<LeaderBoardData>{});
  if (name == kSaveClassName<PlayLaterData>) return as(std::type_identity<PlayLaterData>{});
  if (name == kSaveClassName<MyAllRemoteConfigData>) return as(std::type_identity<MyAllRemoteConfigData>{});
  return Error{"the file holds a '" + name + "', which is none of the game's save records"};
}

}  // namespace game
