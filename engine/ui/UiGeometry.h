#pragma once
// Where UI elements land on their canvas once scale and rotation are applied, shared by
// drawing and touch picking so the two always agree. An element's placement is an affine
// map from its unscaled canvas rectangle to the canvas: its parent's map, then its own
// Transform z rotation and local scale about its pivot. Canvases are visited in draw
// order (sortOrder, then scene order) and their elements parents first, children in
// order, so "later" always means "on top".

#include <vector>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Scene;

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct UiAffine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  [[nodiscard]] constexpr Vec2 Apply(Vec2 p) const noexcept {
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
  }
  // This map after `o` (o first, then this).
  [[nodiscard]] constexpr UiAffine operator*(const UiAffine& o) const noexcept {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  [[nodiscard]] constexpr float Determinant() const noexcept { return a * d - b * c; }
  // A map that squashes an axis to nothing (a zero scale): nothing under it is visible.
  [[nodiscard]] bool Degenerate() const noexcept;
  // Only meaningful when not degenerate.
  [[nodiscard]] UiAffine Inverse() const noexcept;
  // Scale by s and turn by `degrees` (counter-clockwise, y up) about `pivot`.
  [[nodiscard]] static UiAffine About(Vec2 pivot, Vec2 scale, float degrees) noexcept;
};

// One visible UI object: its rectangle before its own scale and rotation, and the map
// that puts that rectangle on the canvas.
struct UiPlacement {
  UiRect rect;
  UiAffine toCanvas;
};

// The canvas an object draws on: the nearest one on it or above it, or null.
[[nodiscard]] Canvas* FindCanvas(const GameObject& object) noexcept;
// The whole canvas as a rectangle; a default canvas's size when there is none.
[[nodiscard]] UiRect CanvasBounds(const Canvas* canvas) noexcept;
// The rectangle a RectTransform with these values takes inside `parent`.
[[nodiscard]] UiRect PlaceRect(const RectTransform& rect, const UiRect& parent) noexcept;
// The rectangle an object's children are placed in: its own if it has a RectTransform
// (the canvas's object: the whole canvas), else the whole canvas.
[[nodiscard]] UiRect ChildReferenceRect(const GameObject& object, const Canvas* canvas) noexcept;
// The z rotation of an object's local rotation, degrees.
[[nodiscard]] float LocalRotationZ(const Transform& transform) noexcept;

// Active and enabled canvases in draw order; `out` is cleared first (and keeps its
// capacity, so a caller that holds it allocates nothing in a steady frame).
void CollectCanvases(const Scene& scene, std::vector<Canvas*>& out);

namespace ui_detail {

template <class Visitor>
void WalkObject(GameObject& object, const Canvas& canvas, const UiRect& parentRect, const UiAffine& parentMap,
                Visitor& visit) {
  if (!object.ActiveInHierarchy()) return;
  const auto* rectTransform = object.GetComponent<RectTransform>();
  const bool isCanvasObject = object.GetComponent<Canvas>() == &canvas;
  UiRect rect = CanvasBounds(&canvas);
  if (rectTransform && !isCanvasObject) rect = PlaceRect(*rectTransform, parentRect);
  Vec2 pivot = rect.Center();
  if (rectTransform && !isCanvasObject) {
    pivot = {rect.x + rect.width * rectTransform->pivot.x, rect.y + rect.height * rectTransform->pivot.y};
  }
  const Transform& transform = object.GetTransform();
  const Vec3 scale = transform.LocalScale();
  const UiAffine map = parentMap * UiAffine::About(pivot, {scale.x, scale.y}, LocalRotationZ(transform));
  if (map.Degenerate()) return;
  visit(object, UiPlacement{rect, map});
  const UiRect childRect = rectTransform ? rect : CanvasBounds(&canvas);
  for (std::size_t i = 0; i < object.ChildCount(); ++i) {
    GameObject& child = object.Child(i);
    // A nested canvas is drawn on its own, in its own turn.
    if (const auto* nested = child.GetComponent<Canvas>(); nested && nested->Enabled()) continue;
    WalkObject(child, canvas, childRect, map, visit);
  }
}

}  // namespace ui_detail

// Calls visit(GameObject&, const UiPlacement&) for the canvas's object and every
// active object under it, in draw order; a subtree squashed by a zero scale is skipped.
template <class Visitor>
void WalkCanvas(const Canvas& canvas, Visitor&& visit) {
  ui_detail::WalkObject(canvas.GetGameObject(), canvas, CanvasBounds(&canvas), UiAffine{}, visit);
}

}  // namespace engine
