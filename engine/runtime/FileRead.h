#pragma once
// Capped whole-file reads, for every file the game reads: its content, its scripts, its
// settings and saves. Here, below the platform layer, so that the content loaders of the
// renderer, the UI and the sound use the same cap.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The most any file the game reads may hold (saves, scripts, settings, content). The
// game's own files are a few kilobytes; a bigger one is damaged or not what it seems,
// and reading it whole could exhaust the memory.
inline constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;

// Whether a read or an open follows a symbolic link. The files the game keeps in its
// data folder never are links: one there points somewhere the game must not touch.
enum class Links { Follow, Refuse };

// A whole-file read and, when it failed, why.
struct FileBytes {
  std::optional<std::string> bytes;
  std::string problem;    // "no such file", "not a regular file", "holds N bytes, more than ..."
  bool missing = false;   // nothing at the path
  bool tooLarge = false;  // a file, but past the cap: damaged rather than unreadable
};

// Reads the whole file, refusing anything that is not a regular file (a FIFO cannot
// block the open) and anything larger than maxBytes.
[[nodiscard]] FileBytes ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes = kMaxFileBytes,
                                      Links links = Links::Follow);

}  // namespace engine
