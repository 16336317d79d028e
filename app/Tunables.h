#pragma once
// The editor-set values of the scene: one table per component in data/tunables.toml,
// read once at start-up, overridable per run with --set Component.field=value.
// Scene assembly reads them and hands them to the components it builds; the file
// is the schema, so an override of a name the file lacks is an error.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/runtime/Math.h"

namespace app {

class Tunables {
 public:
  using Value = std::variant<std::int64_t, double, bool, std::string, std::vector<double>>;

  // Reads a TOML file of tables of scalar values; an error message on failure.
  [[nodiscard]] static std::variant<Tunables, std::string> Load(const std::filesystem::path& file);
  [[nodiscard]] static std::variant<Tunables, std::string> Parse(std::string_view text,
                                                                 std::string_view source);

  // Applies "Component.field=value", parsed as the type the value already has.
  // Returns an error message for an unknown name or a value of the wrong type.
  [[nodiscard]] std::optional<std::string> Override(std::string_view assignment);

  // Reads a value; a missing or mistyped one logs how to fix the data file and
  // yields the fallback, so the game still starts.
  [[nodiscard]] int Int(std::string_view name, int fallback) const;
  [[nodiscard]] float Float(std::string_view name, float fallback) const;
  [[nodiscard]] bool Bool(std::string_view name, bool fallback) const;
  [[nodiscard]] std::string String(std::string_view name, std::string_view fallback) const;
  // A list of numbers ([1.0, 2.5]; on the command line "1.0,2.5").
  [[nodiscard]] std::vector<float> Floats(std::string_view name, std::vector<float> fallback) const;
  // Three numbers as a position or offset; the fallback unless there are exactly three.
  [[nodiscard]] engine::Vec3 Vec3(std::string_view name, engine::Vec3 fallback) const;
  // Colours as runs of r g b a; the fallback unless the numbers come in whole fours.
  [[nodiscard]] std::vector<engine::Color> Colors(std::string_view name,
                                                  std::vector<engine::Color> fallback) const;
  [[nodiscard]] engine::Color OneColor(std::string_view name, engine::Color fallback) const;

  [[nodiscard]] bool Has(std::string_view name) const { return values.contains(std::string(name)); }
  [[nodiscard]] std::vector<std::string> Names() const;

 private:
  [[nodiscard]] const Value* Find(std::string_view name, std::string_view wanted) const;
  std::map<std::string, Value, std::less<>> values;
};

}  // namespace app
