#pragma once
// Shared helpers for the UI tests: a canvas at the reference size (one canvas unit per
// pixel) and elements placed with a few values.

#include "engine/runtime/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::test {

inline GameObject& MakeCanvas(Scene& scene, int width = 1080, int height = 1920, int sortOrder = 0) {
  GameObject& object = scene.CreateObject("Canvas");
  auto& canvas = object.AddComponent<Canvas>();
  canvas.referenceResolution = {static_cast<float>(width), static_cast<float>(height)};
  canvas.sortOrder = sortOrder;
  canvas.SetScreenSize(width, height);
  object.AddComponent<RectTransform>();
  return object;
}

// A fixed-size element anchored at its parent's bottom-left corner, pivot at its own
// bottom-left, so its canvas rectangle is plain arithmetic.
inline GameObject& MakeBox(Scene& scene, GameObject& parent, const char* name, UiRect box) {
  GameObject& object = scene.CreateObject(name, &parent);
  auto& rect = object.AddComponent<RectTransform>();
  rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
  rect.anchoredPosition = {box.x, box.y};
  rect.sizeDelta = {box.width, box.height};
  return object;
}

// Moves the pivot to the centre without moving the rectangle, so scale and rotation
// happen about the middle.
inline void CentrePivot(GameObject& object) {
  auto& rect = *object.GetComponent<RectTransform>();
  rect.anchoredPosition = rect.anchoredPosition + rect.sizeDelta * 0.5f;
  rect.pivot = {0.5f, 0.5f};
}

}  // namespace engine::test
