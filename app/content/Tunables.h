#pragma once
// The editor-set values of the scene: one table per component in data/tunables.toml,
// read once at start-up, overridable per run with --set Component.field=value.
// Scene assembly reads them and hands them to the components it builds. The file is
// the only source of these values: every read names the range the value must lie in,
// and a value that is missing, of the wrong type or out of range is a problem that
// stops the game before it runs (the assembly gets a safe value in range meanwhile,
// so it can finish and every problem is reported at once). A component's own default
// member values are what it has when code makes it outside the scene (unit tests,
// tools); the game never plays on them, since the assembly sets every editor-set field
// from this file.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/runtime/Math.h"

namespace app {

class Tunables {
 public:
  using Value = std::variant<std::int64_t, double, bool, std::string, std::vector<double>>;

  // Positions and offsets in world units stay within this of the origin.
  static constexpr float kFar = 10000;

  // Reads a TOML file of tables of scalar values; an error message on failure.
  [[nodiscard]] static std::variant<Tunables, std::string> Load(const std::filesystem::path& file);
  [[nodiscard]] static std::variant<Tunables, std::string> Parse(std::string_view text,
                                                                 std::string_view source);

  // Applies "Component.field=value", parsed as the type the value already has.
  // Returns an error message for an unknown name or a value of the wrong type; the
  // range is checked where the value is read.
  [[nodiscard]] std::optional<std::string> Override(std::string_view assignment);

  // Reads a value within [min, max] (both included).
  [[nodiscard]] int Int(std::string_view name, int min, int max) const;
  // Reads an integer that must be one of the allowed values.
  [[nodiscard]] int IntOf(std::string_view name, std::span<const int> allowed) const;
  [[nodiscard]] float Float(std::string_view name, float min, float max) const;
  [[nodiscard]] bool Bool(std::string_view name) const;
  // A text that is not empty.
  [[nodiscard]] std::string String(std::string_view name) const;
  // A list of at least minCount numbers within [min, max] ([1.0, 2.5]; on the command
  // line "1.0,2.5").
  [[nodiscard]] std::vector<float> Floats(std::string_view name, float min, float max,
                                          std::size_t minCount = 1) const;
  // Three numbers as a position or offset, each within ±limit.
  [[nodiscard]] engine::Vec3 Vec3(std::string_view name, float limit = kFar) const;
  // Colours as runs of r g b a, each 0..1: at least minCount whole colours.
  [[nodiscard]] std::vector<engine::Color> Colors(std::string_view name, std::size_t minCount = 1) const;
  [[nodiscard]] engine::Color OneColor(std::string_view name) const;

  // Records a problem of values that only work together (a minimum above its maximum).
  void Require(bool holds, std::string_view problem) const;
  // Records "low must not be above high" when the value read as `low` is above the one
  // read as `high`.
  void RequireNotAbove(std::string_view low, double lowValue, std::string_view high, double highValue) const;

  // What the reads so far found wrong, in the order found; empty when all is well.
  [[nodiscard]] const std::vector<std::string>& Problems() const noexcept { return problems; }
  // Values of the file that no read has asked for: left over from an old version or
  // misspelt, they would look as if they set something.
  [[nodiscard]] std::vector<std::string> Unread() const;

  [[nodiscard]] bool Has(std::string_view name) const { return values.contains(std::string(name)); }
  [[nodiscard]] std::vector<std::string> Names() const;

 private:
  [[nodiscard]] const Value* Find(std::string_view name, std::string_view wanted) const;
  void Problem(std::string_view name, std::string_view what) const;

  std::map<std::string, Value, std::less<>> values;
  std::string source;                             // the file, for messages
  std::set<std::string, std::less<>> overridden;  // names given a value by --set
  // Reads are queries for the assembly; what they find wrong and what they asked for
  // is bookkeeping, not the values' state.
  mutable std::vector<std::string> problems;
  mutable std::set<std::string, std::less<>> read;
};

}  // namespace app
