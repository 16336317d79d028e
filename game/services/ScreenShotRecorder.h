#pragma once
// The capture step every screen with a screenshot button shares (game, game over and
// achievements screens): at the end of a frame it writes the frame as a PNG into the
// persistent data folder, named with the screen's prefix and the local time in
// date-time ticks, records it as the pending screenshot and announces it with
// ScreenShotCaptured, so that the ScreenShotManager keeps one file at a time. The
// dialog's preview is a second, in-memory capture of the same frame.
//
// A screen's RecordFrame routine reads:
//   co_await engine::EndOfFrame{};
//   if (ScreenShotRecorder::RecordToFile(GetScene(), "screenshot_gameover_"))
//     ... its own follow-up (a message, or OpenPreview).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
struct Bitmap;
class Scene;
}  // namespace engine

namespace game {

class ScreenShotRecorder {
 public:
  static constexpr std::string_view kGameOverPrefix = "screenshot_gameover_";
  static constexpr std::string_view kAchievementsPrefix = "screenshot_achievements_";
  // What the share sheet gets besides the picture.
  static constexpr std::string_view kShareSubject = "My achievement";

  // Where screenshots are written (the persistent data folder) and what the share text
  // links to: the store page base, followed by the application identifier. The app sets
  // them once at start-up.
  static void SetFolder(std::filesystem::path folder);
  static void SetStoreLink(std::string storeLinkBase, std::string applicationIdentifier);

  // Where screenshots are written.
  [[nodiscard]] static const std::filesystem::path& Folder();
  // Full path of a new screenshot: folder / (prefix + ticks + ".png").
  [[nodiscard]] static std::string NewFilePath(std::string_view prefix, std::int64_t ticks);

  // At the end of a frame: captures it into a new file, sets screenShotImageURL to its
  // path and fires ScreenShotCaptured; true then. A capture that cannot be written (a
  // full disk, no screen capture in the scene) leaves no file, offers nothing (the
  // screenshot pending before, if any, stays so), is said once in the red banner, and
  // gives false: the caller's follow-up is skipped.
  [[nodiscard]] static bool RecordToFile(engine::Scene& scene, std::string_view prefix);

  // The same frame as a picture in memory (null when the scene cannot capture).
  [[nodiscard]] static std::shared_ptr<const engine::Bitmap> CaptureToImage(engine::Scene& scene);

  // Opens the dialog's screenshot state over `fromScreenID` with the in-memory capture.
  static void OpenPreview(engine::Scene& scene, int fromScreenID);

  // "Get Fernhollow : \n" followed by the store link of this app.
  [[nodiscard]] static std::string ShareText();

  // Hands the pending screenshot (screenShotImageURL) with the share subject and text to
  // the scene's ShareSheet service and shows what it says: in the green banner when it
  // was shared, in the red one when not (without a share sheet too). True when shared;
  // the pending path is left as it is for the callers, who clear it only then, so that a
  // failed share keeps the picture on offer. False without a pending screenshot.
  static bool SharePending(engine::Scene& scene);
};

}  // namespace game
