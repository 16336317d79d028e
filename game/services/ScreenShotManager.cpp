/*
 * Looks after the screenshot files between captures and between launches. The first activation
 * sorts out the files it finds, keeps one at most, and then listens for new captures. Each capture
 * replaces the remembered path and deletes the file behind the old one. The path shared with the
 * screens is in UiUpdatedStaticValues, while the stored setting holds a bare file name that the
 * next launch matches against the folder.
 */
#include "game/services/ScreenShotManager.h"

#include <spdlog/spdlog.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/platform/Settings.h"
#include "engine/runtime/Scene.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/services/ScreenShotRecorder.h"

namespace game::Common {

namespace {

namespace fs = std::filesystem;

bool IsScreenShotName(const std::string& name) {
  return name.starts_with("screenshot_") && name.ends_with(".png");
}

}  // namespace

void ScreenShotManager::OnEnable() {
  if (isAlreadyRegistered) return;
  if (UIEventManager* bus = UIEventManager::GetUIEventManager()) {
    // Runs before the handler is registered, so the kept file is already remembered when a capture
    // comes in. Without a bus neither step happens, and a later activation tries again.
    TakeOverLeftOvers();
    bus->RegisterListener<&ScreenShotManager::OnScreenShotCaptured>(this);
    isAlreadyRegistered = true;
  }
}

void ScreenShotManager::TakeOverLeftOvers() {
  engine::Settings* settings = GetScene().Find<engine::Settings>();
  const std::string pendingName = settings ? settings->GetString(kPendingKey, "") : std::string();
  // Only plain files by the game's own names; a link or a folder is left alone.
  std::vector<fs::path> files;
  std::error_code ec;
  // A folder that cannot be opened yields no entries. Paths are gathered first so that nothing is
  // deleted while the folder is being walked.
  for (const auto& entry : fs::directory_iterator(ScreenShotRecorder::Folder(), ec)) {
    std::error_code typeError;
    if (IsScreenShotName(entry.path().filename().string()) &&
        entry.symlink_status(typeError).type() == fs::file_type::regular)
      files.push_back(entry.path());
  }
  // The one to keep: the pending one, else the newest (shared, kept until the next
  // capture as any shared picture is).
  const fs::path* keep = nullptr;
  // The pointer refers into the vector, which must not change from here on; the deletion loop
  // below compares addresses to spare this one file.
  for (const fs::path& file : files)
    if (!pendingName.empty() && file.filename() == pendingName) keep = &file;
  if (!keep) {
    fs::file_time_type newest{};
    for (const fs::path& file : files) {
      std::error_code timeError;
      const fs::file_time_type written = fs::last_write_time(file, timeError);
      // The first file is taken whatever its time, because the clock's epoch depends on the
      // library and real times may lie before it. A file whose time cannot be read does not
      // displace one already chosen.
      if (!keep || (!timeError && written > newest)) keep = &file, newest = written;
    }
  }
  for (const fs::path& file : files)
    if (&file != keep && DeleteScreenShot(file.string())) spdlog::info("old ScreenShot removed");
  if (keep) oldScreenShotFileName = keep->string();
  // A file kept just for being the newest is not offered again; it waits to be deleted at the next
  // capture. A stored name whose file has gone is cleared below.
  if (keep && keep->filename() == pendingName) {
    UiUpdatedStaticValues::screenShotImageURL = keep->string();
    spdlog::info("The screenshot from the last launch is offered again");
  } else if (!pendingName.empty() && settings) {
    (void)settings->DeleteKey(kPendingKey);
  }
}

void ScreenShotManager::OnScreenShotCaptured(const ScreenShotCaptured&) {
  // The player may have deleted the old picture already (from the bar or the dialog).
  std::error_code ec;
  // Looking first avoids the warning DeleteScreenShot would log for a picture the player has
  // already removed.
  const bool oldStillThere = !oldScreenShotFileName.empty() &&
                             fs::symlink_status(oldScreenShotFileName, ec).type() != fs::file_type::not_found;
  if (oldStillThere && DeleteScreenShot(oldScreenShotFileName)) spdlog::info("old ScreenShot removed");
  // The shared path must already name the new picture when the event is fired, as the record
  // itself is not read.
  oldScreenShotFileName = UiUpdatedStaticValues::screenShotImageURL;
  if (auto* settings = GetScene().Find<engine::Settings>())
    (void)settings->SetString(kPendingKey, fs::path(oldScreenShotFileName).filename().string());
}

void ScreenShotManager::ForgetPending(engine::Scene& scene) {
  // The file stays on disk, and a manager that remembers its path still deletes it at the next
  // capture.
  if (auto* settings = scene.Find<engine::Settings>()) (void)settings->DeleteKey(kPendingKey);
}

bool ScreenShotManager::DeleteScreenShot(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  // Only a file: a folder or a link put in the picture's place is left alone.
  const auto status = fs::symlink_status(path, ec);
  if (status.type() != fs::file_type::regular) {
    spdlog::warn("{}: {}", path,
                 status.type() == fs::file_type::not_found ? "no such file" : "not a picture file");
    return false;
  }
  // A false result without an error code means the file vanished after the check above, so this
  // call does not claim the deletion.
  if (!fs::remove(path, ec) || ec) {
    spdlog::warn("{}: {}", path, ec ? ec.message() : "could not be removed");
    return false;
  }
  return true;
}

}  // namespace game::Common
