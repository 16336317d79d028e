#pragma once
// Where a UI object is drawn, its own scale and its parents' taken in, in screen pixels
// (origin bottom-left): what layout tests check against the screen and each other.

#include "engine/runtime/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGeometry.h"

namespace test_support {

// An empty rectangle when the object is not drawn (inactive, or squashed to nothing).
inline engine::UiRect DrawnRect(const engine::GameObject& object) {
  const engine::Canvas* canvas = engine::FindCanvas(object);
  engine::UiRect out;
  if (!canvas) return out;
  engine::WalkCanvas(*canvas, [&](engine::GameObject& o, const engine::UiPlacement& at) {
    if (&o != &object) return;
    const engine::Vec2 low = canvas->CanvasToScreen(at.toCanvas.Apply({at.rect.x, at.rect.y}));
    const engine::Vec2 high =
        canvas->CanvasToScreen(at.toCanvas.Apply({at.rect.x + at.rect.width, at.rect.y + at.rect.height}));
    out = {low.x, low.y, high.x - low.x, high.y - low.y};
  });
  return out;
}

// Whether two drawn rectangles share some area.
inline bool Overlap(const engine::UiRect& a, const engine::UiRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace test_support
