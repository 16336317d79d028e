/*
 * Keeps the editor-set values in a map from "Component.field" to a typed value and hands them out
 * through getters that check type and range. Load or Parse fills the map, Override may then change
 * entries that exist, and the getters read them. A getter does not stop on a bad value: it records
 * a message in `problems` and returns a fallback, so one run can gather many problems. The getters
 * also note each name they are asked for, which Unread later compares with the map.
 */
#include "app/content/Tunables.h"

#include <spdlog/fmt/ranges.h>
#include <spdlog/spdlog.h>
#include <toml++/toml.h>

#include <algorithm>

#include "app/content/TomlFile.h"
#include "engine/runtime/FileRead.h"
#include "engine/runtime/ParseNumber.h"

namespace app {

namespace {
// The cases follow the order of the alternatives in Value, as they do in Show and Override. Adding
// or moving an alternative means changing all three together.
const char* TypeName(const Tunables::Value& v) {
  switch (v.index()) {
    case 0:
      return "an integer";
    case 1:
      return "a number";
    case 2:
      return "true or false";
    case 3:
      return "a text";
    default:
      return "a list of numbers";
  }
}

// A value as a message shows it: numbers as numbers, texts in quotes, lists in brackets.
std::string Show(const Tunables::Value& v) {
  switch (v.index()) {
    case 0:
      return std::to_string(std::get<std::int64_t>(v));
    case 1:
      return fmt::format("{}", std::get<double>(v));
    case 2:
      return std::get<bool>(v) ? "true" : "false";
    case 3:
      return "\"" + std::get<std::string>(v) + "\"";
    default: {
      const auto& list = std::get<std::vector<double>>(v);
      // A list holding 0.5 and 2.5 is shown as [0.5, 2.5].
      return fmt::format("[{}]", fmt::join(list, ", "));
    }
  }
}
}  // namespace

// Reads the bytes here and leaves the rest to Parse, so a file and a text given directly go
// through the same checks.
std::variant<Tunables, std::string> Tunables::Load(const std::filesystem::path& file) {
  if (auto problem = NotAFile(file)) return *problem;
  const engine::FileBytes text = engine::ReadWholeFile(file);  // capped, as every content read
  if (!text.bytes) return file.string() + ": cannot be read (" + text.problem + ")";
  return Parse(*text.bytes, file.string());
}

// Flattens two levels into dotted names: gridX under [WorldGeneratorScript] becomes
// "WorldGeneratorScript.gridX". A table nested deeper is refused, and the first bad entry ends the
// parse without a partial result.
std::variant<Tunables, std::string> Tunables::Parse(std::string_view text, std::string_view source) {
  auto parsed = ParseToml(text, source);
  if (auto* problem = std::get_if<std::string>(&parsed)) return *problem;
  const toml::table table = std::move(std::get<toml::table>(parsed));
  Tunables t;
  t.source = source;
  for (const auto& [component, node] : table) {
    const toml::table* fields = node.as_table();
    if (!fields) return std::string(source) + ": '" + std::string(component.str()) + "' must be a [table]";
    for (const auto& [field, value] : *fields) {
      const std::string name = std::string(component.str()) + "." + std::string(field.str());
      // value_exact keeps the type as written: 5 is stored as an integer, 5.0 as a double. That
      // choice lasts, since Int refuses a stored 5.0 while Float takes either, and Override parses
      // new text by the stored type.
      if (auto i = value.value_exact<std::int64_t>()) {
        t.values[name] = *i;
      } else if (auto d = value.value_exact<double>()) {
        t.values[name] = *d;
      } else if (auto b = value.value_exact<bool>()) {
        t.values[name] = *b;
      } else if (auto s = value.value_exact<std::string>()) {
        t.values[name] = *s;
      } else if (const toml::array* a = value.as_array(); a && !a->empty()) {
        std::vector<double> list;
        for (const auto& n : *a) {
          const auto d = n.value<double>();  // integers count as numbers too
          if (!d) return std::string(source) + ": " + name + " must be a list of numbers";
          list.push_back(*d);
        }
        t.values[name] = std::move(list);
      } else {
        return std::string(source) + ": " + name +
               " must be an integer, a number, true/false, a text or a list of numbers";
      }
    }
  }
  return t;
}

// Changes one loaded value from a text such as "Light.intensity=2", keeping the type it was loaded
// with. The split is at the first '=', so a text value may contain more of them. Ranges are not
// checked here but when a getter reads the value.
std::optional<std::string> Tunables::Override(std::string_view assignment) {
  const std::size_t eq = assignment.find('=');
  if (eq == std::string_view::npos)
    return "expected Component.field=value, got '" + std::string(assignment) + "'";
  const std::string name(assignment.substr(0, eq));
  const std::string text(assignment.substr(eq + 1));
  const auto it = values.find(name);
  if (it == values.end()) return "unknown editor-set value '" + name + "'";
  Value& v = it->second;
  // From here on Problem names "--set" instead of the file as the place to look for this value.
  overridden.insert(name);
  // Every branch settles on a valid result before assigning, so the old value survives a failure.
  auto bad = [&] { return "'" + text + "' is not " + TypeName(v) + " (for " + name + ")"; };
  switch (v.index()) {
    case 0: {
      std::int64_t i = 0;
      if (!engine::ParseNumber(text, i)) return bad();
      v = i;
      break;
    }
    case 1: {
      double d = 0;
      if (!engine::ParseNumber(text, d)) return bad();
      v = d;
      break;
    }
    case 2:
      if (text == "true" || text == "1") {
        v = true;
      } else if (text == "false" || text == "0") {
        v = false;
      } else {
        return bad();
      }
      break;
    case 3:
      v = text;
      break;
    default: {
      std::vector<double> list;
      std::size_t start = 0;
      // For "1,2" the pieces start at 0 and 2; the last finds no comma, so min gives the text's
      // length, 3, and start becomes 4, which ends the loop. The <= matters for "1,": the empty
      // piece after the comma still goes to ParseNumber instead of being dropped.
      while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        double d = 0;
        if (!engine::ParseNumber(std::string_view(text).substr(start, comma - start), d)) return bad();
        list.push_back(d);
        start = comma + 1;
      }
      v = std::move(list);
      break;
    }
  }
  return std::nullopt;
}

void Tunables::Problem(std::string_view name, std::string_view what) const {
  const std::string where = overridden.contains(name) ? "--set " : source + ": ";
  std::string problem = where + std::string(name) + " " + std::string(what);
  // A value read for every world would otherwise be reported once per world.
  if (std::find(problems.begin(), problems.end(), problem) == problems.end())
    problems.push_back(std::move(problem));
}

// Reports a missing name itself, so a getter that receives null only has to return its fallback.
// The pointer leads into the map and is not a copy.
const Tunables::Value* Tunables::Find(std::string_view name, std::string_view wanted) const {
  read.emplace(name);
  const auto it = values.find(name);
  if (it == values.end()) {
    Problem(name, fmt::format("is missing; add it as {}", wanted));
    return nullptr;
  }
  return &it->second;
}

// The fallback is the lower bound, so the result lies in the range even after a problem. The test
// is on the 64-bit value: 4294967296 is refused instead of being cut down to 0 by the cast.
int Tunables::Int(std::string_view name, int min, int max) const {
  const std::string wanted = fmt::format("an integer from {} to {}", min, max);
  const Value* v = Find(name, wanted);
  if (!v) return min;
  const auto* i = std::get_if<std::int64_t>(v);
  if (!i || *i < min || *i > max) {
    Problem(name, fmt::format("is {}; it must be {}", Show(*v), wanted));
    return min;
  }
  return static_cast<int>(*i);
}

// `allowed` must not be empty, because its first entry is the fallback.
int Tunables::IntOf(std::string_view name, std::span<const int> allowed) const {
  const std::string wanted = fmt::format("one of {}", fmt::join(allowed, ", "));
  const Value* v = Find(name, wanted);
  if (!v) return allowed.front();
  const auto* i = std::get_if<std::int64_t>(v);
  if (!i || std::find(allowed.begin(), allowed.end(), *i) == allowed.end()) {
    Problem(name, fmt::format("is {}; it must be {}", Show(*v), wanted));
    return allowed.front();
  }
  return static_cast<int>(*i);
}

float Tunables::Float(std::string_view name, float min, float max) const {
  const std::string wanted = fmt::format("a number from {} to {}", min, max);
  const Value* v = Find(name, wanted);
  if (!v) return min;
  std::optional<double> d;
  if (const auto* f = std::get_if<double>(v)) d = *f;
  if (const auto* i = std::get_if<std::int64_t>(v)) d = static_cast<double>(*i);
  // Compared as the float the game gets, so a bound written in the file passes; the
  // comparisons are false for nan, so a nan never does.
  const float f = d ? static_cast<float>(*d) : min;
  // The bound 0.001f shows why the cast comes first: as a double, 0.001 lies just below that float
  // and would be refused, but once cast the two are equal.
  if (!d || !(f >= min && f <= max)) {
    Problem(name, fmt::format("is {}; it must be {}", Show(*v), wanted));
    return min;
  }
  return f;
}

bool Tunables::Bool(std::string_view name) const {
  const Value* v = Find(name, "true or false");
  if (!v) return false;
  if (const auto* b = std::get_if<bool>(v)) return *b;
  Problem(name, fmt::format("is {}; it must be true or false", Show(*v)));
  return false;
}

std::string Tunables::String(std::string_view name) const {
  const Value* v = Find(name, "a text in quotes");
  if (!v) return {};
  const auto* s = std::get_if<std::string>(v);
  // A wrong type and an empty text are both reported, and both give the caller an empty string.
  if (!s || s->empty()) Problem(name, fmt::format("is {}; it must be a text that is not empty", Show(*v)));
  return s ? *s : std::string();
}

std::vector<float> Tunables::Floats(std::string_view name, float min, float max, std::size_t minCount) const {
  const std::string wanted = fmt::format("a list of at least {} numbers from {} to {}", minCount, min, max);
  const Value* v = Find(name, wanted);
  // Holds minCount entries, so a caller that indexes that far stays within the list even after a
  // problem.
  std::vector<float> safe(minCount, min);
  if (!v) return safe;
  const auto* list = std::get_if<std::vector<double>>(v);
  // One number out of range rejects the whole list. An empty list passes this test, which is why
  // the count is checked as well.
  const bool inRange = list && std::all_of(list->begin(), list->end(), [&](double d) {
                         const auto f = static_cast<float>(d);
                         return f >= min && f <= max;
                       });
  if (!inRange || list->size() < minCount) {
    Problem(name, fmt::format("is {}; it must be {}", Show(*v), wanted));
    return safe;
  }
  return {list->begin(), list->end()};
}

engine::Vec3 Tunables::Vec3(std::string_view name, float limit) const {
  const std::string wanted = fmt::format("three numbers from {} to {}", -limit, limit);
  const Value* v = Find(name, wanted);
  if (!v) return {};
  const auto* list = std::get_if<std::vector<double>>(v);
  const bool inRange =
      list && std::all_of(list->begin(), list->end(), [&](double d) { return d >= -limit && d <= limit; });
  if (!inRange || list->size() != 3) {
    Problem(name, fmt::format("is {}; it must be {}", Show(*v), wanted));
    return {};
  }
  return {static_cast<float>((*list)[0]), static_cast<float>((*list)[1]), static_cast<float>((*list)[2])};
}

// The list is flat, four numbers to a colour: eight numbers give two colours, the second from
// entries 4 to 7. Six numbers are refused because they leave a remainder. The fallback is minCount
// times opaque white.
std::vector<engine::Color> Tunables::Colors(std::string_view name, std::size_t minCount) const {
  const std::string wanted =
      fmt::format("at least {} colours of four numbers (r g b a) from 0 to 1", minCount);
  const Value* v = Find(name, wanted);
  std::vector<engine::Color> safe(minCount, engine::Color{1, 1, 1, 1});
  if (!v) return safe;
  const auto* list = std::get_if<std::vector<double>>(v);
  const bool inRange =
      list && std::all_of(list->begin(), list->end(), [](double d) { return d >= 0 && d <= 1; });
  if (!inRange || list->size() % 4 != 0 || list->size() < 4 * minCount) {
    Problem(name, fmt::format("is {}; it must be {}", Show(*v), wanted));
    return safe;
  }
  std::vector<engine::Color> colors;
  for (std::size_t i = 0; i < list->size(); i += 4) {
    const auto c = [&](std::size_t k) { return static_cast<float>((*list)[i + k]); };
    colors.push_back({c(0), c(1), c(2), c(3)});
  }
  return colors;
}

engine::Color Tunables::OneColor(std::string_view name) const {
  std::vector<engine::Color> colors = Colors(name, 1);
  if (colors.size() != 1) Problem(name, "must be one colour of four numbers (r g b a)");
  // Never empty: Colors returns at least the one colour asked for, or its fallback of one. Eight
  // numbers pass there as two colours, are reported above, and the first is used.
  return colors.front();
}

// Adds the text as given: unlike Problem, it names no source and does not skip a repeat.
void Tunables::Require(bool holds, std::string_view problem) const {
  if (!holds) problems.emplace_back(problem);
}

void Tunables::RequireNotAbove(std::string_view low, double lowValue, std::string_view high,
                               double highValue) const {
  Require(lowValue <= highValue, fmt::format("{} must not be above {}", low, high));
}

// Of use only once all the getters have run, since a name not asked for yet is listed too.
std::vector<std::string> Tunables::Unread() const {
  std::vector<std::string> names;
  for (const auto& [name, value] : values)
    if (!read.contains(name)) names.push_back(name);
  return names;
}

std::vector<std::string> Tunables::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, value] : values) names.push_back(name);
  return names;
}

}  // namespace app
