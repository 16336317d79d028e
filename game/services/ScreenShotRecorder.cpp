/*
 * Saves the rendered frame as a PNG or returns it as a bitmap in memory, and later hands the saved
 * picture to the player's way of sharing. The steps meet in
 * UiUpdatedStaticValues::screenShotImageURL: RecordToFile stores the path there, SharePending
 * reads it, and an empty string means nothing is pending. Folder and store link live in
 * function-local statics, so their setters must run before the first capture or share that should
 * use them. Capture and share sheet are looked up in the scene at each use; without them the
 * result is false or null.
 */
#include "game/services/ScreenShotRecorder.h"

#include <spdlog/spdlog.h>

#include "engine/platform/LocalTime.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/runtime/Bitmap.h"
#include "engine/runtime/Scene.h"
#include "game/core/bus/UIEventManager.h"
#include "game/core/constants/Constants.h"
#include "game/core/records/UIEventsScreens.h"
#include "game/core/state/UiUpdatedStaticValues.h"
#include "game/services/ScreenShotManager.h"
#include "game/services/ShareSheet.h"

namespace game {

namespace {

// Built on first use, so the default of "." holds even when no folder has been set. The reference
// lets the setter and the readers work on the same object; nothing here locks it.
std::filesystem::path& FolderSetting() {
  static std::filesystem::path folder = ".";
  return folder;
}
std::string& StoreLinkBase() {
  static std::string base;
  return base;
}
std::string& ApplicationIdentifier() {
  static std::string id;
  return id;
}

}  // namespace

void ScreenShotRecorder::SetFolder(std::filesystem::path folder) {
  FolderSetting() = folder.empty() ? std::filesystem::path(".") : std::move(folder);
}

const std::filesystem::path& ScreenShotRecorder::Folder() { return FolderSetting(); }

void ScreenShotRecorder::SetStoreLink(std::string storeLinkBase, std::string applicationIdentifier) {
  StoreLinkBase() = std::move(storeLinkBase);
  ApplicationIdentifier() = std::move(applicationIdentifier);
}

// With the default folder, prefix "screenshot_gameover_" and ticks 42, the file name is
// screenshot_gameover_42.png in the working directory. Two calls with the same prefix and ticks
// give the same path.
std::string ScreenShotRecorder::NewFilePath(std::string_view prefix, std::int64_t ticks) {
  return (FolderSetting() / (std::string(prefix) + std::to_string(ticks) + ".png")).string();
}

bool ScreenShotRecorder::RecordToFile(engine::Scene& scene, std::string_view prefix) {
  const std::string path = NewFilePath(prefix, engine::LocalDateTimeTicks());
  UIEventManager* bus = UIEventManager::GetUIEventManager();
  auto* capture = scene.Find<engine::ScreenCapture>();
  if (!capture) spdlog::warn("No screen capture in this run: the screenshot {} is not written", path);
  // The capture logs why it failed; the player is told once, and nothing is offered.
  if (!capture || !capture->CaptureToFile(path)) {
    if (bus) bus->FireEvent(ShowGameMessage{.messageToDisplay = "The screenshot could not be saved"});
    return false;
  }
  // The path is stored before the event goes out, because the event carries no path and a listener
  // has to find it here.
  UiUpdatedStaticValues::screenShotImageURL = path;
  if (bus) bus->FireEvent(ScreenShotCaptured{});
  return true;
}

std::shared_ptr<const engine::Bitmap> ScreenShotRecorder::CaptureToImage(engine::Scene& scene) {
  auto* capture = scene.Find<engine::ScreenCapture>();
  if (!capture) return nullptr;
  engine::Bitmap picture = capture->CaptureToImage();
  // An empty picture becomes null too, so callers have one failure value to test.
  if (picture.Empty()) return nullptr;
  return std::make_shared<const engine::Bitmap>(std::move(picture));
}

void ScreenShotRecorder::OpenPreview(engine::Scene& scene, int fromScreenID) {
  UIEventManager* bus = UIEventManager::GetUIEventManager();
  // Checked before the capture, so no picture is taken when nobody could show it. A null picture
  // still opens the dialog, which then leaves its preview blank.
  if (!bus) return;
  bus->FireEvent(ShowNewScreen{
      .newScreenID = Constants::ScreenIDs::DIALOG,
      .currentScreenID = fromScreenID,
      .dData = DialogData{.texture = CaptureToImage(scene),
                          .typeOfAction = Constants::TypeOfActionsForDialogUI::SCREEN_SHOT_SHARE}});
}

bool ScreenShotRecorder::SharePending(engine::Scene& scene) {
  // A reference to the shared string, not a copy: it changes as soon as the pending path is
  // cleared, so it must not be read after ForgetPending.
  const std::string& pending = UiUpdatedStaticValues::screenShotImageURL;
  if (pending.empty()) return false;
  UIEventManager* bus = UIEventManager::GetUIEventManager();
  auto* sheet = scene.Find<ShareSheet>();
  if (!sheet) {
    spdlog::warn("No way of sharing on this machine; the screenshot stays at {}", pending);
    if (bus) bus->FireEvent(ShowGameMessage{.messageToDisplay = "Sharing is not available here"});
    return false;
  }
  const ShareOutcome outcome = sheet->ShareFile(pending, kShareSubject, ShareText());
  if (bus && !outcome.said.empty()) {
    if (outcome.shared)
      bus->FireEvent(ShowGameGreenMessage{.messageToDisplay = outcome.said});
    else
      bus->FireEvent(ShowGameMessage{.messageToDisplay = outcome.said});
  }
  if (outcome.shared) Common::ScreenShotManager::ForgetPending(scene);
  return outcome.shared;
}

std::string ScreenShotRecorder::ShareText() {
  return "Get Fernhollow : \n" + StoreLinkBase() + ApplicationIdentifier();
}

}  // namespace game
