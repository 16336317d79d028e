#pragma once
// Reading a content file as TOML: capped like every content read, and a parse error
// named by file and line, so each loader reports a broken file the same way.

#include <toml++/toml.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace app {

// "FILE: not a readable file" when something other than a file is in its place: a folder
// or a device would read as an empty file, reported as missing everything.
[[nodiscard]] std::optional<std::string> NotAFile(const std::filesystem::path& file);

// The text parsed as TOML, or "SOURCE: what is wrong at line N".
[[nodiscard]] std::variant<toml::table, std::string> ParseToml(std::string_view text,
                                                               std::string_view source);

// The file read (capped) and parsed, or what stopped it: "FILE: cannot be read (why)" or
// the parse error.
[[nodiscard]] std::variant<toml::table, std::string> ReadTomlFile(const std::filesystem::path& file);

}  // namespace app
