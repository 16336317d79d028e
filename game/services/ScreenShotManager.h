#pragma once
// Keeps at most one screenshot file in the data folder: when a new capture is
// announced (ScreenShotCaptured) the file of the one before goes, shared or not, and
// the new path is remembered. One lives in the scene for the app's lifetime; its
// handler is registered on the first activation and stays.

#include <string>

#include "engine/runtime/Component.h"

namespace game {

class ScreenShotCaptured;

namespace Common {

class ScreenShotManager final : public engine::Component {
 public:
  void OnEnable() override;
  void OnScreenShotCaptured(const ScreenShotCaptured& record);

  // Deletes the file; a missing file or a failed delete is logged with why and
  // otherwise ignored. True when the file is gone because of this call.
  static bool DeleteScreenShot(const std::string& path);

 private:
  std::string oldScreenShotFileName;
  bool isAlreadyRegistered = false;
};

}  // namespace Common
}  // namespace game
