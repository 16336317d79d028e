#include "engine/tween/Tween.h"

#include "engine/tween/TweenStorage.h"
#include "engine/tween/Tweens.h"

namespace engine {

Tween Tween::SetEase(Ease ease) {
  if (TweenNode* n = Edit()) n->ease = ease;
  return *this;
}

Tween Tween::SetRelative(bool relative) {
  // Start and end are fixed once captured; changing the meaning of `end` then would corrupt them.
  TweenNode* n = Edit();
  if (n != nullptr && !n->captured) n->relative = relative;
  return *this;
}

Tween Tween::From() {
  TweenNode* n = Edit();
  if (n != nullptr && !n->captured && !n->offsets) n->from = true;
  return *this;
}

}  // namespace engine
