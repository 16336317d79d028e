#pragma once
// Where a UI element sits: a rectangle inside its parent's rectangle, as anchors (0..1
// of the parent), a pivot (0..1 of itself), an anchored position (pivot from the
// anchor point, canvas units) and a size delta (the size when both anchors of an axis
// are equal; otherwise what is added to the anchored span). Scale and rotation are the
// object's own Transform (local scale, rotation about z), so one tween API serves 3D and
// UI. Canvas units are the canvas's reference pixels, y up, origin bottom-left.

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;  // bottom-left corner and size, canvas units
  [[nodiscard]] constexpr bool Contains(Vec2 p) const noexcept {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  [[nodiscard]] constexpr Vec2 Center() const noexcept { return {x + width * 0.5f, y + height * 0.5f}; }
};

class RectTransform final : public Cloneable<RectTransform> {
 public:
  // Data for others: no Start or frame callbacks.
  [[nodiscard]] bool UsesFrameCallbacks() const noexcept override { return false; }

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};

  // The element's rectangle before its own scale and rotation, in canvas units, worked
  // out from the parents' rectangles. The canvas's own object spans the whole canvas
  // (Canvas::Size()) whatever its values; an element whose parent has no RectTransform
  // (a plain screen root) is placed in the whole canvas, as are the children of an
  // object that has none.
  [[nodiscard]] UiRect CanvasRect() const noexcept;
  // The size the rectangle has (sizeDelta plus the anchored span).
  [[nodiscard]] Vec2 Size() const noexcept;
  // The pivot's place in canvas units: what moves when a UI element is moved on
  // screen ("its world position" for UI code).
  [[nodiscard]] Vec2 CanvasPosition() const noexcept;
  // Moves the element so that its pivot lands on this canvas point (changes
  // anchoredPosition only).
  void SetCanvasPosition(Vec2 point) noexcept;
};

}  // namespace engine
