#include "engine/sdl/DataFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <variant>

#include "engine/platform/Files.h"

namespace engine {

namespace {

// Creates each missing folder of `path` with mode 0700; what exists is left as it is.
void MakePrivateFolders(const std::filesystem::path& path) {
  std::filesystem::path at;
  for (const auto& part : path) {
    at /= part;
    ::mkdir(at.c_str(), 0700);  // fails harmlessly for what exists
  }
}

// $XDG_DATA_HOME/<id>/<id>, or ~/.local/share/<id>/<id>. A relative XDG_DATA_HOME is
// ignored, as the XDG rules say. A HOME that is empty or relative would put the
// player's files wherever the game was started from (or at the root), so the game keeps
// nothing and says why; no HOME at all is an error.
std::variant<std::filesystem::path, DataFolder::Result> PerUserFolder(const AppName& app) {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  std::filesystem::path base;
  if (dataHome && std::filesystem::path(dataHome).is_absolute()) {
    base = dataHome;
  } else {
    const char* home = std::getenv("HOME");
    if (!home) {
      return DataFolder::Result{.path = {},
                                .error =
                                    "Cannot find a per-user folder for the game's files (neither "
                                    "XDG_DATA_HOME nor HOME is set); give one with --data-dir DIR"};
    }
    if (!std::filesystem::path(home).is_absolute()) {
      const std::string what =
          *home ? "HOME ('" + std::string(home) + "') is not an absolute path" : "HOME is empty";
      // Nothing is written: the null device stands in for the folder, so every file the
      // game would keep fails to open, as in a folder that cannot be written.
      return DataFolder::Result{
          .path = "/dev/null",
          .error = {},
          .writable = false,
          .warning = what +
                     ", so the game has no folder of its own for its files: progress, settings and "
                     "the log are not kept; give a folder with --data-dir DIR"};
    }
    base = std::filesystem::path(home) / ".local" / "share";
  }
  return (base / app.id / app.id).lexically_normal();
}

}  // namespace

DataFolder::Result DataFolder::Resolve(std::optional<std::filesystem::path> commandLine, const AppName& app) {
  std::filesystem::path folder;
  if (commandLine) {
    if (commandLine->empty()) return {.path = {}, .error = "--data-dir was given an empty folder name"};
    std::error_code ec;
    // Absolute, so that the same folder is meant even if the working folder changes later.
    folder = std::filesystem::absolute(*commandLine, ec).lexically_normal();
    if (ec) folder = *commandLine;
  } else {
    auto where = PerUserFolder(app);
    if (auto* result = std::get_if<Result>(&where)) return *result;
    folder = std::get<std::filesystem::path>(std::move(where));
    // Private to the user, as the system's per-user folders are.
    MakePrivateFolders(folder);
  }

  if (!EnsureDirectory(folder)) {
    return {.path = {},
            .error = "Cannot use '" + folder.string() +
                     "' for the game's files: it cannot be created as a folder (a file in the way, or "
                     "no permission)"};
  }
  const bool writable = ::access(folder.c_str(), W_OK | X_OK) == 0;
  // A file name may come with a trailing separator that would leave filename() empty.
  if (!folder.has_filename()) folder = folder.parent_path();
  return {.path = folder, .error = {}, .writable = writable};
}

}  // namespace engine
