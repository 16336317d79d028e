#pragma once
// Whole-file reads and crash-safe writes for the files the game keeps in its data
// folder (settings, saves). A write either replaces the file completely or leaves the
// old one as it was: a game killed mid-write never finds half a file on the next start.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

// The file's bytes exactly as stored; nullopt if it is missing, cannot be read (a folder,
// no permission) or is larger than kMaxFileBytes. Silent: whether a missing file is an
// error is the caller's call.
[[nodiscard]] std::optional<std::string> ReadFile(const std::filesystem::path& path);

// Opens a file of the data folder for writing, creating it (mode 0644) if needed, and
// either empties it or appends to it. A symbolic link, a FIFO, a device or a folder in
// its place is refused without being touched: the open neither follows the link nor
// waits for a reader. On success `fd` is a blocking descriptor the caller closes.
struct OpenedFile {
  int fd = -1;
  std::string problem;  // why not, when fd is -1
};
enum class WriteMode { Truncate, Append };
[[nodiscard]] OpenedFile OpenDataFileForWriting(const std::filesystem::path& path, WriteMode mode);

// Writes everything, riding out short writes and interrupted calls. Returns 0 or an errno.
int WriteAllTo(int fd, std::string_view bytes);

// Removes the temporary files that WriteFileAtomically leaves in `folder` when the game
// is killed mid-write. Returns how many were removed.
int RemoveStaleTemporaries(const std::filesystem::path& folder);

// Writes `bytes` to a temporary file beside `path`, flushes it to the disk, renames it
// over `path` and flushes the folder, so the new content survives a power cut once this
// returns true. On any failure the old file is untouched, the temporary is removed, one
// error naming the file is logged and the result is false.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Creates the folder and any missing parents. True if it exists as a folder afterwards
// (already existing is fine); false if it could not be made or a file is in the way.
bool EnsureDirectory(const std::filesystem::path& path);

}  // namespace engine
