#include "engine/sdl/DataFolder.h"

#include <SDL.h>
#include <unistd.h>

#include "engine/platform/Files.h"

namespace engine {

DataFolder::Result DataFolder::Resolve(std::optional<std::filesystem::path> commandLine, const AppName& app) {
  std::filesystem::path folder;
  if (commandLine) {
    if (commandLine->empty()) return {.path = {}, .error = "--data-dir was given an empty folder name"};
    std::error_code ec;
    // Absolute, so that the same folder is meant even if the working folder changes later.
    folder = std::filesystem::absolute(*commandLine, ec).lexically_normal();
    if (ec) folder = *commandLine;
  } else {
    // Works before SDL_Init, and creates the folder. Returns it with a trailing slash.
    char* pref = SDL_GetPrefPath(app.id.c_str(), app.id.c_str());
    if (!pref) {
      return {.path = {},
              .error = std::string("Cannot find a per-user folder for the game's files (") + SDL_GetError() +
                       "); give one with --data-dir DIR"};
    }
    std::string text(pref);
    SDL_free(pref);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    folder = text;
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
