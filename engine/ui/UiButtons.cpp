#include "engine/ui/UiButtons.h"

#include <vector>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

namespace {

// Calls `visit` for every button under object (object included, inactive ones too) whose
// handler is `handler`; returns how many.
template <class Visit>
int ForEachButtonNamed(GameObject& object, std::string_view handler, const Visit& visit) {
  int count = 0;
  for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
    if (auto* button = dynamic_cast<Button*>(&object.ComponentAt(i)); button && button->handler == handler) {
      visit(*button);
      ++count;
    }
  }
  for (std::size_t i = 0; i < object.ChildCount(); ++i)
    count += ForEachButtonNamed(object.Child(i), handler, visit);
  return count;
}

// Walks the active objects under object (object included) in scene order; `visit` returns
// true to stop.
template <class Visit>
bool WalkActiveButtons(const GameObject& object, const Visit& visit) {
  if (!object.ActiveInHierarchy()) return false;
  for (std::size_t i = 0; i < object.ComponentCount(); ++i)
    if (auto* button = dynamic_cast<Button*>(&object.ComponentAt(i)); button && button->IsClickable())
      if (visit(*button)) return true;
  for (std::size_t i = 0; i < object.ChildCount(); ++i)
    if (WalkActiveButtons(object.Child(i), visit)) return true;
  return false;
}

// Whether a touch stops at this object: a button (with or without a picture of its
// own) or an image that catches touches.
bool CatchesTouches(const GameObject& object) {
  if (const auto* button = object.GetComponent<Button>(); button && button->Enabled()) return true;
  const auto* image = object.GetComponent<Image>();
  return image && image->Enabled() && image->raycastTarget;
}

}  // namespace

int BindButton(GameObject& root, std::string_view handler, std::function<void()> onClick) {
  return ForEachButtonNamed(root, handler, [&](Button& button) { button.onClick = onClick; });
}

int HoldButton(GameObject& root, std::string_view handler, std::function<bool()> held) {
  return ForEachButtonNamed(root, handler, [&](Button& button) { button.held = held; });
}

Button* FindClickableButton(const GameObject& root, std::string_view handler) {
  Button* found = nullptr;
  WalkActiveButtons(root, [&](Button& button) {
    if (button.handler != handler) return false;
    found = &button;
    return true;
  });
  return found;
}

void CollectClickableButtons(const GameObject& root, std::vector<Button*>& out) {
  out.clear();
  WalkActiveButtons(root, [&](Button& button) {
    out.push_back(&button);
    return false;
  });
}

Button* FindClickableButton(const Scene& scene, std::string_view handler) {
  std::vector<Canvas*> canvases;
  CollectCanvases(scene, canvases);
  // Scene order, not draw order: gather the canvases' objects and search them as
  // they sit in the scene.
  Button* found = nullptr;
  auto walk = [&](auto& self, const GameObject& o, bool underCanvas) -> void {
    if (found || !o.ActiveInHierarchy()) return;
    if (!underCanvas) {
      const auto* canvas = o.GetComponent<Canvas>();
      underCanvas = canvas && canvas->Enabled();
    }
    if (underCanvas) {
      for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
        auto* button = dynamic_cast<Button*>(&o.ComponentAt(i));
        if (button && button->handler == handler && button->IsClickable()) {
          found = button;
          return;
        }
      }
    }
    for (std::size_t i = 0; i < o.ChildCount(); ++i) self(self, o.Child(i), underCanvas);
  };
  for (std::size_t i = 0; i < scene.RootCount() && !found; ++i) walk(walk, scene.Root(i), false);
  return found;
}

Button* PickButton(const Scene& scene, Vec2 screenPixels) {
  std::vector<Canvas*> canvases;
  CollectCanvases(scene, canvases);
  // The last thing drawn under the point wins; it may be a button or something that
  // hides the buttons behind it.
  GameObject* top = nullptr;
  for (const Canvas* canvas : canvases) {
    const Vec2 point = canvas->ScreenToCanvas(screenPixels);
    WalkCanvas(*canvas, [&](GameObject& object, const UiPlacement& placement) {
      if (!CatchesTouches(object)) return;
      if (placement.rect.Contains(placement.toCanvas.Inverse().Apply(point))) top = &object;
    });
  }
  if (!top) return nullptr;
  // A touch on a button's icon or label backing is a touch on the button.
  for (GameObject* o = top; o; o = o->Parent()) {
    if (auto* button = o->GetComponent<Button>(); button && button->Enabled()) {
      return button->IsClickable() ? button : nullptr;
    }
  }
  return nullptr;
}

}  // namespace engine
