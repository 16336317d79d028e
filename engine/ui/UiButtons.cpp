#include "engine/ui/UiButtons.h"

#include <vector>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

namespace {

void BindUnder(GameObject& object, std::string_view handler, const std::function<void()>& onClick,
               int& count) {
  for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
    if (auto* button = dynamic_cast<Button*>(&object.ComponentAt(i)); button && button->handler == handler) {
      button->onClick = onClick;
      ++count;
    }
  }
  for (std::size_t i = 0; i < object.ChildCount(); ++i) BindUnder(object.Child(i), handler, onClick, count);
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
  int count = 0;
  BindUnder(root, handler, onClick, count);
  return count;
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
