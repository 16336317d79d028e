#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Canvas::SetScreenSize(int widthPixels, int heightPixels) noexcept {
  // At least one pixel: a width of 0 would make log2 minus infinity and could leave Size() a scale
  // of 0 to divide by.
  screenWidth = std::max(1, widthPixels);
  screenHeight = std::max(1, heightPixels);
}

float Canvas::ScaleFactor() const noexcept {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  if (fitWholeReference)
    return std::min(static_cast<float>(screenWidth) / referenceResolution.x,
                    static_cast<float>(screenHeight) / referenceResolution.y);
  // Blending in log space makes the blend symmetric: a window twice as wide and half
  // as tall as the reference keeps a scale of 1 at match 0.5.
  const float logWidth = std::log2(static_cast<float>(screenWidth) / referenceResolution.x);
  const float logHeight = std::log2(static_cast<float>(screenHeight) / referenceResolution.y);
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // A 2160x1920 window on a 1080x1920 reference has logs 1 and 0; match 0.5 blends them to 0.5, a
  // scale of about 1.41.
  return std::exp2(Lerp(logWidth, logHeight, match));
}

Vec2 Canvas::Size() const noexcept {
  const float scale = ScaleFactor();
  return {static_cast<float>(screenWidth) / scale, static_cast<float>(screenHeight) / scale};
}

Vec2 Canvas::ScreenToCanvas(Vec2 pixels) const noexcept { return pixels * (1.0f / ScaleFactor()); }

Vec2 Canvas::CanvasToScreen(Vec2 units) const noexcept { return units * ScaleFactor(); }

}  // namespace engine
