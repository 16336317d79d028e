#include "engine/ui/UiGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Scene.h"

namespace engine {

bool UiAffine::Degenerate() const noexcept {
  // Scales are products of a few factors near 1 or exactly 0; this only has to tell
  // "squashed away" from "visible".
  return std::abs(Determinant()) < 1e-9f;
}

UiAffine UiAffine::Inverse() const noexcept {
  const float inv = 1.0f / Determinant();
  const float ia = d * inv, ib = -b * inv, ic = -c * inv, id = a * inv;
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

UiAffine UiAffine::About(Vec2 pivot, Vec2 scale, float degrees) noexcept {
  float cosA = 1, sinA = 0;
  if (degrees != 0) {
    cosA = std::cos(degrees * kDegToRad);
    sinA = std::sin(degrees * kDegToRad);
  }
  // Rotation * Scale, then moved so the pivot stays put.
  const float a = cosA * scale.x, b = sinA * scale.x, c = -sinA * scale.y, d = cosA * scale.y;
  return {a, b, c, d, pivot.x - (a * pivot.x + c * pivot.y), pivot.y - (b * pivot.x + d * pivot.y)};
}

Canvas* FindCanvas(const GameObject& object) noexcept {
  for (const GameObject* o = &object; o; o = o->Parent()) {
    if (auto* canvas = o->GetComponent<Canvas>(); canvas && canvas->Enabled()) return canvas;
  }
  return nullptr;
}

UiRect CanvasBounds(const Canvas* canvas) noexcept {
  const Vec2 size = canvas ? canvas->Size() : Canvas{}.Size();
  return {0, 0, size.x, size.y};
}

UiRect PlaceRect(const RectTransform& rect, const UiRect& parent) noexcept {
  const Vec2 size{rect.sizeDelta.x + (rect.anchorMax.x - rect.anchorMin.x) * parent.width,
                  rect.sizeDelta.y + (rect.anchorMax.y - rect.anchorMin.y) * parent.height};
  // The anchored position is measured from the point of the anchor span that the
  // pivot divides as it divides the element.
  const float refX = parent.x + parent.width * Lerp(rect.anchorMin.x, rect.anchorMax.x, rect.pivot.x);
  const float refY = parent.y + parent.height * Lerp(rect.anchorMin.y, rect.anchorMax.y, rect.pivot.y);
  const float pivotX = refX + rect.anchoredPosition.x;
  const float pivotY = refY + rect.anchoredPosition.y;
  return {pivotX - size.x * rect.pivot.x, pivotY - size.y * rect.pivot.y, size.x, size.y};
}

UiRect ChildReferenceRect(const GameObject& object, const Canvas* canvas) noexcept {
  if (auto* own = object.GetComponent<Canvas>(); own && own->Enabled()) return CanvasBounds(own);
  if (const auto* rect = object.GetComponent<RectTransform>()) return rect->CanvasRect();
  return CanvasBounds(canvas);
}

float LocalRotationZ(const Transform& transform) noexcept {
  const Quat q = transform.LocalRotation();
  // Most UI objects are never turned: skip the trigonometry for them.
  if (q.x == 0 && q.y == 0 && q.z == 0) return 0;
  return q.EulerAngles().z;
}

void CollectCanvases(const Scene& scene, std::vector<Canvas*>& out) {
  out.clear();
  auto walk = [&](auto& self, const GameObject& o) -> void {
    if (!o.ActiveInHierarchy()) return;
    if (auto* canvas = o.GetComponent<Canvas>(); canvas && canvas->Enabled()) out.push_back(canvas);
    for (std::size_t i = 0; i < o.ChildCount(); ++i) self(self, o.Child(i));
  };
  for (std::size_t i = 0; i < scene.RootCount(); ++i) walk(walk, scene.Root(i));
  // Insertion sort: stable, as canvases of one sortOrder keep scene order, and in place,
  // where std::stable_sort would take a buffer from the heap every frame. There are a
  // handful of canvases.
  for (std::size_t i = 1; i < out.size(); ++i) {
    Canvas* canvas = out[i];
    std::size_t j = i;
    for (; j > 0 && out[j - 1]->sortOrder > canvas->sortOrder; --j) out[j] = out[j - 1];
    out[j] = canvas;
  }
}

}  // namespace engine
