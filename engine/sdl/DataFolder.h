#pragma once
// The folder that holds the player's files: settings, saves and the log. Resolved once by
// the app at start and passed to whatever stores files; nothing else looks it up.

#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform/AppName.h"

namespace engine {

class DataFolder {
 public:
  struct Result {
    std::filesystem::path path;  // absolute and existing when Ok()
    std::string error;           // what is wrong, ready to show the player
    // False for a folder that exists but cannot be written (a read-only disk): the game
    // plays on with nothing kept, and says so.
    bool writable = true;
    // Set when the folder is not writable for a reason the player can mend (a HOME that
    // is not usable): the message to show instead of the plain read-only one.
    std::string warning;
    [[nodiscard]] bool Ok() const noexcept { return error.empty(); }
  };

  // The folder given on the command line (--data-dir DIR) if any, made absolute and created
  // with its parents; otherwise the app's per-user folder of the system. On Linux that is
  // $XDG_DATA_HOME/<id>/<id> (when that variable holds an absolute path), by default
  // ~/.local/share/<id>/<id> for the app's id (created, private to the user). A folder
  // that cannot be made is an error, not a crash: the caller reports it and stops. One
  // that exists but cannot be written is not an error: `writable` says so. Neither is an
  // empty or relative HOME: nothing is kept, and `warning` says why.
  [[nodiscard]] static Result Resolve(std::optional<std::filesystem::path> commandLine, const AppName& app);
};

}  // namespace engine
