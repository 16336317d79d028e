#pragma once
// Whole-file reads and crash-safe writes for the files the game keeps in its data
// folder (settings, saves). A write either replaces the file completely or leaves the
// old one as it was: a game killed mid-write never finds half a file on the next start.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/runtime/FileRead.h"

namespace engine {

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
// Whether WriteFileAtomically flushes to the disk (the default). A process whose data
// folder is a scratch one, removed when it ends (a replay's playback, a verification),
// turns it off: its writes stay atomic, but a power cut may lose them, which is no loss.
void SetWritesDurable(bool durable) noexcept;

// Creates the folder and any missing parents. True if it exists as a folder afterwards
// (already existing is fine); false if it could not be made or a file is in the way.
bool EnsureDirectory(const std::filesystem::path& path);

}  // namespace engine
