#pragma once
// Draws every active canvas over the 3D picture, after the renderer's cameras. The app
// owns one per window (engine/ui_gl's GlUiRenderer) and calls it in the Render phase right after the
// 3D renderer; headless runs have none, but the app still sizes the canvases.

namespace engine {

class Scene;

class UiRenderer {
 public:
  virtual ~UiRenderer() = default;
  virtual void Render(const Scene& scene, int screenWidth, int screenHeight) = 0;
  // Draw calls of the last frame (text and images batch together).
  [[nodiscard]] virtual int DrawCalls() const noexcept = 0;
};

}  // namespace engine
