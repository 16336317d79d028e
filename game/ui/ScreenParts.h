#pragma once
// What screens do with their parts: show or hide them, and make their entry, in which the
// parts start at scale 0 and grow to full size with a slight overshoot. A part the layout
// lacks is null, and these helpers skip it.

#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TransformTweens.h"

namespace game {

// Shows or hides the part's object; nothing for null.
inline void Show(engine::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}
inline void Show(engine::Component* part, bool shown) {
  if (part) part->GetGameObject().SetActive(shown);
}
inline void Show(engine::Transform* part, bool shown) {
  if (part) part->GetGameObject().SetActive(shown);
}

// Scales the part evenly; nothing for null.
inline void SetScale(engine::Transform* part, float scale) {
  if (part) part->SetLocalScale({scale, scale, scale});
}

// The transform of the object, or of the part's object; null for null.
[[nodiscard]] inline engine::Transform* TransformOf(engine::GameObject* object) {
  return object ? &object->GetTransform() : nullptr;
}
[[nodiscard]] inline engine::Transform* TransformOf(engine::Component* part) {
  return part ? &part->GetGameObject().GetTransform() : nullptr;
}

// The part's scale grows to 1 over `duration`, easing out past full size and back.
inline engine::Tween GrowIn(engine::Tweens& tweens, engine::Transform& part, float duration) {
  return engine::TweenScale(tweens, part, 1.0f, duration).SetEase(engine::Ease::OutBack);
}

}  // namespace game
