#pragma once
// Reading a content file as TOML: capped like every content read, and a parse error
// named by file and line, so each loader reports a broken file the same way.

#include <toml++/toml.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

namespace app {

// The text parsed as TOML, or "SOURCE: what is wrong at line N".
[[nodiscard]] std::variant<toml::table, std::string> ParseToml(std::string_view text,
                                                               std::string_view source);

// The file read (capped) and parsed, or what stopped it: "FILE: cannot be read (why)" or
// the parse error.
[[nodiscard]] std::variant<toml::table, std::string> ReadTomlFile(const std::filesystem::path& file);

}  // namespace app
