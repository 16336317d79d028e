#pragma once
// Sharing on a desktop, where there is no share sheet: the picture is copied into the
// user's pictures folder (the XDG one, where file managers and image viewers look) and
// the text goes on the clipboard, ready to paste wherever the player shares it.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The pictures folder named by the user-dirs file's XDG_PICTURES_DIR line
// (`XDG_PICTURES_DIR="$HOME/Pictures"`), relative to `home` when it starts with $HOME;
// `home`/Pictures when the file does not name one (or names the home folder itself).
[[nodiscard]] std::filesystem::path PicturesFolderFrom(std::string_view userDirsFile,
                                                       const std::filesystem::path& home);

// The user's pictures folder: $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config) read
// as above. Empty when there is no home folder to go by.
[[nodiscard]] std::filesystem::path PicturesFolder();

// Puts `text` on the clipboard; false when no window is open (SDL video is down) or the
// system refused it.
bool PutOnClipboard(std::string_view text);

struct DesktopShareResult {
  std::filesystem::path copiedTo;  // the copy in the pictures folder; empty when none was made
  bool textOnClipboard = false;
  std::string problem;           // why the copy was not made, for the log (paths and all)
  std::filesystem::path folder;  // the pictures folder, when it was found
  std::string reason;            // why the copy was not made, in a few words for the player
};

// Copies `file` into the pictures folder (created if needed) under its own name, or
// name-2, name-3 ... when that name is taken: a picture already there is never replaced.
// A missing or empty picture is not copied, and a copy that fails midway (a full disk)
// is removed. Puts `text` on the clipboard when a window is open (SDL video is up).
DesktopShareResult ShareToDesktop(const std::filesystem::path& file, std::string_view text);

}  // namespace engine
