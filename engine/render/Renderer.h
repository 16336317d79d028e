#pragma once
// Draws the scene once per frame, in the Render phase: every active camera's view, in
// depth order, into the window or the camera's render target. The app owns one and
// calls Render from a Render phase hook; GlRenderer draws with OpenGL, NullRenderer
// (headless runs) draws nothing but keeps cameras measuring the screen.

#include "engine/runtime/Bitmap.h"

namespace engine {

class RenderTexture;
class Scene;

// What the last frame took; drawCalls is what batching keeps small.
struct RenderStats {
  int cameras = 0;
  int batches = 0;
  int drawCalls = 0;
  int instances = 0;
  int fallbackInstances = 0;  // renderers whose mesh is not registered (drawn as cubes)
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  // The window's drawable size in pixels is the picture of cameras without a target.
  virtual void Render(const Scene& scene, int screenWidth, int screenHeight) = 0;
  [[nodiscard]] virtual const RenderStats& Stats() const noexcept = 0;

  // The last frame drawn to the window, read back before it is presented (top row
  // first); a renderer that draws nothing gives an empty image.
  [[nodiscard]] virtual Bitmap CaptureToImage() = 0;
  [[nodiscard]] virtual Bitmap CaptureToImage(const RenderTexture& texture) = 0;
};

}  // namespace engine
