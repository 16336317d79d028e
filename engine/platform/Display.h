#pragma once
// The display as the game sees it: the size its resolutions are derived from, the
// resolution it renders at, the frame rate it aims for and the vertical sync. The game
// sets them; whoever runs the frames reads them every frame. On a desktop the chosen
// resolution is the size the world is rendered at, scaled up to the window: the window
// and the monitor's mode stay as the player has them. One lives as a scene service.

#include <algorithm>
#include <cmath>

namespace engine {

struct PixelSize {
  int width = 0;
  int height = 0;
  constexpr bool operator==(const PixelSize&) const noexcept = default;
};

class Display {
 public:
  explicit Display(PixelSize systemSize) noexcept : systemSize(systemSize) {}

  // The display's size in pixels (the window's size at start on a desktop).
  [[nodiscard]] PixelSize SystemSize() const noexcept { return systemSize; }

  // Renders at width x height from the next frame on. A phone would also switch to full
  // screen; a desktop window keeps its mode, so `fullScreen` changes nothing here.
  void SetResolution(int width, int height, bool /*fullScreen*/) noexcept { resolution = {width, height}; }

  // The size to render a drawable of `drawable` pixels at: the chosen resolution's share
  // of the system size, applied to the drawable as it is now (so a resized window keeps
  // its shape); the drawable itself while nothing is chosen or the share is whole.
  [[nodiscard]] PixelSize RenderSize(PixelSize drawable) const noexcept {
    if (resolution.width <= 0 || resolution.height <= 0 || systemSize.width <= 0 || systemSize.height <= 0)
      return drawable;
    const double sx = std::min(1.0, static_cast<double>(resolution.width) / systemSize.width);
    const double sy = std::min(1.0, static_cast<double>(resolution.height) / systemSize.height);
    return {std::max(1, static_cast<int>(std::lround(drawable.width * sx))),
            std::max(1, static_cast<int>(std::lround(drawable.height * sy)))};
  }

  // Frames per second to aim for; 0 or less: as fast as presenting allows.
  int targetFrameRate = 0;
  // Refreshes to wait per presented frame; 0 presents at once and leaves pacing to the
  // frame rate.
  int vSyncCount = 1;

 private:
  PixelSize systemSize;
  PixelSize resolution;
};

}  // namespace engine
