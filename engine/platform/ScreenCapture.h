#pragma once
// The picture of the frame just drawn, for the game's own screenshots. The app provides
// one to the scene once its renderer exists (Scene::Provide); components find it as a
// scene service and call it at the end of a frame, after rendering, so the picture is
// what the player sees. A run without one takes no screenshots.

#include <filesystem>

#include "engine/runtime/Bitmap.h"

namespace engine {

class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;
  // The frame as an image in memory (top row first); empty when nothing could be read.
  [[nodiscard]] virtual Bitmap CaptureToImage() = 0;
  // The frame written as a PNG file; false, with a log line, when it could not be.
  virtual bool CaptureToFile(const std::filesystem::path& path) = 0;
};

}  // namespace engine
