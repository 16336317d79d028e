/*
 * Loads reference saves, compares byte strings, and turns graphs into text or builds one in
 * memory, so a test can check a result with one string comparison. ToJson walks a graph from a
 * value, trying each way to read it in turn, and calls itself for what lies inside; strings go
 * through AppendJsonString, and member names first through PropertyName. BuildPlayLater takes the
 * other direction and makes a graph from code, with no file behind it, for tests of the writer.
 */
#pragma once
// Shared helpers of the serialization tests: the reference files, and a JSON rendering
// of a graph in the shape of the reference .json files (records as objects keyed by
// member name, lists as arrays, dictionaries as objects), so a graph can be compared
// with the expected values as one string.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serialization/NrbfCollections.h"
#include "engine/serialization/NrbfGraph.h"

namespace engine::nrbf::test {

inline const std::filesystem::path& SharedDir() {
  static const std::filesystem::path dir =
      std::filesystem::path(FH_SOURCE_DIR) / "tests" / "fixtures" / "nrbf";
  return dir;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  // A file that cannot be opened yields an empty string, not an error; binary mode keeps line-end
  // bytes as they are.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "same" or where two byte strings first differ; keeps failures readable (no dumps of binary).
inline std::string FirstDifference(std::string_view a, std::string_view b) {
  if (a == b) return "same";
  // If one string is a prefix of the other, the scan ends at the shorter size: "abc" and "abcd"
  // differ at byte 3.
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return "differ at byte " + std::to_string(i) + " (sizes " + std::to_string(a.size()) + " and " +
         std::to_string(b.size()) + ")";
}

// The four reference save files (tests/fixtures), as the first versions wrote them.
inline constexpr std::string_view kSharedFiles[] = {"sysr", "syslbs", "sysptr", "sysrcg"};

inline std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

inline void AppendJsonString(std::string& out, std::string_view s) {
  out += '"';
  for (const char ch : s) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the `< 0x20` test
    // below; as unsigned they go out unchanged, so UTF-8 text survives.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

// "<highScore>k__BackingField" -> "highScore"; other names unchanged.
inline std::string_view PropertyName(std::string_view member) {
  constexpr std::string_view kSuffix = ">k__BackingField";
  // The + 1 asks for at least one character between the brackets. For "<highScore>k__BackingField"
  // the sizes are 26 - 16 - 1 = 9, the length of "highScore".
  if (member.size() > kSuffix.size() + 1 && member.front() == '<' && member.ends_with(kSuffix)) {
    return member.substr(1, member.size() - kSuffix.size() - 1);
  }
  return member;
}

// Renders `value` as compact JSON. Depth-limited so a cyclic graph cannot recurse forever.
inline std::string ToJson(const Graph& graph, Value value, int depth = 0) {
  if (depth > 64) return "\"<too deep>\"";
  std::string out;
  if (value.IsNull()) return "null";
  if (auto v = value.AsInt32()) return std::to_string(*v);
  if (auto v = value.AsInt64()) return std::to_string(*v);
  if (auto v = value.AsBoolean()) return *v ? "true" : "false";
  if (value.IsPrimitive()) return "\"<kind " + std::to_string(static_cast<int>(value.Kind())) + ">\"";
  if (auto s = graph.StringOf(value)) {
    AppendJsonString(out, *s);
    return out;
  }
  // Lists and dictionaries are class objects too, so both are tried before ClassAt; otherwise they
  // would print their internal fields.
  if (auto items = ReadList(graph, value)) {
    out += '[';
    for (std::size_t i = 0; i < items->size(); ++i) {
      if (i > 0) out += ',';
      out += ToJson(graph, (*items)[i], depth + 1);
    }
    return out + ']';
  }
  if (auto pairs = ReadDictionary(graph, value)) {
    out += '{';
    for (std::size_t i = 0; i < pairs->size(); ++i) {
      if (i > 0) out += ',';
      const auto& [k, v] = (*pairs)[i];
      if (auto ks = graph.StringOf(k)) {
        AppendJsonString(out, *ks);
      } else {
        // A JSON key must be a string, so an integer key 8 is rendered first and then quoted as
        // "8".
        AppendJsonString(out, ToJson(graph, k, depth + 1));
      }
      out += ':';
      out += ToJson(graph, v, depth + 1);
    }
    return out + '}';
  }
  if (const ClassObject* c = graph.ClassAt(value)) {
    const ClassInfo& info = graph.ClassOf(*c);
    out += '{';
    // Names come from the class and values from the object, matched by position, in the order the
    // class defines.
    for (std::size_t i = 0; i < info.members.size(); ++i) {
      if (i > 0) out += ',';
      AppendJsonString(out, PropertyName(info.members[i].name));
      out += ':';
      out += ToJson(graph, c->members[i], depth + 1);
    }
    return out + '}';
  }
  if (const ArrayObject* a = graph.ArrayAt(value)) {
    out += '[';
    for (std::size_t i = 0; i < a->elements.size(); ++i) {
      if (i > 0) out += ',';
      out += ToJson(graph, a->elements[i], depth + 1);
    }
    return out + ']';
  }
  return "\"<unresolved>\"";
}

inline constexpr std::string_view kGameLibrary =
    "Fernhollow, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

inline MemberInfo Int32Member(std::string name) {
  return {std::move(name), TypeInfo::Primitive(PrimitiveType::Int32)};
}

// The play-later record: lists, a dictionary of dictionaries, a dictionary of lists.
inline Graph BuildPlayLater(const std::vector<std::string>& worlds) {
  Graph graph;
  const std::int32_t library = graph.AddLibrary(kGameLibrary);
  const ElementType intType = PrimitiveElement(PrimitiveType::Int32);
  const ElementType stringType = StringElement();
  const ElementType intList = ListElement(intType);
  const ElementType intMap = DictionaryElement(intType, intType);
  std::vector<MemberInfo> members;
  for (const char* name : {"currentScore", "bonusScore", "fillScore", "level", "lastPlayedGridX",
                           "nextTargetScore", "scoreAddedToNextTarget", "health"}) {
    members.push_back(Int32Member(name));
  }
  members.push_back({"lastPlayedWorldID", TypeInfo::String()});
  members.push_back({"nextAppearanceOfCollectables", intList.member});
  members.push_back({"targetScoreReachedPerGrid", DictionaryElement(stringType, intMap).member});
  members.push_back({"unlockedWorldsAndGridX", DictionaryElement(stringType, intList).member});
  const std::uint32_t cls = graph.DefineClass({"PlayLaterData", library, members});

  std::vector<ValuePair> reached;
  std::vector<ValuePair> unlocked;
  for (std::size_t w = 0; w < worlds.size(); ++w) {
    std::vector<ValuePair> perGrid;
    for (const int grid : {8, 10, 12, 16, 18, 20}) {
      // Grid 8 is reached in every world, 10 only in those with an odd index: worlds[0] has 1 for
      // 8 alone, worlds[1] for 8 and 10, and the rest are 0.
      perGrid.emplace_back(Value::Int32(grid), Value::Int32(grid == 8 || (grid == 10 && w % 2 == 1) ? 1 : 0));
    }
    reached.emplace_back(graph.InternedString(worlds[w]), MakeDictionary(graph, intType, intType, perGrid));
  }
  for (std::size_t w = 0; w < worlds.size(); ++w) {
    std::vector<std::int32_t> grids = {6, 8, 10};
    // So worlds[0] unlocks 6, 8 and 10, and worlds[1] also 12.
    if (w % 2 == 1) grids.push_back(12);
    unlocked.emplace_back(graph.InternedString(worlds[w]), MakeIntList(graph, grids));
  }
  const std::vector<std::int32_t> appearances = {20, 0, 35, 41};
  // The values follow `members` by position, 42 for currentScore through 2 for health, then the
  // string, the list and the two dictionaries; a member added above needs its value at the same
  // place here.
  graph.SetRoot(graph.AddClassObject(
      cls, {Value::Int32(42), Value::Int32(15), Value::Int32(3), Value::Int32(4), Value::Int32(10),
            Value::Int32(50), Value::Int32(13), Value::Int32(2), graph.InternedString(worlds.back()),
            MakeIntList(graph, appearances), MakeDictionary(graph, stringType, intMap, reached),
            MakeDictionary(graph, stringType, intList, unlocked)}));
  return graph;
}

}  // namespace engine::nrbf::test
