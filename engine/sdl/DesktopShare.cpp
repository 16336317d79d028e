/*
 * Copies a picture into the user's pictures folder and puts the share text on the clipboard, as
 * two independent halves of one result. The text goes first, so it can reach the clipboard even
 * when the copy then fails. The copy half checks the source, finds the folder through HOME and the
 * user-dirs file, creates it if needed, then looks for a free name. Each failed copy fills both
 * `problem` and `reason` and leaves `copiedTo` empty.
 */
#include "engine/sdl/DesktopShare.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <sstream>

#include "engine/platform/Files.h"

namespace engine {

namespace {

constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
constexpr int kMostNameTries = 1000;

// Unset and empty variables both give an empty path, so callers have one case to test.
std::filesystem::path EnvPath(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

}  // namespace

// The first line that starts with the key decides the result; later ones are not read. A line
// starting with '#' does not match and is passed over.
std::filesystem::path PicturesFolderFrom(std::string_view userDirsFile, const std::filesystem::path& home) {
  const std::filesystem::path fallback = home / "Pictures";
  std::istringstream lines{std::string(userDirsFile)};
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, kKey.size(), kKey) != 0) continue;
    std::string value = line.substr(start + kKey.size());
    // Trailing blanks and the '\r' of a CRLF file must go first, or the closing quote would not be
    // the last character and the quotes would stay on.
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
      value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    std::filesystem::path folder;
    if (value.rfind("$HOME", 0) == 0) {
      // Leading slashes are dropped because `home / "/Photos"` would discard `home`:
      // "$HOME/Photos" leaves "/Photos", then "Photos", giving home/Photos.
      std::string rest = value.substr(5);
      while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
      // "$HOME/" alone is how the file says the folder is switched off.
      if (rest.empty()) return fallback;
      folder = home / rest;
    } else if (!value.empty() && value.front() == '/') {
      folder = value;
    } else {
      return fallback;  // the file only allows $HOME-relative or absolute paths
    }
    return folder;
  }
  return fallback;
}

std::filesystem::path PicturesFolder() {
  const std::filesystem::path home = EnvPath("HOME");
  if (home.empty()) return {};
  std::filesystem::path config = EnvPath("XDG_CONFIG_HOME");
  if (config.empty() || config.is_relative()) config = home / ".config";
  // A file that cannot be read counts as an empty one, which leads to home/Pictures.
  const std::optional<std::string> userDirs = ReadFile(config / "user-dirs.dirs");
  return PicturesFolderFrom(userDirs.value_or(""), home);
}

bool PutOnClipboard(std::string_view text) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  // A string_view need not end in a null character, which SDL's C string needs.
  const std::string copy(text);
  return SDL_SetClipboardText(copy.c_str()) == 0;
}

DesktopShareResult ShareToDesktop(const std::filesystem::path& file, std::string_view text) {
  DesktopShareResult result;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    result.textOnClipboard = PutOnClipboard(text);
    if (!result.textOnClipboard)
      spdlog::warn("Could not put the share text on the clipboard: {}", SDL_GetError());
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    result.problem = file.string() + ": no picture to share";
    result.reason = "the picture is missing";
    return result;
  }
  // An empty file is a capture that was never written: nothing worth a copy.
  if (std::filesystem::file_size(file, ec) == 0 || ec) {
    result.problem = file.string() + ": the picture is empty";
    result.reason = "the picture is empty";
    return result;
  }
  const std::filesystem::path folder = PicturesFolder();
  if (folder.empty()) {
    result.problem = "no home folder to find the pictures folder in";
    result.reason = "there is no pictures folder";
    return result;
  }
  result.folder = folder;
  if (!EnsureDirectory(folder)) {
    result.problem = folder.string() + ": cannot make the folder";
    result.reason = "the folder cannot be made";
    return result;
  }
  const std::string stem = file.stem().string();
  const std::string extension = file.extension().string();
  // For shot.png the names run shot.png, shot-2.png, up to shot-1000.png.
  for (int n = 1; n <= kMostNameTries; ++n) {
    const std::filesystem::path target =
        folder / (n == 1 ? file.filename().string() : stem + "-" + std::to_string(n) + extension);
    // Taken names (a file, a link, anything) are skipped, never written through.
    if (std::filesystem::symlink_status(target, ec).type() != std::filesystem::file_type::not_found) continue;
    // With no overwrite option, a file that appears after the check above makes the copy fail with
    // file_exists instead of being replaced.
    if (std::filesystem::copy_file(file, target, std::filesystem::copy_options::none, ec)) {
      result.copiedTo = target;
      return result;
    }
    result.problem = target.string() + ": " + ec.message();
    result.reason = ec.message();
    // A copy cut short (the disk filled up) is no picture: it goes. A name taken
    // meanwhile is someone else's file and stays.
    std::error_code removeError;
    if (ec != std::errc::file_exists &&
        std::filesystem::symlink_status(target, removeError).type() == std::filesystem::file_type::regular)
      std::filesystem::remove(target, removeError);
    return result;
  }
  result.problem = folder.string() + ": every name for the picture is taken";
  result.reason = "every name for it is taken";
  return result;
}

}  // namespace engine
