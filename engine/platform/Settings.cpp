#include "engine/platform/Settings.h"

#include <spdlog/spdlog.h>
#include <toml++/toml.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "engine/platform/Files.h"

namespace engine {
namespace {

// TOML text must be UTF-8, so a key or string that is not could be written but never
// read back: the whole file would load as damaged. Such values are refused up front.
bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    std::uint32_t point, smallest;
    if ((lead & 0xE0) == 0xC0) {
      length = 2, point = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, point = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, point = lead & 0x07, smallest = 0x10000;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and points past Unicode are not UTF-8.
    if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// A TOML basic string: quotes, backslashes and control characters escaped, the rest as is.
void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          constexpr char kHex[] = "0123456789ABCDEF";
          out += "\\u00";
          out += kHex[(c >> 4) & 0xF];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// The shortest text that reads back as the same float. TOML floats are doubles, and the
// shortest float text can round differently through a double (7.038531e-26 does), so that
// rare case falls back to the double's text, which is exact.
void AppendFloat(std::string& out, float value) {
  if (value != value) {
    out += "nan";
    return;
  }
  if (value == std::numeric_limits<float>::infinity() || value == -std::numeric_limits<float>::infinity()) {
    out += value > 0 ? "inf" : "-inf";
    return;
  }
  char text[64];
  char* end = std::to_chars(text, text + sizeof text, value).ptr;
  double back = 0;
  std::from_chars(text, end, back);
  if (std::bit_cast<std::uint32_t>(static_cast<float>(back)) != std::bit_cast<std::uint32_t>(value)) {
    end = std::to_chars(text, text + sizeof text, static_cast<double>(value)).ptr;
  }
  const std::string_view written(text, static_cast<std::size_t>(end - text));
  out += written;
  // "3" would read back as an integer and change the value's type.
  if (written.find_first_of(".e") == std::string_view::npos) out += ".0";
}

std::string_view TypeName(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::table:
      return "table";
    case toml::node_type::array:
      return "array";
    case toml::node_type::boolean:
      return "boolean";
    case toml::node_type::date:
      return "date";
    case toml::node_type::time:
      return "time";
    case toml::node_type::date_time:
      return "date-time";
    default:
      return "value";
  }
}

// Turns a parsed file into values, or says what is wrong with it.
std::string ReadValues(const toml::table& table,
                       std::map<std::string, std::variant<int, float, std::string>, std::less<>>& values) {
  for (auto&& [key, node] : table) {
    const std::string name(key.str());
    if (const auto* i = node.as_integer()) {
      const std::int64_t v = i->get();
      if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return fmt::format("'{}' = {} does not fit an int", name, v);
      values.emplace(name, static_cast<int>(v));
    } else if (const auto* f = node.as_floating_point()) {
      // FLT_MAX itself is written as 3.4028235e+38, a little above it as a double: anything
      // short of half a step past FLT_MAX rounds to it, beyond that is out of a float's range.
      constexpr double kLargest = std::numeric_limits<float>::max();
      constexpr double kRoundsToInfinity = 0x1.ffffffp+127;
      double v = f->get();
      if (v == v && v - v == 0 && std::abs(v) >= kRoundsToInfinity)
        return fmt::format("'{}' = {} does not fit a float", name, v);
      if (v == v && v - v == 0) v = std::clamp(v, -kLargest, kLargest);
      values.emplace(name, static_cast<float>(v));
    } else if (const auto* s = node.as_string()) {
      values.emplace(name, s->get());
    } else {
      return fmt::format("'{}' holds a {}, not an int, float or string", name, TypeName(node));
    }
  }
  return {};
}

template <typename T>
std::optional<T> Find(const auto& values, std::string_view key) {
  const auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return std::nullopt;
}

}  // namespace

Settings::Settings(std::filesystem::path file, const AppName& app)
    : file(std::move(file)), appTitle(app.title) {
  Load();
}

std::optional<int> Settings::GetInt(std::string_view key) const { return Find<int>(values, key); }
std::optional<float> Settings::GetFloat(std::string_view key) const { return Find<float>(values, key); }
std::optional<std::string> Settings::GetString(std::string_view key) const {
  return Find<std::string>(values, key);
}
std::string Settings::GetString(std::string_view key, std::string_view fallback) const {
  if (auto v = GetString(key)) return std::move(*v);
  return std::string(fallback);
}

bool Settings::SetInt(std::string_view key, int value) { return Store(key, value); }
bool Settings::SetFloat(std::string_view key, float value) { return Store(key, value); }
bool Settings::SetString(std::string_view key, std::string_view value) {
  if (!IsValidUtf8(value)) {
    spdlog::error("Setting '{}' not stored: its text is not valid UTF-8", key);
    return false;
  }
  return Store(key, std::string(value));
}

bool Settings::HasKey(std::string_view key) const { return values.find(key) != values.end(); }

bool Settings::DeleteKey(std::string_view key) {
  const auto it = values.find(key);
  if (it == values.end()) return !unsaved || Save();
  values.erase(it);
  return Save();
}

bool Settings::DeleteAll() {
  if (values.empty() && !unsaved) return true;
  values.clear();
  return Save();
}

bool Settings::Store(std::string_view key, Value value) {
  if (!IsValidUtf8(key)) {
    spdlog::error("Setting not stored: its key is not valid UTF-8");
    return false;
  }
  auto it = values.find(key);
  if (it != values.end()) {
    // Floats compare by bits so that -0 replaces 0 and a NaN is not rewritten forever.
    const bool same =
        it->second.index() == value.index() &&
        (std::holds_alternative<float>(value) ? std::bit_cast<std::uint32_t>(std::get<float>(value)) ==
                                                    std::bit_cast<std::uint32_t>(std::get<float>(it->second))
                                              : it->second == value);
    if (same && !unsaved) return true;
    it->second = std::move(value);
  } else {
    values.emplace(std::string(key), std::move(value));
  }
  return Save();
}

bool Settings::Save() {
  if (file.empty()) return true;
  std::string text = "# " + (appTitle.empty() ? std::string("Stored") : appTitle) +
                     " settings, rewritten by the game whenever one changes.\n";
  for (const auto& [key, value] : values) {
    AppendQuoted(text, key);
    text += " = ";
    if (const int* i = std::get_if<int>(&value)) {
      text += std::to_string(*i);
    } else if (const float* f = std::get_if<float>(&value)) {
      AppendFloat(text, *f);
    } else {
      AppendQuoted(text, std::get<std::string>(value));
    }
    text += '\n';
  }
  unsaved = !WriteFileAtomically(file, text);
  return !unsaved;
}

void Settings::Load() {
  // The file lives in the data folder: a link in its place is not followed.
  const FileBytes read = ReadWholeFile(file, kMaxFileBytes, Links::Refuse);
  const std::optional<std::string>& bytes = read.bytes;
  if (!bytes && !read.tooLarge) {
    if (!read.missing)
      spdlog::warn("Settings file '{}' cannot be read ({}); starting with default settings", file.string(),
                   read.problem);
    return;
  }

  std::string problem = read.tooLarge ? read.problem : std::string();
  if (problem.empty()) {
    try {
      const toml::table table = toml::parse(*bytes, file.string());
      problem = ReadValues(table, values);
    } catch (const toml::parse_error& error) {
      problem = fmt::format("line {}, column {}: {}", error.source().begin.line, error.source().begin.column,
                            error.description());
    }
  }
  if (problem.empty()) return;

  values.clear();
  std::filesystem::path kept = file;
  kept += ".bad";
  std::error_code ec;
  std::filesystem::rename(file, kept, ec);
  spdlog::warn(
      "Settings file '{}' is damaged ({}); starting with default settings, {}", file.string(), problem,
      ec ? fmt::format("and it could not be kept aside ({}), so the next change replaces it", ec.message())
         : fmt::format("the damaged file is kept as '{}'", kept.string()));
}

}  // namespace engine
