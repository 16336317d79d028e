/*
 * Works out a UI element's rectangle from its parent's on each call; Size and CanvasPosition read
 * it from CanvasRect, and SetCanvasPosition moves by the difference.
 */
#include "engine/ui/RectTransform.h"

#include "engine/runtime/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

namespace {

UiRect ParentRect(const RectTransform& rect) noexcept {
  const GameObject& object = rect.GetGameObject();
  const Canvas* canvas = FindCanvas(object);
  const GameObject* parent = object.Parent();
  return parent ? ChildReferenceRect(*parent, canvas) : CanvasBounds(canvas);
}

}  // namespace

UiRect RectTransform::CanvasRect() const noexcept {
  const GameObject& object = GetGameObject();
  // A disabled canvas does not count: its object is placed in its parent like any other element.
  if (auto* own = object.GetComponent<Canvas>(); own && own->Enabled()) return CanvasBounds(own);
  return PlaceRect(*this, ParentRect(*this));
}

Vec2 RectTransform::Size() const noexcept {
  const UiRect r = CanvasRect();
  return {r.width, r.height};
}

Vec2 RectTransform::CanvasPosition() const noexcept {
  const UiRect r = CanvasRect();
  return {r.x + r.width * pivot.x, r.y + r.height * pivot.y};
}

void RectTransform::SetCanvasPosition(Vec2 point) noexcept {
  // The pivot moves one for one with anchoredPosition: from (100, 50) to (130, 50) adds (30, 0).
  anchoredPosition = anchoredPosition + (point - CanvasPosition());
}

}  // namespace engine
