#pragma once
// An offscreen picture a camera can draw into instead of the window, for other code to
// show (a preview, a screenshot, a UI image). Whoever shows it owns it; cameras point to
// it. What the picture is on the graphics device (its framebuffer and texture) is kept
// by the backend that draws it, as the texture's `Backing`: the GL renderer makes one on
// first use and remakes its objects when the size changes. Destroy the texture while the
// backend's context still exists (headless it never has a backing).

#include <memory>

#include "engine/runtime/Bitmap.h"

namespace engine {

class RenderTexture {
 public:
  // What a graphics backend keeps for one render texture. The texture owns it.
  class Backing {
   public:
    virtual ~Backing() = default;
    // Makes `picture` (already checked, and the texture resized to it) the texture's
    // contents now. False (and logs) if the device refuses it.
    virtual bool Upload(const RenderTexture& texture, const Bitmap& picture) = 0;
  };

  RenderTexture(int width, int height) noexcept : width(width), height(height) {}
  RenderTexture(int width, int height, std::unique_ptr<Backing> backing) noexcept
      : width(width), height(height), backing(std::move(backing)) {}
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  [[nodiscard]] int Width() const noexcept { return width; }
  [[nodiscard]] int Height() const noexcept { return height; }
  // Takes effect at the next frame drawn into it.
  void SetSize(int w, int h) noexcept {
    width = w;
    height = h;
  }

  // Makes it `picture` (a shipped picture rather than a camera's view): resizes to it and
  // hands the pixels to the backing. False if the picture is empty or malformed, if no
  // backend is behind the texture, or if the backend refuses it.
  bool Upload(const Bitmap& picture);

  // For backends: the backing, null until one is set.
  [[nodiscard]] Backing* GetBacking() const noexcept { return backing.get(); }
  void SetBacking(std::unique_ptr<Backing> made) noexcept { backing = std::move(made); }

 private:
  int width = 0;
  int height = 0;
  std::unique_ptr<Backing> backing;
};

}  // namespace engine
