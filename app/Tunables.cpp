/*
 * Turns TOML text into one flat map from "Component.field" to a typed value, lets assignments
 * replace entries, and serves them through typed readers. Parsing fixes the type of an entry, and
 * an override has to fit that type. The readers share one lookup, log an error when a name is
 * absent or holds the wrong type, and hand back the caller's fallback. Malformed TOML comes back
 * as a message, not as an exception.
 */
#include "Tunables.h"

#include <spdlog/spdlog.h>
#include <toml++/toml.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace app {

namespace {
// The case numbers are positions in the Value variant, here and in Override. Reordering its
// alternatives means changing both switches.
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
}  // namespace

std::variant<Tunables, std::string> Tunables::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot read " + file.string();
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), file.string());
}

// The source text serves error messages; nothing is read from it. The first bad entry ends the
// parse, so a caller gets either a full set of values or a message.
std::variant<Tunables, std::string> Tunables::Parse(std::string_view text, std::string_view source) {
  toml::table table;
  try {
    table = toml::parse(text, source);
  } catch (const toml::parse_error& e) {
    return std::string(source) + ": " + std::string(e.description()) + " at line " +
           std::to_string(e.source().begin.line);
  }
  Tunables t;
  for (const auto& [component, node] : table) {
    const toml::table* fields = node.as_table();
    if (!fields) return std::string(source) + ": '" + std::string(component.str()) + "' must be a [table]";
    for (const auto& [field, value] : *fields) {
      const std::string name = std::string(component.str()) + "." + std::string(field.str());
      // value_exact does not convert, so 3 is stored as an integer and 3.0 as a number. That
      // choice lasts: an entry written as 3 later refuses an override of 3.5.
      if (auto i = value.value_exact<std::int64_t>()) {
        t.values[name] = *i;
      } else if (auto d = value.value_exact<double>()) {
        t.values[name] = *d;
      } else if (auto b = value.value_exact<bool>()) {
        t.values[name] = *b;
      } else if (auto s = value.value_exact<std::string>()) {
        // An empty list fails this test and ends in the error below, as do dates and nested
        // tables.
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

std::optional<std::string> Tunables::Override(std::string_view assignment) {
  // The split is at the first '=', so a text may hold more of them: "A.b=x=y" sets A.b to "x=y".
  const std::size_t eq = assignment.find('=');
  if (eq == std::string_view::npos)
    return "expected Component.field=value, got '" + std::string(assignment) + "'";
  const std::string name(assignment.substr(0, eq));
  const std::string text(assignment.substr(eq + 1));
  const auto it = values.find(name);
  if (it == values.end()) return "unknown editor-set value '" + name + "'";
  Value& v = it->second;
  // Names the type v holds at the moment of the call, so each case has to call it before assigning
  // to v.
  auto bad = [&] { return "'" + text + "' is not " + TypeName(v) + " (for " + name + ")"; };
  switch (v.index()) {
    case 0: {
      std::int64_t i = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
      // from_chars stops at the first character it cannot use, so the end check is what turns down
      // "12px". An empty text fails through ec.
      if (ec != std::errc() || end != text.data() + text.size()) return bad();
      v = i;
      break;
    }
    case 1: {
      // from_chars for floating point is in libstdc++ 11+; strtod would follow the locale.
      double d = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
      // from_chars also accepts "inf" and "nan"; isfinite keeps them out.
      if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(d)) return bad();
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
      // With "1,2" start goes 0, 2, 4 and the loop ends after two numbers. The <= gives an empty
      // text or a trailing comma one more pass, where from_chars finds no digits and the override
      // is refused.
      while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        double d = 0;
        const auto [end, ec] = std::from_chars(text.data() + start, text.data() + comma, d);
        if (ec != std::errc() || end != text.data() + comma || !std::isfinite(d)) return bad();
        list.push_back(d);
        start = comma + 1;
      }
      v = std::move(list);
      break;
    }
  }
  return std::nullopt;
}

// The wanted text goes into the log message and is not checked here; each reader tests the type
// itself.
const Tunables::Value* Tunables::Find(std::string_view name, std::string_view wanted) const {
  const auto it = values.find(name);
  if (it == values.end()) {
    spdlog::error("Editor-set value {} is missing from data/tunables.toml; add it as {}", name, wanted);
    return nullptr;
  }
  return &it->second;
}

int Tunables::Int(std::string_view name, int fallback) const {
  const Value* v = Find(name, "an integer");
  if (!v) return fallback;
  if (const auto* i = std::get_if<std::int64_t>(v)) return static_cast<int>(*i);
  spdlog::error("Editor-set value {} must be an integer in data/tunables.toml", name);
  return fallback;
}

float Tunables::Float(std::string_view name, float fallback) const {
  const Value* v = Find(name, "a number");
  if (!v) return fallback;
  if (const auto* d = std::get_if<double>(v)) return static_cast<float>(*d);
  // A whole number written without a decimal point is welcome here, while Int does not take 3.0.
  if (const auto* i = std::get_if<std::int64_t>(v)) return static_cast<float>(*i);
  spdlog::error("Editor-set value {} must be a number in data/tunables.toml", name);
  return fallback;
}

bool Tunables::Bool(std::string_view name, bool fallback) const {
  const Value* v = Find(name, "true or false");
  if (!v) return fallback;
  if (const auto* b = std::get_if<bool>(v)) return *b;
  spdlog::error("Editor-set value {} must be true or false in data/tunables.toml", name);
  return fallback;
}

std::string Tunables::String(std::string_view name, std::string_view fallback) const {
  const Value* v = Find(name, "a text");
  if (!v) return std::string(fallback);
  if (const auto* s = std::get_if<std::string>(v)) return *s;
  spdlog::error("Editor-set value {} must be a text in data/tunables.toml", name);
  return std::string(fallback);
}

std::vector<float> Tunables::Floats(std::string_view name, std::vector<float> fallback) const {
  const Value* v = Find(name, "a list of numbers");
  if (!v) return fallback;
  if (const auto* list = std::get_if<std::vector<double>>(v)) return {list->begin(), list->end()};
  spdlog::error("Editor-set value {} must be a list of numbers in data/tunables.toml", name);
  return fallback;
}

engine::Vec3 Tunables::Vec3(std::string_view name, engine::Vec3 fallback) const {
  const std::vector<float> v = Floats(name, {});
  // The empty fallback lets a missing, mistyped or wrongly sized list all end in the caller's
  // value. A wrong count is not logged.
  return v.size() == 3 ? engine::Vec3{v[0], v[1], v[2]} : fallback;
}

std::vector<engine::Color> Tunables::Colors(std::string_view name,
                                            std::vector<engine::Color> fallback) const {
  const std::vector<float> v = Floats(name, {});
  // Eight numbers make two colours; six give the fallback.
  if (v.empty() || v.size() % 4 != 0) return fallback;
  std::vector<engine::Color> colors;
  for (std::size_t i = 0; i < v.size(); i += 4) colors.push_back({v[i], v[i + 1], v[i + 2], v[i + 3]});
  return colors;
}

engine::Color Tunables::OneColor(std::string_view name, engine::Color fallback) const {
  // front() needs a non-empty list. Colors returns either at least one whole colour or the
  // fallback, which holds one here.
  return Colors(name, {fallback}).front();
}

std::vector<std::string> Tunables::Names() const {
  std::vector<std::string> names;
  // The map is ordered, so the names come out sorted.
  for (const auto& [name, value] : values) names.push_back(name);
  return names;
}

}  // namespace app
