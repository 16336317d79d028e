#include "game/presentation/NumberPunch.h"

#include "engine/runtime/GameObject.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Label.h"

namespace game {

void PunchNumber(engine::Tweens& tweens, engine::Label& label, bool& canAnimate, const engine::LivenessPtr& owner) {
  if (!canAnimate) return;
  canAnimate = false;
  engine::PunchScale(tweens, label.GetGameObject().GetTransform(), {1.3f, 1.3f, 1.3f}, 0.5f, 10, 1.0f)
      .OnComplete([&canAnimate, owner] {
        if (owner->alive) canAnimate = true;
      });
}

}  // namespace game
