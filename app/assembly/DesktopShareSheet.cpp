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
  if (home && *home) {
    const std::string prefix = std::string(home) + "/";
    if (text.rfind(prefix, 0) == 0) return "~/" + text.substr(prefix.size());
  }
  return text;
}

}  // namespace

std::string DesktopShareSheet::ShareFile(const std::filesystem::path& file, std::string_view,
                                         std::string_view text) {
  const engine::DesktopShareResult result = engine::ShareToDesktop(file, text);
  if (result.copiedTo.empty()) {
    spdlog::warn("The screenshot was not shared: {}", result.problem);
    return "The screenshot could not be copied";
  }
  // The folder only: the file name holds the time of day, which traces leave out.
  spdlog::info("Screenshot shared to {}", result.copiedTo.parent_path().string());
  return "Screenshot saved in " + Shown(result.copiedTo.parent_path()) +
         (result.textOnClipboard ? "\nThe link is on the clipboard" : "");
}

std::string DesktopShareSheet::ShareText(std::string_view, std::string_view text) {
  return engine::PutOnClipboard(text) ? "The text is on the clipboard" : "";
}

}  // namespace app
