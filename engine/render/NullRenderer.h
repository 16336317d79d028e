#pragma once
// The renderer of headless runs: needs no GL and draws nothing, but tells every active
// camera the screen's size each frame, so game code that places things by
// Camera::WorldToScreenPoint (bars over collectables) sees the same numbers as in a
// window of that size.

#include "engine/render/RenderQueue.h"
#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer final : public Renderer {
 public:
  void Render(const Scene& scene, int screenWidth, int screenHeight) override;
  [[nodiscard]] const RenderStats& Stats() const noexcept override { return stats; }
  [[nodiscard]] Bitmap CaptureToImage() override { return {}; }
  [[nodiscard]] Bitmap CaptureToImage(const RenderTexture&) override { return {}; }

 private:
  RenderQueue queue;
  RenderStats stats;
};

}  // namespace engine
