/*
 * Reads and parses TOML, turning each failure into a message that begins with the source's name,
 * so callers test a result instead of catching toml++ exceptions.
 */
#include "app/content/TomlFile.h"

#include "engine/runtime/FileRead.h"

namespace app {

std::optional<std::string> NotAFile(const std::filesystem::path& file) {
  std::error_code ec;
  // The error-code overload returns false where the other would throw, so a path that cannot be
  // examined gets the message too.
  if (std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return file.string() + ": not a readable file";
}

std::variant<toml::table, std::string> ParseToml(std::string_view text, std::string_view source) {
  try {
    return toml::parse(text, source);
  } catch (const toml::parse_error& e) {
    return std::string(source) + ": " + std::string(e.description()) + " at line " +
           std::to_string(e.source().begin.line);
  }
}

std::variant<toml::table, std::string> ReadTomlFile(const std::filesystem::path& file) {
  const engine::FileBytes text = engine::ReadWholeFile(file);  // capped: content is a few kilobytes
  if (!text.bytes) return file.string() + ": cannot be read (" + text.problem + ")";
  return ParseToml(*text.bytes, file.string());
}

}  // namespace app
