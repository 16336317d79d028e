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

#include "engine/serialization/NrbfCollections.h"
#include "engine/serialization/NrbfGraph.h"

namespace engine::nrbf::test {

inline const std::filesystem::path& SharedDir() {
  static const std::filesystem::path dir = std::filesystem::path(FH_SOURCE_DIR) / ".." / "shared" / "nrbf";
  return dir;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "same" or where two byte strings first differ; keeps failures readable (no dumps of binary).
inline std::string FirstDifference(std::string_view a, std::string_view b) {
  if (a == b) return "same";
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return "differ at byte " + std::to_string(i) + " (sizes " + std::to_string(a.size()) + " and " +
         std::to_string(b.size()) + ")";
}

// The four save files the original game writes.
inline constexpr std::string_view kSharedFiles[] = {"sysr", "syslbs", "sysptr", "sysrcg"};

inline std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

inline void AppendJsonString(std::string& out, std::string_view s) {
  out += '"';
  for (const char ch : s) {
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

}  // namespace engine::nrbf::test
