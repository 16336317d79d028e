#pragma once
// Whole-file reads and crash-safe writes for the files the game keeps in its data
// folder (settings, saves). A write either replaces the file completely or leaves the
// old one as it was: a game killed mid-write never finds half a file on the next start.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The file's bytes exactly as stored; nullopt if it is missing or cannot be read
// (a folder, no permission). Silent: whether a missing file is an error is the caller's call.
[[nodiscard]] std::optional<std::string> ReadFile(const std::filesystem::path& path);

// Writes `bytes` to a temporary file beside `path`, flushes it to the disk, renames it
// over `path` and flushes the folder, so the new content survives a power cut once this
// returns true. On any failure the old file is untouched, the temporary is removed, one
// error naming the file is logged and the result is false.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Creates the folder and any missing parents. True if it exists as a folder afterwards
// (already existing is fine); false if it could not be made or a file is in the way.
bool EnsureDirectory(const std::filesystem::path& path);

}  // namespace engine
