#pragma once
// A filled rectangle: a colour, optionally a named picture (see UiPictures) or a render
// target's picture (the radar), optionally drawn only in part (a fill amount along an
// axis or round its centre, for bars and countdowns). Drawn over its RectTransform.

#include <cstdint>
#include <string>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

class RenderTexture;

enum class FillMethod : std::uint8_t {
  None,        // the whole rectangle
  Horizontal,  // from the left (fillOrigin 0) or the right (1)
  Vertical,    // from the bottom (0) or the top (1)
  Radial360,   // a pie from the top, clockwise
};

class Image final : public Cloneable<Image> {
 public:
  // Data for others: no Start or frame callbacks.
  [[nodiscard]] bool UsesFrameCallbacks() const noexcept override { return false; }

  Color color = Color::White();
  // A picture by name from the picture table; empty: a plain rectangle of the colour.
  // A name the table lacks draws the plain rectangle and is logged once.
  std::string picture;
  // Shown instead of the picture when set (not owned; must outlive the image).
  RenderTexture* texture = nullptr;
  FillMethod fillMethod = FillMethod::None;
  int fillOrigin = 0;
  float fillAmount = 1;  // 0..1
  // Rounds the corners of a plain rectangle (canvas units; capped at half the shorter
  // side, which gives a pill or a circle). Pictures and render targets ignore it.
  float cornerRadius = 0;
  // Clicks on it stop here: a button's image catches the touch before what lies behind.
  bool raycastTarget = true;

  void SetAlpha(float alpha) noexcept { color.a = alpha; }
};

}  // namespace engine
