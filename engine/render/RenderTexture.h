#pragma once
// An offscreen picture a camera can draw into instead of the window, for other code to
// show (a preview, a screenshot, a UI image). Whoever shows it owns it; cameras point to
// it. Its GL objects are made by the renderer on first use and remade when the size
// changes; destroy it while the GL context still exists (headless it never has any).

#include <cstdint>

#include "engine/runtime/Bitmap.h"

namespace engine {

class RenderTexture {
 public:
  RenderTexture(int width, int height) noexcept : width(width), height(height) {}
  ~RenderTexture();
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  [[nodiscard]] int Width() const noexcept { return width; }
  [[nodiscard]] int Height() const noexcept { return height; }
  // Takes effect at the next frame drawn into it.
  void SetSize(int w, int h) noexcept {
    width = w;
    height = h;
  }

  // The GL texture name of the colour (RGBA8), 0 until it has been drawn into once.
  [[nodiscard]] std::uint32_t NativeTexture() const noexcept { return colorTexture; }

  // For the renderer: makes the framebuffer if missing or of another size, and binds it.
  // Returns false (and logs) if the driver refuses it.
  bool BindForDrawing();

  // Makes it `picture` (a shipped picture rather than a camera's view): resizes to it and
  // uploads its pixels now. Needs the GL context; false (and logs) if it cannot be made.
  bool Upload(const Bitmap& picture);

 private:
  friend class GlRenderer;  // reads back what it drew
  void Release() noexcept;

  int width = 0;
  int height = 0;
  int builtWidth = 0;
  int builtHeight = 0;
  std::uint32_t framebuffer = 0;
  std::uint32_t colorTexture = 0;
  std::uint32_t depthBuffer = 0;
};

}  // namespace engine
