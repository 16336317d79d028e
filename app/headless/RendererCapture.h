#pragma once
// The scene's screen capture over whichever renderer the run draws with. A window's
// renderer reads back the frame it drew; a headless run draws nothing, so it hands out a
// plain picture of the screen's size instead: the screenshot flow (file, one file at a
// time, sharing) then runs the same with or without a window.

#include <functional>

#include "engine/platform/ScreenCapture.h"

namespace engine {
class Renderer;
}

namespace app {

class RendererCapture final : public engine::ScreenCapture {
 public:
  // screenSize gives the picture's size when the renderer has nothing to read back.
  RendererCapture(engine::Renderer& renderer, std::function<std::pair<int, int>()> screenSize);

  [[nodiscard]] engine::Bitmap CaptureToImage() override;
  bool CaptureToFile(const std::filesystem::path& path) override;

 private:
  engine::Renderer& renderer;
  std::function<std::pair<int, int>()> screenSize;
};

}  // namespace app
