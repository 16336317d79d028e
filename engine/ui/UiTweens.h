#pragma once
// Tweens of UI values. Each dies with the element's object. Scale and rotation of UI
// elements are their Transform's: use engine/tween/TransformTweens.h for those.

#include "engine/tween/Tweens.h"

namespace engine {

class Image;
class Label;
class RectTransform;

Tween TweenAnchoredPositionY(Tweens& tweens, RectTransform& rect, float to, float duration);
Tween TweenSizeDelta(Tweens& tweens, RectTransform& rect, Vec2 to, float duration);
// The pivot's canvas position (RectTransform::CanvasPosition), one axis.
Tween TweenCanvasPositionY(Tweens& tweens, RectTransform& rect, float to, float duration);
Tween TweenFill(Tweens& tweens, Image& image, float to, float duration);
Tween TweenColor(Tweens& tweens, Image& image, Color to, float duration);
Tween TweenAlpha(Tweens& tweens, Label& label, float to, float duration);

}  // namespace engine
