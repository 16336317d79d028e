/*
 * Takes screenshots to a file or to memory and passes them on to the preview dialog or the share
 * sheet. RecordToFile leaves its path in UiUpdatedStaticValues::screenShotImageURL, and
 * SharePending later picks it up there. The folder and the store link are process-wide settings,
 * to be set before the calls that use them.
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
#include "game/services/ShareSheet.h"

namespace game {

namespace {

// A function-local static is built on first use, so the setting is ready however early it is asked
// for.
std::filesystem::path& Folder() {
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
  Folder() = folder.empty() ? std::filesystem::path(".") : std::move(folder);
}

void ScreenShotRecorder::SetStoreLink(std::string storeLinkBase, std::string applicationIdentifier) {
  StoreLinkBase() = std::move(storeLinkBase);
  ApplicationIdentifier() = std::move(applicationIdentifier);
}

std::string ScreenShotRecorder::NewFilePath(std::string_view prefix, std::int64_t ticks) {
  // Folder "shots", prefix "a" and ticks 123 give a123.png inside shots. The prefix must not be an
  // absolute path, because the / operator would then drop the folder.
  return (Folder() / (std::string(prefix) + std::to_string(ticks) + ".png")).string();
}

void ScreenShotRecorder::RecordToFile(engine::Scene& scene, std::string_view prefix) {
  const std::string path = NewFilePath(prefix, engine::LocalDateTimeTicks());
  // Set before the event, because ScreenShotManager reads the new path from here when it hears
  // ScreenShotCaptured.
  UiUpdatedStaticValues::screenShotImageURL = path;
  if (auto* capture = scene.Find<engine::ScreenCapture>()) {
    capture->CaptureToFile(path);
  } else {
    spdlog::warn("No screen capture in this run: the screenshot {} is not written", path);
  }
  if (UIEventManager* bus = UIEventManager::GetUIEventManager()) bus->FireEvent(ScreenShotCaptured{});
}

std::shared_ptr<const engine::Bitmap> ScreenShotRecorder::CaptureToImage(engine::Scene& scene) {
  auto* capture = scene.Find<engine::ScreenCapture>();
  if (!capture) return nullptr;
  engine::Bitmap picture = capture->CaptureToImage();
  // An empty picture is reported like a missing capture component, so callers have just null to
  // check.
  if (picture.Empty()) return nullptr;
  return std::make_shared<const engine::Bitmap>(std::move(picture));
}

void ScreenShotRecorder::OpenPreview(engine::Scene& scene, int fromScreenID) {
  UIEventManager* bus = UIEventManager::GetUIEventManager();
  if (!bus) return;
  // The picture is taken while the record is being built, before FireEvent runs, so the capture
  // precedes the request for the dialog. The texture may be null.
  bus->FireEvent(ShowNewScreen{
      .newScreenID = Constants::ScreenIDs::DIALOG,
      .currentScreenID = fromScreenID,
      .dData = DialogData{.texture = CaptureToImage(scene),
                          .typeOfAction = Constants::TypeOfActionsForDialogUI::SCREEN_SHOT_SHARE}});
}

void ScreenShotRecorder::SharePending(engine::Scene& scene) {
  const std::string& pending = UiUpdatedStaticValues::screenShotImageURL;
  auto* sheet = scene.Find<ShareSheet>();
  if (!sheet) {
    spdlog::warn("No way of sharing on this machine; the screenshot stays at {}", pending);
    return;
  }
  if (pending.empty()) return;
  // The sheet's answer is shown to the player as it stands; an empty one shows nothing.
  const std::string said = sheet->ShareFile(pending, kShareSubject, ShareText());
  if (UIEventManager* bus = UIEventManager::GetUIEventManager(); bus && !said.empty())
    bus->FireEvent(ShowGameGreenMessage{.messageToDisplay = said});
}

std::string ScreenShotRecorder::ShareText() {
  // The two parts are joined without a separator, so the base must end with any it needs: "store/"
  // and "abc" give "store/abc".
  return "Get Fernhollow : \n" + StoreLinkBase() + ApplicationIdentifier();
}

}  // namespace game
