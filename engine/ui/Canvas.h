#pragma once
// The root of a UI tree: maps a portrait reference resolution onto the window. Canvas
// units are reference pixels; the scale factor blends matching the window's width and
// its height (0 = width only, 1 = height only), so a layout made for 1080x1920 fits any
// phone-like window without being cut off. The app tells every canvas the window size
// each frame (headless: the headless screen size). Canvases draw after the 3D world, in
// sortOrder (lowest first), and their children draw in scene order (later on top).

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

class Canvas final : public Cloneable<Canvas> {
 public:
  // Data for others: no Start or frame callbacks.
  [[nodiscard]] bool UsesFrameCallbacks() const noexcept override { return false; }

  Vec2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0.5f;
  // Instead of the blend: the whole reference rectangle fits in the window (the smaller
  // of the two ratios), and the canvas grows on the other axis. Nothing a layout places
  // inside the reference is then cut off, in a tall phone or a wide desktop window.
  bool fitWholeReference = false;
  int sortOrder = 0;

  void SetScreenSize(int widthPixels, int heightPixels) noexcept;
  // Pixels per canvas unit.
  [[nodiscard]] float ScaleFactor() const noexcept;
  // The canvas's size in canvas units (the screen divided by the scale factor).
  [[nodiscard]] Vec2 Size() const noexcept;
  // Window pixels (origin bottom-left, y up, as Camera::WorldToScreenPoint gives them)
  // to canvas units and back.
  [[nodiscard]] Vec2 ScreenToCanvas(Vec2 pixels) const noexcept;
  [[nodiscard]] Vec2 CanvasToScreen(Vec2 units) const noexcept;

 private:
  int screenWidth = 1080;
  int screenHeight = 1920;
};

}  // namespace engine
