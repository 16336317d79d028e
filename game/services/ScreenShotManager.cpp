#include "game/services/ScreenShotManager.h"

#include <spdlog/spdlog.h>

#include <filesystem>
#include <system_error>

#include "game/core/bus/UIEventManager.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"

namespace game::Common {

void ScreenShotManager::OnEnable() {
  if (isAlreadyRegistered) return;
  if (UIEventManager* bus = UIEventManager::GetUIEventManager()) {
    bus->RegisterListener<&ScreenShotManager::OnScreenShotCaptured>(this);
    isAlreadyRegistered = true;
  }
}

void ScreenShotManager::OnScreenShotCaptured(const ScreenShotCaptured&) {
  // The player may have deleted the old picture already (from the bar or the dialog).
  std::error_code ec;
  const bool oldStillThere =
      !oldScreenShotFileName.empty() && std::filesystem::symlink_status(oldScreenShotFileName, ec).type() !=
                                            std::filesystem::file_type::not_found;
  if (oldStillThere && DeleteScreenShot(oldScreenShotFileName)) spdlog::info("old ScreenShot removed");
  oldScreenShotFileName = UiUpdatedStaticValues::screenShotImageURL;
}

bool ScreenShotManager::DeleteScreenShot(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  // Only a file: a folder or a link put in the picture's place is left alone.
  const auto status = std::filesystem::symlink_status(path, ec);
  if (status.type() != std::filesystem::file_type::regular) {
    spdlog::warn(
        "{}: {}", path,
        status.type() == std::filesystem::file_type::not_found ? "no such file" : "not a picture file");
    return false;
  }
  if (!std::filesystem::remove(path, ec) || ec) {
    spdlog::warn("{}: {}", path, ec ? ec.message() : "could not be removed");
    return false;
  }
  return true;
}

}  // namespace game::Common
