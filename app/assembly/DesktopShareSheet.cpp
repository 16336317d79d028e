/*
 * Passes a picture or a text to the desktop helpers and turns their result into a ShareOutcome
 * with a sentence for the player. A picture counts as shared once it has been copied; the
 * clipboard only adds a line to that message. Technical details go to the log instead.
 */
#include "app/assembly/DesktopShareSheet.h"

#include <spdlog/spdlog.h>

#include <cstdlib>

#include "engine/sdl/DesktopShare.h"

namespace app {

namespace {

// The folder as the player knows it: the home folder written as ~.
std::string Shown(const std::filesystem::path& folder) {
  const char* home = std::getenv("HOME");
  const std::string text = folder.string();
  // With HOME unset or empty the path is shown in full.
  if (home && *home) {
    // The closing slash keeps /home/ab/Pictures from matching a home of /home/a.
    const std::string prefix = std::string(home) + "/";
    if (text.rfind(prefix, 0) == 0) return "~/" + text.substr(prefix.size());
  }
  return text;
}

}  // namespace

game::ShareOutcome DesktopShareSheet::ShareFile(const std::filesystem::path& file, std::string_view,
                                                std::string_view text) {
  const engine::DesktopShareResult result = engine::ShareToDesktop(file, text);
  // An empty copiedTo is the sign of failure, whatever became of the clipboard. The folder and the
  // reason are added only when known.
  if (result.copiedTo.empty()) {
    spdlog::warn("The screenshot was not shared: {}", result.problem);
    std::string said = "The screenshot could not be copied";
    if (!result.folder.empty()) said += " to " + Shown(result.folder);
    if (!result.reason.empty()) said += ": " + result.reason;
    return {.shared = false, .said = std::move(said)};
  }
  // The folder only: the file name holds the time of day, which traces leave out.
  spdlog::info("Screenshot shared to {}", result.copiedTo.parent_path().string());
  return {.shared = true,
          .said = "Screenshot saved in " + Shown(result.copiedTo.parent_path()) +
                  (result.textOnClipboard ? "\nThe link is on the clipboard" : "")};
}

game::ShareOutcome DesktopShareSheet::ShareText(std::string_view, std::string_view text) {
  if (engine::PutOnClipboard(text)) return {.shared = true, .said = "The text is on the clipboard"};
  spdlog::warn("The text was not shared: there is no clipboard to put it on");
  return {.shared = false, .said = "The link could not be put on the clipboard"};
}

}  // namespace app
