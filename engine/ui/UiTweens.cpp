/*
 * Starts tweens on single values of a UI element. Most hand the tween system the address of the
 * field itself; the canvas position, which is reached through methods, goes through a getter and
 * setter instead. Either way a pointer into the component is held while the tween runs, so each
 * one passes through Targeted before it is returned.
 */
#include "engine/ui/UiTweens.h"

#include "engine/runtime/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Every UI tween dies with the element's object, so a screen torn down mid-fade
// leaves no tween writing into freed components.
template <class T>
Tween Targeted(Tween tween, const T& component) {
  return tween.SetTarget(component.GetGameObject().Liveness());
}

}  // namespace

Tween TweenAnchoredPositionY(Tweens& tweens, RectTransform& rect, float to, float duration) {
  return Targeted(tweens.To(&rect.anchoredPosition.y, to, duration), rect);
}

Tween TweenSizeDelta(Tweens& tweens, RectTransform& rect, Vec2 to, float duration) {
  return Targeted(tweens.To(&rect.sizeDelta, to, duration), rect);
}

Tween TweenCanvasPositionY(Tweens& tweens, RectTransform& rect, float to, float duration) {
  auto* r = &rect;
  return Targeted(tweens.To([r] { return r->CanvasPosition().y; },
                            [r](float y) {
                              // Reads x afresh at each step, so a horizontal move made while the
                              // tween runs is kept rather than overwritten.
                              r->SetCanvasPosition({r->CanvasPosition().x, y});
                            },
                            to, duration),
                  rect);
}

Tween TweenFill(Tweens& tweens, Image& image, float to, float duration) {
  return Targeted(tweens.To(&image.fillAmount, to, duration), image);
}

Tween TweenColor(Tweens& tweens, Image& image, Color to, float duration) {
  return Targeted(tweens.To(&image.color, to, duration), image);
}

Tween TweenAlpha(Tweens& tweens, Label& label, float to, float duration) {
  return Targeted(tweens.To(&label.color.a, to, duration), label);
}

}  // namespace engine
