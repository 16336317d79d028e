#pragma once
// Keeps at most one screenshot file in the data folder, across launches too: when a new
// capture is announced (ScreenShotCaptured) the file of the one before goes, shared or
// not, and the new path is remembered. The pending screenshot's file name is kept in
// the stored settings until it is shared, so that one still pending when the game
// quits is offered again on the next launch (the bar on the home screen), and files a
// launch before left behind are cleared away down to that one. One lives in the scene
// for the app's lifetime; its handler is registered on the first activation and stays.

#include <string>
#include <string_view>

#include "engine/runtime/Component.h"

namespace engine {
class Scene;
}

namespace game {

class ScreenShotCaptured;

namespace Common {

class ScreenShotManager final : public engine::Component {
 public:
  // Stored setting (string): the file name of the screenshot pending when last seen.
  static constexpr std::string_view kPendingKey = "PendingScreenShot";

  // The first time: takes over what the last launch left in the screenshot folder, then
  // registers its handler. Before the screen shell shows home, so that the bar can
  // offer a screenshot taken over.
  void OnEnable() override;
  void OnScreenShotCaptured(const ScreenShotCaptured& record);

  // Deletes the file; a missing file or a failed delete is logged with why and
  // otherwise ignored. True when the file is gone because of this call.
  static bool DeleteScreenShot(const std::string& path);
  // The pending screenshot was shared: the next launch does not offer it again.
  static void ForgetPending(engine::Scene& scene);

 private:
  void TakeOverLeftOvers();

  std::string oldScreenShotFileName;
  bool isAlreadyRegistered = false;
};

}  // namespace Common
}  // namespace game
